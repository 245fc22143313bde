#pragma once

#include "orvanta/task/task_external_action.h"
#include "rules/common.h"
#include "rules/interface_implement/external_action_implement.h"

namespace rules {

namespace pb {
class task_login;
}

class TaskRequests;

/// The game's side of the tasks: the catalogue from the tables, the login section, requests and pushes, and the
/// client's own changes into data_sync. See docs/framework/tasks.md.
class TaskImplement : public ExternalActionImplement<ITaskExternalAction> {
 public:
  /// TaskManager's external action, if it is one of these.
  static std::shared_ptr<TaskImplement> Installed();

  TaskImplement();

  /// Makes the tasks those of the login section. Worker thread, after the inventory and the counters have theirs.
  void Login(const pb::task_login& login, RoleKey role = {});
  static Ref<TaskMap> DataPersistentReadTask(const pb::task_login& login);

  RoleKey GetRole() const override;

  TaskTids AllTaskIds() const override;
  int64_t GetTaskName(Tid taskTid) const override;
  Tid GetTaskType(Tid taskTid) const override;
  TaskTids GetTaskFront(Tid taskTid) const override;
  TaskTids GetTaskNext(Tid taskTid) const override;
  Task::CounterType GetTaskCounterType(Tid taskTid) const override;
  /// A counter without a target is an Error.
  const TaskCounters& GetTaskCounters(Tid taskTid) const override;
  bool IsResetCounter(Tid taskTid) const override;
  bool IsAutoStart(Tid taskTid) const override;
  /// The task that it belongs to, if that lies on no island and has front tasks.
  Tid GetTaskAutoStartOwner(Tid taskTid) const override;
  /// What opens the island of the task that it belongs to.
  Tid GetTaskAutoStartCondition(Tid taskTid) const override;
  bool IsAutoComplete(Tid taskTid) const override;
  bool IsAutoReceive(Tid taskTid) const override;
  bool IsIgnoreLimitToStart(Tid taskTid) const override;
  bool IsConditionTask(Tid taskTid) const override { return IsConditionType(GetTaskType(taskTid)); }
  bool AllowMultiple(Tid taskTid) const override;
  TaskTids GetTaskLimits(Tid taskTid) const override;
  Tid GetTaskInput(Tid taskTid) const override;
  Tid GetTaskOutput(Tid taskTid) const override;

  bool IsConditionType(Tid taskType) const override;
  TaskTids GetTaskTypeLimits(Tid taskType) const override;
  int64_t GetTaskTypeStartTime(Tid taskType) const override;
  int64_t GetTaskTypeEndTime(Tid taskType) const override;
  int64_t GetTaskTypeLife(Tid taskType) const override;

  // The callback is called for each task that is named: see TaskRequests. `quiet` changes nothing.
  void RequestTaskStart(const TaskKeys& tasks, ResultCallback callback, bool quiet) override;
  void RequestTaskComplete(const TaskKeys& tasks, ResultCallback callback, bool quiet) override;
  void RequestTaskCompleteInput(const TaskKeys& tasks, ResultCallback callback, bool quiet) override;
  void RequestTaskGiveUp(const TaskKeys& tasks, ResultCallback callback, bool quiet) override;
  void RequestTaskOver(const TaskKeys& tasks, ResultCallback callback, bool quiet) override;
  void RequestTaskDelete(const TaskKeys& tasks, ResultCallback callback) override;

  void RegisterTaskChange(ChangeCallback callback) override;
  void DataPersistentWriteTask(const TaskMap& data) override;

 private:
  const Ref<TaskRequests> m_Requests;

  /// Guards the rest. The caches are filled on first use, and what is in them never changes or moves.
  mutable std::mutex m_Mutex;
  mutable std::vector<Tid> m_AllTaskIds;
  mutable std::unordered_map<Tid, TaskCounters> m_TaskCountersMap;
  RoleKey m_Role;
};

}  // namespace rules
