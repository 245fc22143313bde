/*
 * These two steps put manure on a plot. The first checks the manure against the seed, notes it on
 * the plot and hangs its buffs there without end. The second adds the manure's fertility to a
 * running sum and tells the flow through memory whether the sum has reached its goal. Both raise
 * the same counter of applications.
 */
#include "rules/logic/planting/manure.h"

#include "rules/logic/planting/crop.h"
#include "rules/table/counters.schema.h"
#include "rules/zendik_sdk/reporter/farming_reporters.h"

namespace rules::logic {

// Needs only a tid and makes none of the checks of Run, nor does it touch the properties that name
// the manure.
void CUFPlantingAddFertilizer::Do(ComputeUnitParam& param, Tid manureTid) {
  const auto& manure = RequireRow<ManureInfoTable>(manureTid);
  const Buffs carried = param.entity->BuffList()->Value();
  // Buffs of this manure that the plot already carries become endless first. The next loop then
  // adds just those that FindBuff does not find, so a repeated application adds no second copy.
  for (auto buff = carried.rbegin(); buff != carried.rend(); ++buff) {
    if (manure.buff.Contains((*buff)->Tid()->Value())) MakeBuffEndless(param, *buff, param.nowMillisecond);
  }
  for (const Tid buffTid : manure.buff) {
    if (param.entity->FindBuff(buffTid)) continue;
    param.entity->BuffList()->AddItem(Buff::New(buffTid, param.nowMillisecond, kEndlessLife));
  }
  // Without a counter manager the buffs still stand and the application goes uncounted.
  if (const auto counters = TaskCounterManager::Instance())
    counters->Add(CounterTypeCode::PLANTATION_ADD_FERTILIZER_TOTAL_TIMES, 1);
}

ComputeUnit::Status CUFPlantingAddFertilizer::Run(ComputeUnitParam& param) {
  const auto& manure = RequireRow<ManureInfoTable>(param.GetMemory<Tid>(role::FERTILIZER_TID));
  const Tid seedTid = ValueOf(param.GetDynamicProperty<Int64>(DynamicPropertyCode::PLANTING_SEED_TID));
  const Ref<Int64> applied = param.GetOrCreateDynamicProperty<Int64>(DynamicPropertyCode::PLANTING_FERTILITY_TID);
  // The manure in place blocks another only while a seed is planted. On an empty plot a later
  // manure may take its place.
  if (seedTid != 0 && applied->Value() != 0) return Fail();
  // Equal fertility is enough: a need of 3 takes manure of 3 and refuses 2.
  if (manure.fertility < FertilityNeed(seedTid)) return Refuse(role::FERTILITY_TOO_LOWER);

  applied->SetValue(manure.tid);
  param.SetDynamicProperty(DynamicPropertyCode::PLANTING_DEFAULT_FERTILITY_TID, manure.tid);
  Do(param, manure.tid);
  ReportOnSuccess<PlantingFertilizeEventReport>(
      {.fertilizerId = manure.tid, .buildingId = param.entity->Tid(), .seedId = seedTid});
  return Success;
}
COMPUTE_UNIT(CUFPlantingAddFertilizer, ComputeUnitCode::F_PLANTING_ADD_FERTILIZER)
    .Uses({DynamicPropertyCode::PLANTING_SEED_TID, DynamicPropertyCode::PLANTING_FERTILITY_TID,
           DynamicPropertyCode::PLANTING_DEFAULT_FERTILITY_TID});

/// On a plot that is harvested again and again, manure adds up until the plot may level up.
class CUFPlantingEverAddFertilizer : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto goal = param.RequireStaticValue<int64_t>(role::LEVEL_UP_FERTILITY);
    const auto manureTid = param.GetMemory<Tid>(role::FERTILIZER_TID);
    // Buffs act on this one gain before it joins the sum, so fertility gathered earlier is not
    // settled again.
    const int64_t gain = TarnwickBuffSettlement::CalcBuffEffectValue(param, tarnwick::BuffTypeCode::STATIC_PROPERTY,
                                                                     ManureFertility(manureTid));
    const Ref<Double> fertility = param.GetOrCreateDynamicProperty<Double>(DynamicPropertyCode::PLANTING_FERTILITY);
    fertility->SetValue(fertility->Value() + gain);
    // Reaching the goal exactly counts: 80 and a gain of 20 against a goal of 100 give true. The
    // sum is not reset here.
    param.SetMemory(role::CAN_LEVEL_UP, fertility->Value() >= goal);
    Counters().Add(CounterTypeCode::PLANTATION_ADD_FERTILIZER_TOTAL_TIMES, 1);
    return Success;
  }
};
COMPUTE_UNIT(CUFPlantingEverAddFertilizer, ComputeUnitCode::F_PLANTING_EVER_ADD_FERTILIZER)
    .Uses({DynamicPropertyCode::PLANTING_FERTILITY});

}  // namespace rules::logic
