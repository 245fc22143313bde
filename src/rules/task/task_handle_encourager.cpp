/*
 * Decides, when a task of the encourager type ends, whether its follow-up tasks start: OnOver asks
 * CheckUpperRange, and only a true answer appends the task row's next list to the change.
 */
#include "rules/task/task_handle_encourager.h"

#include "orvanta/task/counter/task_counter_manager.h"
#include "rules/table/tasks.schema.h"
#include "rules/table/text.schema.h"

namespace rules {

int32_t TaskHandleEncourager::TaskType() const { return TaskTypeCode::ENCOURAGER; }

bool TaskHandleEncourager::CheckUpperRange(Ptr<const Task> task) {
  const Tid taskTid = task->Tid();
  const RowPtr<EncouragerInfoTable> info = EncouragerInfoTable::Get(taskTid);
  if (!info || info->counter_upper_range.empty()) return false;
  const RowPtr<TaskTable> row = TaskTable::Get(taskTid);
  const size_t counters = row ? row->counter.size() : 0;
  // Counters and limits are paired by index. A missing task row counts as zero counters and so
  // lands here too, since the limits are not empty at this point.
  if (counters != info->counter_upper_range.size()) {
    Log::Error("任务{0}计数器数值上限表格格式不正确", taskTid);
    return true;
  }
  const Ptr<TaskCounterManager> manager = TaskCounterManager::Instance();
  for (size_t i = 0; manager && i < counters; ++i) {
    // Read, not fetched: the notice asks from the main thread, and a missing counter is 0 either way.
    const std::optional<int64_t> value = manager->ReadCounter(row->counter[i], task->DynamicId());
    // Strictly above: with a limit of 10, a value of 10 is still within and 11 is past. One such
    // counter is enough.
    if (value && *value > info->counter_upper_range[i]) return true;
  }
  return false;
}

bool TaskHandleEncourager::OnOver(TaskChange& change) {
  const RowPtr<TaskTable> row = TaskTable::Get(change.taskTid);
  if (row && CheckUpperRange(change.task)) std::ranges::copy(row->next, std::back_inserter(change.newTaskList));
  return true;
}

DESCRIBE(TaskHandleEncourager, "Project.Task");

}  // namespace rules
