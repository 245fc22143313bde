#pragma once

#include "binding/common.h"
#include "binding/decorator/decorator.h"
#include "binding/provider/task/task_state_rule.h"

namespace binding {

/// Whether a task, or every task of a list, is in a state, by the rule that it shares with the other components.
class DDAssertTaskState : public ComputedDecorator<Boolean, Task, List<Task>, Int64, List<Int64>>,
                          public TaskStateRule {
  REFLECTED(DDAssertTaskState);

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
