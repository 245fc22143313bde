/*
 * Lets a flow require that a task is already over, or end the task that the request names and hand
 * its tid on through memory.
 */
#include "project/logic/base/game_unit.h"
#include "project/table/tasks.schema.h"

namespace project::logic {
namespace {

class CUAssertTaskOverForMemory : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override { return SucceedIf(Tasks().IsOver(Read<Tid>(param, "TASK_TID"))); }
};
COMPUTE_UNIT(CUAssertTaskOverForMemory, ComputeUnitCode::ASSERT_TASK_OVER_FOR_MEMORY);

class CUTaskOver : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const Tid taskTid = param.RequireRequestParam<Int64>(ErrorCode::TASK_OVER_INVALID_TID)->Value();
    if (!TaskTable::Get(taskTid)) return Fail(ErrorCode::TASK_OVER_INVALID_TID);
    if (!Tasks().Over(taskTid)) return Fail(ErrorCode::TASK_OVER_OVER_FAIL);
    // Written only once Over has succeeded, so a failed attempt leaves no tid here for later
    // units.
    param.SetMemory(OutputMemoryCode::TASK_OVER_TASK_TID, taskTid);
    return Success;
  }
};
COMPUTE_UNIT(CUTaskOver, ComputeUnitCode::TASK_OVER).TakesRequestParam();

}  // namespace
}  // namespace project::logic
