/*
 * Sets up a simulated run that holds one entity and its buffs, and asks the settlement for work or
 * velocity under them; a separate filter picks buffs by condition and type.
 */
#include "project/bound/buffs/buff_probe.h"

#include "tarnwick/external_action/host_interfaces.h"
#include "tarnwick/runtime/tarnwick_buff_settlement.h"

namespace project {

BuffProbe::BuffProbe(Ptr<Entity> entity, Buffs buffs, int64_t start)
    : m_Start(start), m_Param(entity, entity ? entity->Index() : 0) {
  m_Param.flowTid = 0;
  m_Param.flowRunning = FlowRunning::New();
  m_Param.flowRunning->StartTime()->SetValue(start);
  // Without an entity the map stays empty and the given buffs go unused.
  if (entity) m_Param.buffMap.Set(entity->Uid(), std::move(buffs));
  Rewind();
}

void BuffProbe::Rewind() {
  // The sum, as the server makes it: a later start gives a longer run, not a later end.
  m_Param.flowRunning->Duration()->SetValue(m_Start + kLongestRun);
}

// Leaves the shortened duration in the shared run, so call Rewind before measuring from the full
// length again.
double BuffProbe::Work(int64_t buffType, double velocity, double most) {
  return TarnwickBuffSettlement::CalcBuffEffectWorkValue<double>(m_Param, buffType, velocity, most);
}

double BuffProbe::Velocity(int64_t buffType, double velocity, int64_t now) {
  m_Param.nowMillisecond = now;
  return TarnwickBuffSettlement::CalcBuffEffectValue<double>(m_Param, buffType, velocity);
}

Buffs BuffsOfCondition(Ptr<const Entity> entity, int64_t buffCondition, int64_t buffType) {
  Buffs matching;
  IBuff* catalogue = GetExternalAction<IBuff>();
  if (!catalogue || !entity) return matching;
  // Ended buffs are kept too, as no life is checked here.
  for (const Ref<Buff>& buff : entity->BuffList()) {
    const Tid tid = buff->Tid()->Value();
    if (catalogue->GetBuffCondition(tid) == buffCondition && catalogue->GetBuffType(tid) == buffType) {
      matching.push_back(buff);
    }
  }
  return matching;
}

}  // namespace project
