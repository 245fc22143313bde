// Whether main-mission tasks are in a state, where a talk with a character may be what completes them.
#include "binding/decorator/assert_task_state.h"
#include "rules/table/tasks.schema.h"
#include "rules/talk/talk_manager.h"
#include "rules/task/task_handle_auto_complete_for_main_mission.h"

namespace project {

/// The logic package's task-state test, but a task that a talk with the character can conclude is judged complete by
/// the main mission's handle, which counts that talk as done; any other task by the framework's handle.
class DDAssertTaskStateForMainMission : public binding::DDAssertTaskState {
  REFLECTED(DDAssertTaskStateForMainMission);

  using MainMission = TaskHandleAutoCompleteForMainMission;

  /// The uid of the character; read at each computation, and its changes are not watched.
  Input<Int64> spriteDataProvider;

  /// Whether one of the task's start talks, opened with the character, leads to a talk that ends the task.
  bool IsTalkConcluded(Tid taskTid) const {
    const RowPtr<TaskConnectedTalkTable> row = TaskConnectedTalkTable::Get(taskTid);
    if (!row) return false;
    const Tid sprite = spriteDataProvider.Or(0);
    return std::ranges::any_of(row->start_talk,
                               [&](int64_t talk) { return TalkManager::HasOverTalk(talk, taskTid, sprite); });
  }

  // Without a component: the lookups that showing another player's ship puts in place are the plain decorator's, and
  // would answer for every task by the framework's handle.
  bool CalcOne(TaskState state, Tid taskTid, Uid taskUid) override {
    if (IsTalkConcluded(taskTid)) {
      return CalcTaskState(nullptr, state, taskTid, taskUid,
                           [](Tid tid, Uid uid) { return MainMission::IsComplete(tid, uid); });
    }
    return CalcTaskState(nullptr, state, taskTid, taskUid);
  }

  void Subscribe() override {
    UnRegisterChangeEvent(spriteDataProvider.Value());
    const auto changed = [this](Ptr<Task> task, Task::State, Task::State) { OnTaskChanged(task); };
    Listen(MainMission::TaskStateChangeEvent, changed);
    Listen(MainMission::TaskCompleteEvent, &Self::OnTaskCompleteChange);
    Listen(MainMission::TaskUnCompleteEvent, &Self::OnTaskUnCompleteChange);
    Listen(TaskHandleAutoComplete::TaskStateChangeEvent, changed);
    Listen(TaskHandleAutoComplete::TaskCompleteEvent, &Self::OnTaskCompleteChange);
    Listen(TaskHandleAutoComplete::TaskUnCompleteEvent, &Self::OnTaskUnCompleteChange);
  }
  // A task that becomes complete cannot make a true value truer, nor one that stops being complete a false one.
  void OnTaskCompleteChange(Ptr<Task> task) {
    if (!ValueOf(Result())) OnTaskChanged(task);
  }
  void OnTaskUnCompleteChange(Ptr<Task> task) {
    if (ValueOf(Result())) OnTaskChanged(task);
  }
};

DESCRIBE(DDAssertTaskStateForMainMission, "Project.Tarnwick.DataDecorator").Relied(FIELD(spriteDataProvider));

}  // namespace project
