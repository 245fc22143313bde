/*
 * Works out the size of an automated job, for some jobs also its energy, and leaves the results in
 * the flow's memory, where the execution time checks find the work points. Two units share
 * StoreWorkPoint, which passes a tid from memory and the unit's static work tid to a static table
 * lookup; those lookups need no flow and can be called on their own. Transport is sized from fixed
 * values and materials processing by the product's level. A further unit picks the stacks that a
 * transport moves.
 */
#include "rules/logic/automation/work_points.h"

#include "rules/logic/base/formula_output.h"
#include "rules/logic/insects/insect.h"
#include "rules/table/automation.schema.h"
#include "rules/table/column_of.h"
#include "rules/table/resource.schema.h"

namespace rules::logic {
namespace {

// An index outside the array, on either side, gives 0 and false. With points of 0, 5 and 8, index
// 2 gives 8 and true, while 0 and 3 both give 0 and false.
bool TryGetPointAt(TableArray<double> points, int64_t index, double& workPoint) {
  workPoint = index >= 0 && index < points.Count() ? points[index] : 0;
  return workPoint > 0;
}

/// Stores the size that `find` gives for what the memory at `key` names and for the unit's work, or fails the step.
ComputeUnit::Status StoreWorkPoint(ComputeUnitParam& param, Role key, bool (*find)(Tid, Tid, double&)) {
  const auto named = param.GetMemory<Tid>(key);
  const auto work = param.RequireStaticValue<Tid>(role::WORK_TID);
  double workPoint = 0;
  // A failed lookup leaves before the write, so a WORK_POINT already in memory is not overwritten
  // with 0.
  if (!find(named, work, workPoint)) return ComputeUnit::Fail();
  param.SetMemory(role::WORK_POINT, workPoint);
  return ComputeUnit::Success;
}

double AutomationValue(Tid code) { return RequireRow<AutomationFixedValueTable>(code).float_value; }

/// By the load that an insect carries without buffs.
class CUFAutomationGetWorkPointAndEnergySpentForTransport : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    // The load is made a whole number before both products, so that points and energy are reckoned
    // for the same count of items.
    const int32_t load = ToInt32(AutomationValue(AutomationFixedValueCode::INSECT_TRANSPORT_COUNT_DEFAULT_VALUE));
    param.SetMemory(role::WORK_POINT,
                    load * AutomationValue(AutomationFixedValueCode::INSECT_TRANSPORT_WORK_POINT_COEFFICIENT));
    param.SetMemory(role::ENERGY_SPENT,
                    load * AutomationValue(AutomationFixedValueCode::INSECT_TRANSPORT_ENERGY_SPENT_COEFFICIENT));
    return Success;
  }
};
COMPUTE_UNIT(CUFAutomationGetWorkPointAndEnergySpentForTransport,
             ComputeUnitCode::F_AUTOMATION_GET_WORK_POINT_AND_ENERGY_SPENT_FOR_TRANSPORT);

/// By the level of what the formula makes.
class CUFAutomationGetWorkPointAndEnergySpentForMaterialsProcessing : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const Tid product = FirstOutputOf(param.GetMemory<Tid>(role::FORMULA_TID));
    if (product == 0) return Fail();
    const auto rows = WorkInfoForResourceLevelTable::Get();
    // Rows are matched by their level and not by position, so the table may have gaps or be
    // unsorted; the first match counts.
    const auto row =
        std::ranges::find(rows, ColumnOf(&ResourceTable::level, product), &WorkInfoForResourceLevelTable::level);
    if (row == rows.end()) return Fail();
    const double work = row->work_point_for_materials_processing, energy = row->energy_spent_for_materials_processing;
    // Both values are tested before either is stored, so this unit never leaves work points
    // without their energy.
    if (work == 0 || energy == 0) return Fail();
    param.SetMemory(role::WORK_POINT, work);
    param.SetMemory(role::ENERGY_SPENT, energy);
    return Success;
  }
};
COMPUTE_UNIT(CUFAutomationGetWorkPointAndEnergySpentForMaterialsProcessing,
             ComputeUnitCode::F_AUTOMATION_GET_WORK_POINT_AND_ENERGY_SPENT_FOR_MATERIALS_PROCESSING);

