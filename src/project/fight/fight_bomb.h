// Bombs: a thrown bomb lies for a while, then makes way for its blast, which harms what is inside it for the player and
// reports the hits.
#pragma once

#include "engine/scene/component.h"
#include "orvanta/resource/resource.h"
#include "project/common.h"

namespace project {

/// A blast of a thrown item.
class IFightHarmForBomb {
 public:
  virtual Ptr<orvanta::Resource> Resource() const = 0;
  virtual void SetResource(Ptr<orvanta::Resource> resource) = 0;

 protected:
  ~IFightHarmForBomb() = default;
};

/// What the loaders share: the wait, the load and the replacement by the blast.
class FightBombLoader : public Component {
  REFLECTED(FightBombLoader);

 public:
  /// Milliseconds.
  uint32_t time = 0;

 protected:
  void OnDestroyed() override;
  /// Waits, then puts the blast in the bomb's place, handing it the thrown item.
  void Schedule(std::string asset, Ref<orvanta::Resource> thrown);

 private:
  void Blast(const std::string& asset, Vec3 position);

  Ref<orvanta::Resource> m_Thrown;
  uint32_t m_Timer = 0;
  /// The blast took the thrown item over, or the item went back: nothing is left to release.
  bool m_HandedOver = true;
};

}  // namespace project
