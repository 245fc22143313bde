/*
 * Ends a task at the client's request, or tests whether one is over. The first leaves the tid in
 * memory under the role that the second reads.
 */
#include "rules/logic/base/game_unit.h"
#include "rules/table/tasks.schema.h"

namespace rules::logic {
namespace {

class CUAssertTaskOverForMemory : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override { return SucceedIf(Tasks().IsOver(Read<Tid>(param, role::TASK_TID))); }
};
COMPUTE_UNIT(CUAssertTaskOverForMemory, ComputeUnitCode::ASSERT_TASK_OVER_FOR_MEMORY);

class CUTaskOver : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const Tid taskTid = param.RequireRequestParam<Int64>(ErrorId(role::INVALID_TID))->Value();
    // Tells an unknown task from a known one that could not be ended, which gets OVER_FAIL below.
    if (!TaskTable::Get(taskTid)) return Refuse(role::INVALID_TID);
    if (!Tasks().Over(taskTid)) return Refuse(role::OVER_FAIL);
    param.SetMemory(role::TASK_TID, taskTid);
    return Success;
  }
};
COMPUTE_UNIT(CUTaskOver, ComputeUnitCode::TASK_OVER).TakesRequestParam();

}  // namespace
}  // namespace rules::logic
