#pragma once

#include "orvanta/task/task.h"

namespace orvanta {

using TaskTids = std::span<const Tid>;
/// Targets by counter tid.
using TaskCounters = OrderedMap<Tid, int64_t>;
/// Hears whether a change was accepted. May be empty.
using ResultCallback = Callback<void(bool)>;

/// Names one instance. Uid 0 is the instance without a uid.
struct TaskKey {
  Tid tid = 0;
  Uid uid = 0;
  auto operator<=>(const TaskKey&) const = default;
};
using TaskKeys = std::vector<TaskKey>;

/// Names a player's role.
struct RoleKey {
  int64_t serverId = 0, roleId = 0;
  bool operator==(const RoleKey&) const = default;
};

/// One server push of task changes.
struct TaskReceiveMessage {
  /// New or changed instances, which the manager adopts or recycles.
  std::vector<Ref<Task>> changedList;
  /// Uids by task tid.
  OrderedMap<Tid, std::vector<Uid>> deletedList;
};

/// What the task layer needs of the game: its catalogue, its server and its storage.
///
/// Any thread may ask a question. An answer must not change, and what it points at must last as long as this object.
/// The answers given here are those for an unknown tid; the manager falls back on them while nothing is installed.
class ITaskExternalAction {
 public:
  using ChangeCallback = Callback<void(const TaskReceiveMessage&)>;
  /// Takes over and recycles the map, which may be absent.
  using LoginCallback = Callback<void(Ptr<TaskMap>)>;

  virtual ~ITaskExternalAction() = default;

  /// With a server a change is only tried out, and then requested. Without one it is committed.
  virtual bool HasServer() const { return true; }
  /// Whose tasks the latest login brought. What is remembered across logins is forgotten when it changes.
  virtual RoleKey GetRole() const { return {}; }

  virtual TaskTids AllTaskIds() const { return {}; }
  /// A text id.
  virtual int64_t GetTaskName(Tid taskTid) const { return 0; }
  virtual Tid GetTaskType(Tid taskTid) const { return 0; }
  /// Tasks that must be over before it starts.
  virtual TaskTids GetTaskFront(Tid taskTid) const { return {}; }
  /// Tasks that start when it is over, if it IsAutoReceive.
  virtual TaskTids GetTaskNext(Tid taskTid) const { return {}; }
  virtual Task::CounterType GetTaskCounterType(Tid taskTid) const { return Task::CounterType::Total; }
  virtual const TaskCounters& GetTaskCounters(Tid taskTid) const;
  /// Whether it counts from its start rather than from 0.
  virtual bool IsResetCounter(Tid taskTid) const { return false; }
  /// Whether it starts by itself, and again when it is deleted.
  virtual bool IsAutoStart(Tid taskTid) const { return false; }
  /// The task that must have an instance before it starts by itself, or 0.
  virtual Tid GetTaskAutoStartOwner(Tid taskTid) const { return 0; }
  /// The task that must be complete or over before it starts by itself, or 0.
  virtual Tid GetTaskAutoStartCondition(Tid taskTid) const { return 0; }
  /// Whether it goes on to Over as soon as it can, within the same change.
  virtual bool IsAutoComplete(Tid taskTid) const { return false; }
  virtual bool IsAutoReceive(Tid taskTid) const { return false; }
  /// Whether its limits hold back its completion rather than its start.
  virtual bool IsIgnoreLimitToStart(Tid taskTid) const { return false; }
  /// A condition task never starts: it counts as over while its counters are reached, and else as running.
  virtual bool IsConditionTask(Tid taskTid) const { return false; }
  virtual bool AllowMultiple(Tid taskTid) const { return false; }
  /// Tasks that must be over before it starts or moves on.
  virtual TaskTids GetTaskLimits(Tid taskTid) const { return {}; }
  /// The package that is handed in, or 0.
  virtual Tid GetTaskInput(Tid taskTid) const { return 0; }
  /// The package that is granted, or 0.
  virtual Tid GetTaskOutput(Tid taskTid) const { return 0; }

  virtual bool IsConditionType(Tid taskType) const { return false; }
  virtual TaskTids GetTaskTypeLimits(Tid taskType) const { return {}; }
  /// These two are time points, as TaskHandleLife reads them.
  virtual int64_t GetTaskTypeStartTime(Tid taskType) const { return 0; }
  virtual int64_t GetTaskTypeEndTime(Tid taskType) const { return 0; }
  /// In seconds; below 1 for no limit.
  virtual int64_t GetTaskTypeLife(Tid taskType) const { return 0; }

  // Called after a successful trial, on its thread. The callback is to get the server's verdict, on the main thread;
  // the change itself comes by push.
  virtual void RequestTaskStart(const TaskKeys& tasks, ResultCallback callback, bool quiet) {}
  virtual void RequestTaskComplete(const TaskKeys& tasks, ResultCallback callback, bool quiet) {}
  virtual void RequestTaskCompleteInput(const TaskKeys& tasks, ResultCallback callback, bool quiet) {}
  virtual void RequestTaskGiveUp(const TaskKeys& tasks, ResultCallback callback, bool quiet) {}
  virtual void RequestTaskOver(const TaskKeys& tasks, ResultCallback callback, bool quiet) {}
  virtual void RequestTaskDelete(const TaskKeys& tasks, ResultCallback callback) {}

  /// Called once, and only with a server. The callback is for every push, on any thread.
  virtual void RegisterTaskChange(ChangeCallback callback) {}
  /// Called once. The callback is for every login, on the worker, after those of the resources and the counters.
  virtual void OnLogin(LoginCallback callback) {}
  /// Called inside every outermost commit, with the live map: ask it for CommittedChanges.
  virtual void DataPersistentWriteTask(const TaskMap& data) {}
};

}  // namespace orvanta
