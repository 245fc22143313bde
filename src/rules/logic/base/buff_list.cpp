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

void RenewBuff(const ComputeUnitParam& param, Ptr<Buff> buff, int64_t now, int64_t life) {
  if (IsEndless(*buff)) return;
  const Ref<Buff> renewed = buff;
  RemoveBuffs(*param.entity, [&](const Buff& carried) { return &carried == &*renewed; });
  if (renewed->EndTime() < now) {
    const int64_t credit = renewed->CalcEffectTime(param.flowRunning->StartTime()->Value(), renewed->Life()->Value());
    renewed->StartTime()->SetValue(now - credit);
  }
  const int64_t lived = now - renewed->StartTime()->Value();
  renewed->Life()->SetValue(life == kEndlessLife ? life : std::min(SaturatingAdd(life, lived), kEndlessLife));
  param.entity->BuffList()->AddItem(renewed);
}

}  // namespace rules::logic
