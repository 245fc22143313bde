#include "rules/talk/sprite_task_completion.h"

#include "base/text/text.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_external_action.h"
#include "orvanta/task/task_manager.h"
#include "rules/table/counters.schema.h"
#include "rules/table/talks.schema.h"
#include "rules/table/tasks.schema.h"

namespace rules {
namespace {

/// Whether one of the task's counters is a talk with that character.
bool IsTalkTaskOf(Tid spriteId, Tid taskId) {
  const auto tasks = TaskManager::ExternalAction();
  if (!tasks) return false;
  for (const auto& [counterTid, target] : tasks->GetTaskCounters(taskId)) {
    const RowPtr<CounterTable> counter = CounterTable::Get(counterTid);
    if (!counter || counter->type != CounterTypeCode::COMPLETE_NPC_TALK) continue;
    const std::optional<int64_t> talkTid = counter->link.empty() ? std::nullopt : ParseInt64(counter->link[0]);
    const RowPtr<NpcTalkTable> talk = talkTid ? NpcTalkTable::Get(*talkTid) : nullptr;
    if (talk && talk->sprite == spriteId) return true;
  }
  return false;
}

/// A talk task follows the main mission's judgement, which counts its talk as held once a talk can end it.
bool IsHandleComplete(Tid taskId, bool mainMission) {
  if (mainMission && SpriteTaskCompletion::MainMissionComplete)
    return SpriteTaskCompletion::MainMissionComplete(taskId);
  return TaskHandleAutoComplete::IsComplete(taskId);
}

/// Whether a sub task no longer holds its master back.
bool SubTaskPasses(Tid subTask, bool mainMission) {
  TaskManager& tasks = *TaskManager::Instance();
  const RowPtr<TaskInfoTable> info = TaskInfoTable::Get(subTask);
  if (!tasks.GetTask(subTask) || (info && info->deemed_completed) || tasks.IsOver(subTask)) return true;
  const RowPtr<TaskTable> row = TaskTable::Get(subTask);
  if (!row || row->input < 1) return false;
  return IsHandleComplete(subTask, mainMission);
}

}  // namespace

bool SpriteTaskCompletion::CheckComplete(Tid spriteId, Tid taskId) {
  const Ptr<TaskManager> manager = TaskManager::Instance();
  if (!manager || !manager->GetTask(taskId)) return false;
  TaskManager& tasks = *manager;
  const RowPtr<TaskInfoTable> info = TaskInfoTable::Get(taskId);
  const std::vector<int64_t> subTasks =
      info ? std::vector<int64_t>(info->sub_task.begin(), info->sub_task.end()) : std::vector<int64_t>();
  // A task deemed completed counts as soon as it runs, whatever its handle says.
  const bool deemed = info && info->deemed_completed && tasks.IsRunningOrComplete(taskId);
  if (subTasks.empty()) return IsHandleComplete(taskId, IsTalkTaskOf(spriteId, taskId)) || deemed;
  if (deemed) return true;
  const auto all = [&](bool mainMission) {
    return std::ranges::all_of(subTasks, [&](Tid subTask) { return SubTaskPasses(subTask, mainMission); });
  };
  return all(true) || all(false);
}

}  // namespace rules
