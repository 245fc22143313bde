#pragma once

#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/task_manager.h"
#include "support/orvanta/memory_resources.h"
#include "support/orvanta/runtime_fixture.h"

namespace orvanta {

/// Counters for running TaskCounterManager with no tables and no server. Each has a type of its own, with its tid.
class MemoryCounters : public ITaskCounterExternalAction {
 public:
  static constexpr Tid kFish = 501, kCrops = 502, kDepth = 503;
  /// A dynamic one.
  static constexpr Tid kPetted = 601;

  /// Before the singletons start.
  static std::shared_ptr<MemoryCounters> Install();
  /// Worker thread.
  void Login(const CountMap& values = {}) { login(CounterMap::New(values), nullptr); }

  std::vector<Tid> all = {kFish, kCrops, kDepth, kPetted};
  /// Types that select other counters than their own.
  OrderedMap<Tid, std::vector<Tid>> selections;
  bool hasServer = false;

  // The manager's side, for a test that plays the server.
  ChangeCallback pushAdd, pushReset;
  LoginCallback login;
  /// "add 501/0 3": the operation, type, dynamic id and value of each.
  std::vector<std::string> requests;
  /// The answers that the set-max requests wait for, in order.
  std::vector<ResultCallback> maxReplies;
  int writes = 0;

  bool HasServer() const override { return hasServer; }
  std::span<const Tid> GetCounters() const override { return all; }
  Tid GetCounterType(Tid counterId) const override { return counterId; }
  bool IsDynamic(Tid type) const override { return type == kPetted; }
  std::vector<Tid> GetCountersByType(Tid type, const ExtTypes&) const override {
    return selections.GetOr(type, {type});
  }
  void RequestClientEventAdd(const CounterEvent& event, ResultCallback) override { Note("add", event); }
  void RequestClientEventReset(const CounterEvent& event, ResultCallback) override { Note("reset", event); }
  void RequestClientEventSetMax(const CounterEvent& event, ResultCallback callback) override {
    Note("max", event);
    maxReplies.push_back(callback);
  }
  void RegisterTaskCounterAdd(ChangeCallback callback) override { pushAdd = callback; }
  void RegisterTaskCounterReset(ChangeCallback callback) override { pushReset = callback; }
  void OnLogin(LoginCallback callback) override { login = callback; }
  void DataPersistentWriteCounter(const CounterMap&) override { ++writes; }
  void DataPersistentWriteDynamicCounter(const DynamicCounterMap&) override {}

 private:
  void Note(std::string_view operation, const CounterEvent& event);
};

/// A catalogue for running TaskManager with no tables and no server. Change it only while the worker is idle.
class MemoryTasks : public ITaskExternalAction {
 public:
  struct Row {
    Tid type = 0;
    TaskCounters counters;
    Task::CounterType counterType = Task::CounterType::All;
    Tid input = 0, output = 0;
    std::vector<Tid> front, limits, next;
    Tid owner = 0, condition = 0;
    bool resetCounter = false, autoStart = false, autoComplete = false, lateLimits = false;
    bool isCondition = false, multiple = false;
  };
  struct Type {
    int64_t startTime = 0, endTime = 0, life = 0;
    std::vector<Tid> limits;
  };

  /// Before the singletons start.
  static std::shared_ptr<MemoryTasks> Install();
  /// Worker thread.
  void Login(const std::vector<Ref<Task>>& instances = {});

  OrderedMap<Tid, Row> rows;
  OrderedMap<Tid, Type> types;
  bool hasServer = false;
  RoleKey role;

  // The manager's side, for a test that plays the server.
  ChangeCallback push;
  LoginCallback login;
  /// "Over 7/0 8/2": the target, then each tid and uid.
  std::vector<std::string> requests;
  /// Answers the latest request.
  ResultCallback reply;
  int writes = 0;

