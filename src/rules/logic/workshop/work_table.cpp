// A work table keeps what it has made, up to a capacity, until the player takes it out.
#include "rules/logic/base/formula_output.h"
#include "rules/logic/base/game_unit.h"
#include "rules/table/workshop.schema.h"

namespace rules::logic {
namespace {

// Maps each resource to its count on the table. The capacity check, the staging and the taking out
// all work on this one map.
constexpr Tid kStagedMapId = DynamicPropertyCode::WORK_TABLE_STAGED_RES_TID_COUNT_MAP;

class CUFWorkTableFormulaAvailabilityCheck : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto& formula = RequireRow<WorkTableFormulaInfoTable>(param.RequireRequestParam<Int64>()->Value());
    const auto type = param.RequireStaticValue<Tid>(role::WORK_TABLE_TYPE);
    const int64_t level = ValueOf(param.GetDynamicProperty<Int64>(tarnwick::DynamicPropertyCode::LEVEL));
    // The level is a minimum here: a requirement of 3 accepts levels 3 and 4.
    if (!formula.work_table_type_filter.Contains(type) || level < formula.level_requirement) return Fail();
    // The capacity check reads the formula from this memory slot, so it has to run after the slot
    // is filled.
    param.SetMemory(role::FORMULA_TID, formula.tid);
    return Success;
  }
};
COMPUTE_UNIT(CUFWorkTableFormulaAvailabilityCheck, ComputeUnitCode::F_WORK_TABLE_FORMULA_AVAILABILITY_CHECK)
    .Uses({tarnwick::DynamicPropertyCode::LEVEL})
    .TakesRequestParam();

/// A full table takes nothing, not even a formula without output.
class CUFWorkTableCapacityCheck : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const int64_t staged = Total(ToPlain(param.GetOrCreateDynamicProperty<Counts>(kStagedMapId)));
    const auto capacity = param.RequireStaticValue<int64_t>(role::CAPACITY);
    // Needed beside the sum below, which would let an output of 0 pass at 10 of 10.
    if (staged >= capacity) return Fail();
    const auto formula = param.GetMemory<Tid>(role::FORMULA_TID);
    // Filling the table exactly is allowed: with 8 of 10 staged, an output of 2 passes and one of
    // 3 fails. Boxes are counted by their contents.
    return SucceedIf(SaturatingAdd(staged, Total(OutputCountsOf(formula, /*unpackBox=*/true))) <= capacity);
  }

  // The capacity covers all kinds together, so the counts are summed across resources.
  static int64_t Total(const CountMap& counts) {
    int64_t total = 0;
    for (const auto& [tid, count] : counts) total = SaturatingAdd(total, count);
    return total;
  }
};
COMPUTE_UNIT(CUFWorkTableCapacityCheck, ComputeUnitCode::F_WORK_TABLE_CAPACITY_CHECK).Uses({kStagedMapId});

/// Adds the flow's counts, under its output buffs, to the table's. The flow keeps them as well.
class CUFWorkTableStageResource : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto staged = param.GetOrCreateDynamicProperty<Counts>(kStagedMapId);
    // The pair is a copy, so the buffed count goes to the table while the flow's own count stays
    // unbuffed.
    for (auto [tid, count] : ToPlain(param.flowRunning->ResourceTidCountMap())) {
      if (!param.buffMap.Empty())
        count = TarnwickBuffSettlement::CalcBuffEffectValue(param, tarnwick::BuffTypeCode::RESOURCE_OUTPUT, count);
      // A count that the buffs bring below 1 makes no entry. Otherwise it is added to what is
      // there: 3 held and 2 made give 5.
      if (count >= 1) staged->SetItem(tid, SaturatingAdd(ValueOf(staged->GetItem(tid)), count));
    }
    return Success;
  }
};
COMPUTE_UNIT(CUFWorkTableStageResource, ComputeUnitCode::F_WORK_TABLE_STAGE_RESOURCE).Uses({kStagedMapId});

class CUFWorkTableTakeOutStagedResource : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto wanted = param.GetMemory<CountMap>(role::RES_TID_COUNT_MAP);
    // Asking for nothing is a failure, not an empty success.
    if (wanted.Empty()) return Fail();
    const auto staged = param.GetOrCreateDynamicProperty<Counts>(kStagedMapId);
    for (const auto& [tid, count] : wanted) {
      const Ref<Int64> held = staged->GetItem(tid);
      // A negative count, which is the client's to choose, would fill the table.
      if (count < 0 || !held || held->Value() < count) return Fail();
      // All of a kind leaves the table as it was.
      if (held->Value() == count) {
        // The entry is removed instead of being left at 0, so a kind that is used up counts as not
        // held the next time it is asked for.
        staged->DelItem(tid);
      } else {
        // Taking 2 of 5 leaves 3.
        held->SetValue(held->Value() - count);
      }
      // The flow receives the same amount that left the table.
      StageCount(param, tid, count);
    }
    return Success;
  }
};
COMPUTE_UNIT(CUFWorkTableTakeOutStagedResource, ComputeUnitCode::F_WORK_TABLE_TAKE_OUT_STAGED_RESOURCE)
    .Uses({kStagedMapId});

class CUFWorkTableGetBuffTidListByMachiningResult : public ComputeUnit {
  // The request names the machining result, and its buffs are left in memory for a later step.
  Status Run(ComputeUnitParam& param) override {
    const auto& result = RequireRow<WorkTableMachiningResultTable>(param.RequireRequestParam<Int64>()->Value());
    param.SetMemory(role::BUFF_TID_LIST, result.associated_buff_list);
    return Success;
  }
};
COMPUTE_UNIT(CUFWorkTableGetBuffTidListByMachiningResult,
             ComputeUnitCode::F_WORK_TABLE_GET_BUFF_TID_LIST_BY_MACHINING_RESULT)
    .TakesRequestParam();

}  // namespace
}  // namespace rules::logic
