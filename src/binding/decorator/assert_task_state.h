#pragma once

#include "binding/common.h"
#include "binding/decorator/decorator.h"
#include "orvanta/task/task.h"
#include "orvanta/task/task_inputs.h"

namespace binding {

/// Whether a task, or every task of a list, is in a state. Its static functions are the whole game's rule for that.
class DDAssertTaskState : public ComputedDecorator<Boolean, Task, List<Task>, Int64, List<Int64>> {
  REFLECTED(DDAssertTaskState);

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

 protected:
  void Subscribe() override;
  /// The test of one task of the source.
  virtual bool CalcOne(TaskState state, Tid taskTid, Uid taskUid) {
    return CalcTaskState(this, state, taskTid, taskUid);
  }
  /// Computes again if the task is one that the last computation looked at.
  void OnTaskChanged(Ptr<Task> task);

  Input<> dataProvider;
  TaskState taskState = TaskState::Running;

 private:
  bool Compute() override;

  /// The tids that the last Compute looked at.
  std::unordered_set<Tid> m_Concerned;
};

}  // namespace binding
