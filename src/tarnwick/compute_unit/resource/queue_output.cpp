/*
 * Finishes the collection of completed tasks once a subclass has taken them off the queue. Collect
 * reads times and buffs at the given positions while both lists are whole, then deletes those
 * entries and stages the yield in the flow's record.
 */
#include "tarnwick/compute_unit/resource/queue_output.h"

#include "tarnwick/compute_unit/base/package_unit.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"

namespace tarnwick {

std::vector<Tid> CUResourceOutputByQueueCompleted::QueueProperties() {
  return {DynamicPropertyCode::QUEUE_COMPLETED_TASK, DynamicPropertyCode::QUEUE_COMPLETED_TASK_TIME,
          DynamicPropertyCode::QUEUE_COMPLETED_TASK_BUFF};
}

// Lists that are out of step throw, and not a StepFailure: the caller's removal must be undone even in a condition.
ComputeUnit::Status CUResourceOutputByQueueCompleted::Collect(ComputeUnitParam& param, std::vector<int32_t> taskIndex,
                                                              const ResourceArray& resources) {
  const auto times = param.GetDynamicProperty<ICollectionList>(DynamicPropertyCode::QUEUE_COMPLETED_TASK_TIME);
  const auto buffLists = param.GetDynamicProperty<ICollectionList>(DynamicPropertyCode::QUEUE_COMPLETED_TASK_BUFF);
  for (const int32_t index : taskIndex) {
    // A task completed at 5000 gives a start of 4999 and a duration of 1. Each pass overwrites
    // these two, while the buffs pile up.
    param.flowRunning->StartTime()->SetValue(Cast<Int64>(times->GetItem(index))->Value() - 1);
    param.flowRunning->Duration()->SetValue(1);
    for (const Ref<Object>& buff : Cast<ICollectionList>(buffLists->GetItem(index))->Value()) {
      param.buffMap[param.entity->Uid()].push_back(Cast<Buff>(buff));
    }
  }

  // Deleting from the highest index keeps the lower ones valid: with {1, 3}, removing 1 first
  // would move 3 to 2. The sort waits until here because the loop above depends on the caller's
  // order.
  std::ranges::sort(taskIndex, std::greater());
  for (const int32_t index : taskIndex) {
    times->DelItem(index);
    buffLists->DelItem(index);
  }
  StageResources(param, resources);
  return Success;
}

}  // namespace tarnwick
