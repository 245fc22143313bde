/*
 * Keeps a list of one entity's buffs whose catalogue condition matches, and corrects numbers by
 * them through the runtime's settlement. The base fills the list on initialization; collection
 * events then add or erase entries and pulse the result, telling dependents that a settlement may
 * now differ. No settled number is stored: each Settlement call hands the current list to
 * SettleOver, and the two subclasses differ in where the entity comes from and in the time window
 * they pass.
 */
#include "project/bound/buffs/buff_settlement_decorators.h"

#include "binding/provider/entity/entity_provider.h"
#include "project/bound/general/pulse.h"
#include "tarnwick/external_action/host_interfaces.h"
#include "tarnwick/runtime/tarnwick_buff_settlement.h"

namespace project {

DESCRIBE(DDBuffSettlementBase, "Project.Tarnwick.DataDecorator");

// Runs again through ReDoInitialize on a value change. The loop makes no duplicate check, so it
// relies on the list being emptied first.
Ref<Object> DDBuffSettlementBase::Initialize() {
  m_BuffList.clear();
  const Ptr<Entity> entity = TrackedEntity();
  RegisterChangeEvent(entity);
  const Ptr<List<Buff>> buffs = entity ? entity->BuffList() : nullptr;
  if (buffs) {
    RegisterCollectionEvent(buffs);
    for (const Ref<Buff>& buff : buffs->Value()) {
      if (Tracks(buff)) m_BuffList.push_back(buff);
    }
  }
  return Boolean::New(false);
}

int64_t DDBuffSettlementBase::SettleOver(const Ptr<Entity>& owner, int64_t startTime, int64_t duration,
                                         int64_t buffType, int64_t value) const {
  if (!owner) return value;
  BuffsByEntity buffMap;
  buffMap.Add(owner->Uid(), BuffList());
  return TarnwickBuffSettlement::CalcBuffEffectValue<int64_t>(0, owner, buffMap, startTime, duration, buffType, value);
}

// Without a catalogue no buff matches, so the list stays empty and nothing is added.
bool DDBuffSettlementBase::Tracks(Ptr<Buff> buff) const {
  IBuff* catalogue = GetExternalAction<IBuff>();
  return catalogue && buff && catalogue->GetBuffCondition(buff->Tid()->Value()) == buffCondition;
}

void DDBuffSettlementBase::OnEachItemAdd(const ItemEvent& item) {
  const Ref<Buff> buff = As<Buff>(item.value.ObjectValue());
  // Removal erases only the first match, so a buff held twice would outlive its own deletion.
  if (!Tracks(buff) || std::ranges::any_of(m_BuffList, [&](const Ref<Buff>& held) { return Same(held, buff); })) return;
  m_BuffList.push_back(buff);
  Pulse(Result());
}

void DDBuffSettlementBase::OnEachItemDeleted(const ItemEvent& item) {
  const Ref<Buff> buff = As<Buff>(item.value.ObjectValue());
  const auto held = std::ranges::find_if(m_BuffList, [&](const Ref<Buff>& each) { return Same(each, buff); });
  // A buff that was never tracked leaves without a pulse.
  if (held == m_BuffList.end()) return;
  m_BuffList.erase(held);
  Pulse(Result());
}

/// During the entity's run of one flow.
class DDBuffSettlement : public DDBuffSettlementBase {
  REFLECTED(DDBuffSettlement);

  Input<Entity, DPEntityBase> entity;
  int64_t flowTid = 0;

  Ptr<Entity> TrackedEntity() const override { return entity.Value(); }
  int64_t Settlement(int64_t buffType, int64_t value) override {
    const Ptr<Entity> owner = entity.Value();
    // SettleOver has the same test, but the flow lookup below already needs the owner.
    if (!owner) return value;
    const Ref<FlowRunning> record = owner->FlowRunningMap()->GetItem(flowTid);
    // At time 0, every buff's life test passes, whatever is left of it.
    return SettleOver(owner, record ? record->StartTime()->Value() : 0, record ? record->Duration()->Value() : 0,
                      buffType, value);
  }
};

DESCRIBE(DDBuffSettlement, "Project.Tarnwick.DataDecorator")
    .Relied(FIELD(entity), "实体")
    .Field(FIELD(flowTid), "流程编号")
    .Field(FIELD(buffCondition), "增益条件");

/// Over a run that stands for all time, for an entity of any provider.
class DDBuffSettlementByEntity : public DDBuffSettlementBase {
  REFLECTED(DDBuffSettlementByEntity);

  static constexpr int64_t kStartTime = 1;
  // 2,147,483,648 ms, about 24.8 days. The 64-bit operand matters: the number is one above the
  // signed 32-bit maximum.
  static constexpr int64_t kDuration = int64_t{1} << 31;

  Input<Entity> entity;

  Ptr<Entity> TrackedEntity() const override { return entity.Value(); }
  int64_t Settlement(int64_t buffType, int64_t value) override {
    return SettleOver(entity.Value(), kStartTime, kDuration, buffType, value);
  }
};

DESCRIBE(DDBuffSettlementByEntity, "Project.Tarnwick.DataDecorator")
    .Relied(FIELD(entity), "实体")
    .Field(FIELD(buffCondition), "增益条件");

}  // namespace project
