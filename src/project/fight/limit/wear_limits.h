// Limits on what the player wears. A check both answers and keeps the player's fight attributes in step with the
// worn item.
#pragma once

#include "fight_scene/ability/fight_limit.h"
#include "orvanta/data_structure/scalar.h"
#include "orvanta/resource/resource.h"
#include "project/common.h"

namespace project {

/// Reads the worn item's uid from a dynamic property of a logic entity.
class FightLimitWear : public fight_scene::limit::FightLimit {
  REFLECTED(FightLimitWear);

 public:
  int64_t entityTid = 0;
  int64_t propertyTid = 0;

  /// Makes `resource` (or nothing) the worn item of the player that owns `fight`: takes the old item's attributes off
  /// (never below 0) and puts the new one's on. An item of the same tid changes nothing.
  static void ResetFightAttr(Ptr<fight_scene::Fight> fight, Ptr<orvanta::Resource> resource);

  /// Without a worn uid the player wears nothing, and the check fails.
  bool Check() override;

 protected:
  /// The check for the worn item of that uid.
  virtual bool CheckWorn(int64_t uid) = 0;
  /// The property of the first entity of `entityTid`, when it is a T.
  template <class T>
  Ref<T> GetDynamicProperty() const {
    return As<T>(DynamicProperty());
  }
  void ResetFightAttr(Ptr<orvanta::Resource> resource) { ResetFightAttr(Fight(), resource); }

 private:
  Ref<Object> DynamicProperty() const;
};

}  // namespace project
