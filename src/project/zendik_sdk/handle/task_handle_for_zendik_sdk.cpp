/*
 * Subscribes to the task state event between Initialize and Shutdown and turns each change into
 * analytics reports; a finished task of an unlocking type first sends its unlock report, then the
 * general one.
 */
#include "project/zendik_sdk/handle/task_handle_for_zendik_sdk.h"

#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "rules/table/dungeons.schema.h"
#include "rules/table/tasks.schema.h"
#include "rules/zendik_sdk/reporter/building_reporters.h"
#include "rules/zendik_sdk/reporter/progress_reporters.h"

namespace project {

void TaskHandleForZendikSdk::Initialize() {
  TaskHandleAutoComplete::TaskStateChangeEvent.AddUnique(&OnTaskStateChanged);
}

void TaskHandleForZendikSdk::Shutdown() { TaskHandleAutoComplete::TaskStateChangeEvent.Remove(&OnTaskStateChanged); }

void TaskHandleForZendikSdk::OnTaskStateChanged(Ptr<Task> task, TaskState, TaskState value) {
  if (!task) return;
  const Tid taskTid = task->Tid();
  const RowPtr<TaskTable> row = TaskTable::Get(taskTid);
  if (!row) return Log::Error("There is no task {0} in TaskTable, so it is not reported", taskTid);
  if (value == TaskState::Over && row->type == TaskTypeCode::FACILITY_UNLOCK) {
    BuildingEventReporter::Reporter.ReportEvent({BuildingEventReporter::EventType::Base, taskTid});
  }
  if (value == TaskState::Over && row->type == TaskTypeCode::DUNGEON_UNLOCK) {
    for (const DungeonTable& dungeon : DungeonTable::Get()) {
      // The search stops at the first dungeon in table order that has this task as its condition,
      // so one finished task reports at most one dungeon.
      if (dungeon.condition != taskTid) continue;
      DungeonUnlockEventReport::Reporter.ReportEvent({dungeon.tid});
      break;
    }
  }
  // Reached in every state, not only Over, as long as the task has a row.
  s_Reporter.ReportEvent({taskTid, value});
}

DESCRIBE(TaskHandleForZendikSdk, "Project.ZendikSdk.Handle");

}  // namespace project
