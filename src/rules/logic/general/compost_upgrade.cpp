#include "rules/logic/base/game_unit.h"
#include "rules/zendik_sdk/reporter/farming_reporters.h"

namespace rules::logic {
namespace {

constexpr Tid kHeapLevel = tarnwick::DynamicPropertyCode::LEVEL;

/// After a compost heap's upgrade: spends the old level's fertility on the batch under way, then starts the next at the
/// new level's pace, or stops the heap if nothing is left.
class CUFManureRemoveRemainFertility : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const Tid flowTid = Read<Tid>(param, role::FLOW);
    const int64_t level = param.RequireDynamicProperty<Int64>(kHeapLevel)->Value();
    if (param.entity->FlowRunningMap()->ContainsKey(flowTid)) FinishBatch(param, flowTid);
    ReportOnSuccess<FertilizerUpgradeEventReport>({.level = level});
    return Success;
  }

  void FinishBatch(ComputeUnitParam& param, Tid flowTid) const {
    const auto duration = Read<int64_t>(param, role::TIME);
    const Ref<Double> power = param.RequireDynamicProperty<Double>(DynamicPropertyCode::COMPOST_POWER);
    const double fertility =
        *Require(param.GetStaticValue<double>(Slot(role::FERTILITY).id, {{kHeapLevel, -1}}), "fertility");
    if (power->Value() <= fertility) {
      power->SetValue(0);
      param.entity->FlowRunningMap()->DelItem(flowTid);
      return;
    }
    power->SetValue(power->Value() - fertility);
    const Ref<FlowRunning> batch = param.entity->FlowRunningMap()->GetItem(flowTid);
    batch->StartTime()->SetValue(SaturatingAdd(batch->StartTime()->Value(), batch->Duration()->Value()));
    batch->Duration()->SetValue(duration);
  }
};
COMPUTE_UNIT(CUFManureRemoveRemainFertility, ComputeUnitCode::F_MANURE_REMOVE_REMAIN_FERTILITY)
    .Uses({kHeapLevel, DynamicPropertyCode::COMPOST_POWER});

}  // namespace
}  // namespace rules::logic
