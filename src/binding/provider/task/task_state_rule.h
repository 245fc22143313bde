// Whether a task is in a state, as the binding components ask it: the whole game's rule for that.
#pragma once

#include "binding/common.h"
#include "orvanta/task/task.h"
#include "orvanta/task/task_inputs.h"

namespace binding {

/// The states that a component may ask a task to be in, and the test of each.
class TaskStateRule {
 public:
  /// "NoInput" leaves out the task whose input has been handed in.
  enum class TaskState : int32_t {
    Running,
    Complete,
    Failure,
    Over,
    RunningOrComplete,
    CompleteOrOver,
    CompleteInput,
    CompleteNoInput,
    RunningOrCompleteNoInput,
    CompleteOrOverNoInput,
    CompleteInputOrOver,
    CompleteAndInputEnough,
  };

  // Replacements for the built-in lookups, asked only on behalf of a component.
  static Callback<bool(Ptr<Component>, Tid)> IsComplete1Callback;
  static Callback<bool(Ptr<Component>, Tid, Uid)> IsComplete2Callback;
  static Callback<int64_t(Ptr<Component>, Tid, Uid)> GetTaskStateCallback;

  /// Whether a task counts as complete, by one task handle's reckoning.
  using CompletionCheck = bool (*)(Tid taskTid, Uid taskUid);

  /// A `taskUid` of 0 means the instance that has none.
  static bool CalcTaskState(TaskState taskState, Tid taskTid, Uid taskUid = 0) {
    return CalcTaskState(nullptr, taskState, taskTid, taskUid);
  }
  static bool CalcTaskState(Ptr<Component> target, TaskState taskState, Tid taskTid, Uid taskUid);
  /// The same, with completeness taken from another handle than the framework's.
  static bool CalcTaskState(Ptr<Component> target, TaskState taskState, Tid taskTid, Uid taskUid,
                            CompletionCheck isComplete);
  static bool IsOverState(TaskState taskState);
  static bool IsRunningState(TaskState taskState);
  /// Whether the player holds the inputs of all these tasks together.
  static bool CheckTaskInputEnough(std::span<const Tid> taskTids) { return TaskInputs::Enough(taskTids); }
};

}  // namespace binding
