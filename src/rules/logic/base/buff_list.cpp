#include "rules/logic/base/buff_list.h"

#include "rules/table/buffs.schema.h"
#include "tarnwick/external_action/host_interfaces.h"

namespace rules::logic {

bool IsBuffOfType(Tid buffTid, int64_t buffType) {
  const auto row = TwBuffTable::Get(buffTid);
  return row && row->type == buffType;
}

BuffTest OfType(int64_t buffType) {
  return [buffType](const Buff& buff) { return IsBuffOfType(buff.Tid()->Value(), buffType); };
}

BuffTest WithTid(Tid buffTid) {
  return [buffTid](const Buff& buff) { return buff.Tid()->Value() == buffTid; };
}

int64_t LifeOfBuff(Tid buffTid) { return Require(GetExternalAction<IBuff>(), "buff catalogue")->GetBuffLife(buffTid); }

void RemoveBuffs(const Entity& entity, const BuffTest& test) {
  List<Buff>& buffs = *entity.BuffList();
  for (int index = buffs.Count() - 1; index >= 0; --index) {
    if (test(*buffs.GetItem(index))) buffs.DelItem(index);
  }
}

namespace {

/// Takes the buff out of the entity's list. One that has expired is credited with what it had left when the flow's
/// wait began: it starts that long before `now`.
Ref<Buff> TakeOut(const ComputeUnitParam& param, Ptr<Buff> buff, int64_t now) {
  const Ref<Buff> taken = buff;
  RemoveBuffs(*param.entity, [&](const Buff& carried) { return &carried == &*taken; });
  if (taken->EndTime() < now) {
    const int64_t credit = taken->CalcEffectTime(param.flowRunning->StartTime()->Value(), taken->Life()->Value());
    taken->StartTime()->SetValue(now - credit);
  }
  return taken;
}

}  // namespace

void RenewBuff(const ComputeUnitParam& param, Ptr<Buff> buff, int64_t now, int64_t life) {
  if (IsEndless(*buff)) return;
  const Ref<Buff> renewed = TakeOut(param, buff, now);
  // Ends at now + life, also for a buff that starts later: its life is that much shorter.
  const int64_t lived = now - renewed->StartTime()->Value();
  renewed->Life()->SetValue(std::min(SaturatingAdd(life, lived), kEndlessLife));
  param.entity->BuffList()->AddItem(renewed);
}

void MakeBuffEndless(const ComputeUnitParam& param, Ptr<Buff> buff, int64_t now) {
  if (IsEndless(*buff)) return;
  const Ref<Buff> renewed = TakeOut(param, buff, now);
  renewed->Life()->SetValue(kEndlessLife);
  param.entity->BuffList()->AddItem(renewed);
}

}  // namespace rules::logic
