#pragma once

#include "binding/base/data_provider_of.h"
#include "project/common.h"
#include "tarnwick/data_structure/entity.h"

namespace project {

/// Follows the buffs of one entity that carry a buff condition: its value pulses whenever one comes or goes, and
/// Settlement gives a number as those buffs correct it.
class DDBuffSettlementBase : public DataDecoratorOf<Boolean, Entity> {
  REFLECTED(DDBuffSettlementBase);

 public:
  virtual int64_t Settlement(int64_t buffType, int64_t value) = 0;

  int64_t buffCondition = 0;

 protected:
  virtual Ptr<Entity> TrackedEntity() const = 0;
  /// The buffs found or added, in that order, each once.
  const Buffs& BuffList() const { return m_BuffList; }
  /// The value as the owner's buffs correct it during a run from `startTime` for `duration` ms; the value itself
  /// without an owner.
  int64_t SettleOver(const Ptr<Entity>& owner, int64_t startTime, int64_t duration, int64_t buffType,
                     int64_t value) const;

 private:
  Ref<Object> Initialize() override;
  void Dispose() override { m_BuffList.clear(); }
  void OnValueChange() override { ReDoInitialize(); }
  void OnEachItemAdd(const ItemEvent& item) override;
  void OnEachItemDeleted(const ItemEvent& item) override;
  bool Tracks(Ptr<Buff> buff) const;

  Buffs m_BuffList;
};

}  // namespace project