  bool HasServer() const override { return hasServer; }
  RoleKey GetRole() const override { return role; }
  TaskTids AllTaskIds() const override { return m_AllTaskIds; }
  Tid GetTaskType(Tid tid) const override { return RowOf(tid).type; }
  TaskTids GetTaskFront(Tid tid) const override { return RowOf(tid).front; }
  TaskTids GetTaskNext(Tid tid) const override { return RowOf(tid).next; }
  Task::CounterType GetTaskCounterType(Tid tid) const override { return RowOf(tid).counterType; }
  const TaskCounters& GetTaskCounters(Tid tid) const override { return RowOf(tid).counters; }
  bool IsResetCounter(Tid tid) const override { return RowOf(tid).resetCounter; }
  bool IsAutoStart(Tid tid) const override { return RowOf(tid).autoStart; }
  Tid GetTaskAutoStartOwner(Tid tid) const override { return RowOf(tid).owner; }
  Tid GetTaskAutoStartCondition(Tid tid) const override { return RowOf(tid).condition; }
  bool IsAutoComplete(Tid tid) const override { return RowOf(tid).autoComplete; }
  bool IsAutoReceive(Tid) const override { return true; }
  bool IsIgnoreLimitToStart(Tid tid) const override { return RowOf(tid).lateLimits; }
  bool IsConditionTask(Tid tid) const override { return RowOf(tid).isCondition; }
  bool AllowMultiple(Tid tid) const override { return RowOf(tid).multiple; }
  TaskTids GetTaskLimits(Tid tid) const override { return RowOf(tid).limits; }
  Tid GetTaskInput(Tid tid) const override { return RowOf(tid).input; }
  Tid GetTaskOutput(Tid tid) const override { return RowOf(tid).output; }
  TaskTids GetTaskTypeLimits(Tid type) const override { return TypeOf(type).limits; }
  int64_t GetTaskTypeStartTime(Tid type) const override { return TypeOf(type).startTime; }
  int64_t GetTaskTypeEndTime(Tid type) const override { return TypeOf(type).endTime; }
  int64_t GetTaskTypeLife(Tid type) const override { return TypeOf(type).life; }
  void RequestTaskStart(const TaskKeys& keys, ResultCallback done, bool) override { Note("Start", keys, done); }
  void RequestTaskComplete(const TaskKeys& keys, ResultCallback done, bool) override { Note("Complete", keys, done); }
  void RequestTaskCompleteInput(const TaskKeys& keys, ResultCallback done, bool) override { Note("Input", keys, done); }
  void RequestTaskGiveUp(const TaskKeys& keys, ResultCallback done, bool) override { Note("GiveUp", keys, done); }
  void RequestTaskOver(const TaskKeys& keys, ResultCallback done, bool) override { Note("Over", keys, done); }
  void RequestTaskDelete(const TaskKeys& keys, ResultCallback done) override { Note("Delete", keys, done); }
  void RegisterTaskChange(ChangeCallback callback) override { push = callback; }
  void OnLogin(LoginCallback callback) override { login = callback; }
  void DataPersistentWriteTask(const TaskMap&) override { ++writes; }

 private:
  const Row& RowOf(Tid tid) const;
  const Type& TypeOf(Tid type) const;
  void Note(std::string target, const TaskKeys& keys, ResultCallback done);

  /// Those of `rows` at the latest login.
  std::vector<Tid> m_AllTaskIds;
};

/// An instance for a login or a push. Uid 0 is none.
Ref<Task> MakeTask(Tid tid, TaskState state = TaskState::Start, Uid uid = 0);
/// An instance of each tid, in order, started but for those in `over`, which are over.
std::vector<Ref<Task>> StartedTasks(std::initializer_list<Tid> tids, const std::vector<Tid>& over = {});
/// "7:Start 8/2:Over": TaskManager's instances, each with its uid if it has one.
std::string TasksText();

/// Inventory, counters and tasks over the catalogues above:
///
///     catalogue->rows[7] = {.counters = {{MemoryCounters::kFish, 3}}};
///     LogIn({MakeTask(7)});
///     Count(MemoryCounters::kFish, 3);
///     EXPECT_EQ(TasksText(), "7:Complete");
class TaskTest : public RuntimeTest {
 protected:
  /// Starts the managers and `singletons` the first time. Then logs in, and settles.
  void LogIn(const std::vector<Ref<Task>>& instances = {}, const CountMap& counterValues = {},
             const CountMap& holdings = {});
  /// Adds to a counter as a push would, and settles.
  void Count(Tid counterTid, int64_t amount, int64_t dynamicId = 0);

  const std::shared_ptr<MemoryResources> inventory = MemoryResources::Install();
  const std::shared_ptr<MemoryCounters> counters = MemoryCounters::Install();
  const std::shared_ptr<MemoryTasks> catalogue = MemoryTasks::Install();
  std::vector<const TypeInfo*> singletons;
  Ptr<TaskManager> tasks;
};

}  // namespace orvanta