/// Chooses what an insect carries from its first building to its second: the first stacks of a kind, up to its load.
class CUFAutomationGetResUidCountMapForTransport : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const Ref<Resource> insect = RequireInsect(param, role::INSECT_RES);
    const auto kind = param.GetMemory<Tid>(role::RES_TID);
    const List<Int64>& buildings = *RequireInsectWork(insect).WorkBuildingDataList;
    // The first two entries of the insect's building list serve as container tids; their order
    // sets the direction of the transport.
    const Tid source = ValueOf(buildings.GetItem(0)), target = ValueOf(buildings.GetItem(1));
    const Ref<ResourceContainer> container = Require(Inventory().GetResourceContainer(source), "source container");

    // The buffs are settled on the default load, so what is carried here can differ from the load
    // that sized the job.
    int64_t room = TarnwickBuffSettlement::CalcBuffEffectValue(
        param, tarnwick::BuffTypeCode::STATIC_PROPERTY,
        ToInt64(AutomationValue(AutomationFixedValueCode::INSECT_TRANSPORT_COUNT_DEFAULT_VALUE)));
    CountMap load;
    for (const Ref<Resource>& stack : container->Resources()) {
      if (stack->Tid() != kind) continue;
      load.Add(stack->Uid(), std::min(room, stack->Count()));
      // With room for 10 and stacks of 4, 3 and 8, the load is 4, 3 and 3. Stopping at equality
      // too keeps a further stack from being entered with a count of 0.
      if (room <= stack->Count()) break;
      room -= stack->Count();
    }
    // A container without that kind gives an empty map, and the step still succeeds.
    param.SetMemory(role::RES_UID_COUNT_MAP, load);
    param.SetMemory(role::SOURCE_CONTAINER_TID, source);
    param.SetMemory(role::TARGET_CONTAINER_TID, target);
    return Success;
  }
};
COMPUTE_UNIT(CUFAutomationGetResUidCountMapForTransport,
             ComputeUnitCode::F_AUTOMATION_GET_RES_UID_COUNT_MAP_FOR_TRANSPORT);

}  // namespace

bool CUFAutomationCalcWorkPointByResLevel::TryGetPointByResTid(Tid resTid, Tid workTid, double& workPoint) {
  // Set here because a missing resource row skips the lookup that would otherwise set it.
  workPoint = 0;
  const auto resource = ResourceTable::Get(resTid);
  return resource && TryGetPointByResLevel(resource->level, workTid, workPoint);
}

bool CUFAutomationCalcWorkPointByResLevel::TryGetPointByResLevel(int64_t level, Tid workTid, double& workPoint) {
  // The level itself is the index into the work's column, so level 0 reads the first entry.
  return TryGetPointAt(ColumnOf(&WorkSpentInfoTable::work_point_for_res_level, workTid), level, workPoint);
}

ComputeUnit::Status CUFAutomationCalcWorkPointByResLevel::Run(ComputeUnitParam& param) {
  return StoreWorkPoint(param, role::RES_TID, &TryGetPointByResTid);
}
COMPUTE_UNIT(CUFAutomationCalcWorkPointByResLevel, ComputeUnitCode::F_AUTOMATION_CALC_WORK_POINT_BY_RES_LEVEL);

bool CUFAutomationCalcWorkPointByResourceConversionFormula::TryGetPointByFormula(Tid formula, Tid workTid,
                                                                                 double& workPoint) {
  workPoint = 0;
  const auto work = WorkSpentInfoForResourceConversionTable::Get(workTid);
  // The two lists run in parallel: with formulas 11 and 12 and points 3 and 5, formula 12 has a
  // size of 5.
  return work && TryGetPointAt(work->work_point, work->formula.IndexOf(formula), workPoint);
}

ComputeUnit::Status CUFAutomationCalcWorkPointByResourceConversionFormula::Run(ComputeUnitParam& param) {
  return StoreWorkPoint(param, role::FORMULA_TID, &TryGetPointByFormula);
}
COMPUTE_UNIT(CUFAutomationCalcWorkPointByResourceConversionFormula,
             ComputeUnitCode::F_AUTOMATION_CALC_WORK_POINT_BY_RESOURCE_CONVERSION_FORMULA);

}  // namespace rules::logic
