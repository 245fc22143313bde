/*
 * Answers whether a task is in a requested state. A condition task is judged by completeness
 * alone; other tasks have their state fetched and matched against the request, except that
 * CompleteAndInputEnough goes to a completion check. Each lookup prefers its static callback when
 * one is installed and a target is given. The shorter overload supplies the framework's own
 * completion check.
 */
#include "binding/provider/task/task_state_rule.h"

#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"

namespace binding {

Callback<bool(Ptr<Component>, Tid)> TaskStateRule::IsComplete1Callback;
Callback<bool(Ptr<Component>, Tid, Uid)> TaskStateRule::IsComplete2Callback;
Callback<int64_t(Ptr<Component>, Tid, Uid)> TaskStateRule::GetTaskStateCallback;

bool TaskStateRule::CalcTaskState(Ptr<Component> target, TaskState taskState, Tid taskTid, Uid taskUid) {
  return CalcTaskState(target, taskState, taskTid, taskUid,
                       [](Tid tid, Uid uid) { return TaskHandleAutoComplete::IsComplete(tid, uid); });
}

bool TaskStateRule::CalcTaskState(Ptr<Component> target, TaskState taskState, Tid taskTid, Uid taskUid,
                                  CompletionCheck isComplete) {
  using enum TaskState;
  // Relies on Running being the first enumerator and CompleteAndInputEnough the last; a state
  // added after it would be rejected here.
  if (taskState < Running || taskState > CompleteAndInputEnough)
    throw Error(Format("taskState {0} is out of range", taskState));
  const auto catalogue = TaskManager::Catalogue();

  if (catalogue->IsConditionTask(taskTid)) {  // it has no instance, and is only ever met or not
    const bool met = target && IsComplete1Callback ? IsComplete1Callback(target, taskTid) : isComplete(taskTid, 0);
    // Must precede the next line, since IsRunningState also accepts Running. A met condition is
    // not Running, an unmet one is; RunningOrComplete holds either way, Failure never does, and
    // the other states follow `met`.
    if (taskState == Running) return !met;
    return IsRunningState(taskState) || (taskState != Failure && met);
  }

  using State = Task::State;
  // Without a callback or an instance, the state keeps the enum's zero value.
  State state{};
  if (target && GetTaskStateCallback) {
    state = static_cast<State>(GetTaskStateCallback(target, taskTid, taskUid));
  } else if (Ref<Task> task = TaskManager::Instance()->GetTask(taskTid, taskUid)) {
    state = task->GetState();
  }
  const auto is = [state](auto... states) { return ((state == states) || ...); };
  // A task that takes input counts as handed in at CompleteInput, one that takes none already at
  // Complete.
  const auto handedIn = [&] {
    return is(catalogue->GetTaskInput(taskTid) != 0 ? State::CompleteInput : State::Complete);
  };

  // clang-format off
  switch (taskState) {
    case Running:                  return is(State::Start);
    case Complete:
    case CompleteNoInput:          return is(State::Complete);
    case Failure:                  return is(State::Failure);
    case Over:                     return is(State::Over);
    case RunningOrComplete:        return is(State::Start, State::Complete, State::CompleteInput);
    case CompleteOrOver:           return is(State::Complete, State::CompleteInput, State::Over);
    case CompleteInput:            return handedIn();
    case RunningOrCompleteNoInput: return is(State::Start, State::Complete);
    case CompleteOrOverNoInput:    return is(State::Complete, State::Over);
    case CompleteInputOrOver:      return is(State::Over) || handedIn();
    // Leaves the switch for the completion check below; the other cases have returned.
    case CompleteAndInputEnough:   break;
  }
  // clang-format on
  return target && IsComplete2Callback ? IsComplete2Callback(target, taskTid, taskUid) : isComplete(taskTid, taskUid);
}

bool TaskStateRule::IsOverState(TaskState taskState) {
  using enum TaskState;
  // These are the requests that accept State::Over in the switch above, and the two must stay in
  // step: DPTasksByTypeAndState uses this to add finished tasks and to skip watching their lives.
  return taskState == Over || taskState == CompleteOrOver || taskState == CompleteOrOverNoInput ||
         taskState == CompleteInputOrOver;
}

bool TaskStateRule::IsRunningState(TaskState taskState) {
  using enum TaskState;
  return taskState == Running || taskState == RunningOrComplete || taskState == RunningOrCompleteNoInput;
}

}  // namespace binding
