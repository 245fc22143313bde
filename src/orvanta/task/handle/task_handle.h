#pragma once

#include "orvanta/task/task_external_action.h"

namespace orvanta {

/// One change of one instance, on its way through the handles.
struct TaskChange {
  Tid taskTid = 0;
  /// Still in its old state. A handle may replace it, or drop it; it is none until the first handle of a start makes
  /// it.
  Ref<Task> task;
  /// What the caller of a start gave, or none.
  Ref<TaskExtraMap> extraMap;

  // Empty when a handle is called. After the chain these are started, then those deleted; if one fails, all does.
  std::vector<Tid> newTaskList;
  TaskKeys deleteTaskList;
};

/// What a handle can have a say in. False vetoes the change, and so does an exception. All but CanStart run on the
/// worker, inside a transaction that may be only a trial.
class TaskRules : public Reflected {
  REFLECTED(TaskRules);

 public:
  /// `task` is the first instance of the tid, or none. Any thread.
  virtual bool CanStart(Tid taskTid, Ptr<Task> task) const { return true; }
  /// Reviews an instance after a login without a server. A state that it sets is then reached through the chain.
  virtual void OnLogin(TaskChange& change) {}
  virtual bool OnDelete(TaskChange& change) { return true; }

  /// Calls the hook for that target state.
  bool StateChange(TaskState state, TaskChange& change);

 protected:
  virtual bool OnStart(TaskChange& change) { return true; }
  virtual bool OnComplete(TaskChange& change) { return true; }
  virtual bool OnCompleteInput(TaskChange& change) { return true; }
  virtual bool OnOver(TaskChange& change) { return true; }
  virtual bool OnFailure(TaskChange& change) { return true; }
};

/// One rule in the chain that every change of every task runs through. Described, it is found and created.
class TaskHandle : public TaskRules {
  REFLECTED(TaskHandle);

 public:
  /// Lower runs first. Give it relative to another handle's: see TaskManager::GetTaskHandlePriority.
  virtual int32_t Priority() const = 0;
  /// After each login, on the worker and inside a transaction; and when it is added by hand.
  virtual void Initialize() {}
  /// Before each later login, and at the end.
  virtual void Shutdown() {}
};

/// The rules of one task type, which run after those of all tasks. Described, it is found and created. Of several for
/// one type, only the last one's lists count.
class TaskHandleByType : public TaskRules {
  REFLECTED(TaskHandleByType);

 public:
  virtual int32_t TaskType() const = 0;
};

}  // namespace orvanta
