#pragma once

#include <typeindex>

#include "orvanta/task/handle/task_handle.h"
#include "orvanta/transaction/transaction_manager.h"

namespace orvanta {

/// The player's tasks. See docs/framework/tasks.md.
///
///     if (tasks->IsOver(row->unlock_task)) ...
///     tasks->AsyncOver({this, &Self::OnRewarded}, taskTid);
class TaskManager : public SingletonOf<TaskManager>, public ITransaction {
  REFLECTED(TaskManager);

  using State = TaskState;
  using States = std::initializer_list<State>;

 public:
  /// What a run of the chain does.
  enum class HandleType { Login, Delete, StateChange };

  /// May be absent. Install it before the singletons are initialised.
  static std::shared_ptr<ITaskExternalAction> ExternalAction();
  static void SetExternalAction(std::shared_ptr<ITaskExternalAction> action);
  /// The external action, or else one that knows no task and sends nothing.
  static std::shared_ptr<ITaskExternalAction> Catalogue();

  int32_t Priority() const override;

  // Lookups, for any thread. What does not exist gives none.
  const Ref<TaskMap>& GetTaskMap() const { return m_TaskMap; }
  Ref<List<Task>> GetTaskList(Tid taskTid) const { return m_TaskMap->GetItem(taskTid); }
  /// The first instance.
  Ref<Task> GetTask(Tid taskTid) const;
  /// Uid 0 is the instance without a uid.
  Ref<Task> GetTask(Tid taskTid, Uid taskUid) const;
  bool CanStart(Tid taskTid) const;

  // Questions, for any thread. Each takes a tid, a tid and a uid, or a span of tids that must all pass.
  // Asking whether a running task is in Start or Complete also tries to complete it: by way of the worker when the
  // main thread asks, and else at once, in which case a success answers true.
  bool IsRunning(const auto&... task) { return CheckState({State::Start}, task...); }
  bool IsComplete(const auto&... task) { return CheckState({State::Complete, State::CompleteInput}, task...); }
  bool IsCompleteNoInput(const auto&... task) { return CheckState({State::Complete}, task...); }
  bool IsCompleteInput(const auto&... task) { return CheckState({State::CompleteInput}, task...); }
  bool IsOver(const auto&... task) { return CheckState({State::Over}, task...); }
  bool IsFailure(const auto&... task) { return CheckState({State::Failure}, task...); }
  bool IsRunningOrComplete(const auto&... task) {
    return CheckState({State::Start, State::Complete, State::CompleteInput}, task...);
  }
  bool IsRunningOrCompleteNoInput(const auto&... task) { return CheckState({State::Start, State::Complete}, task...); }
  bool IsCompleteOrOver(const auto&... task) {
    return CheckState({State::Complete, State::CompleteInput, State::Over}, task...);
  }
  bool IsCompleteInputOrOver(const auto&... task) { return CheckState({State::CompleteInput, State::Over}, task...); }
  bool IsCompleteOrOverNoInput(const auto&... task) { return CheckState({State::Complete, State::Over}, task...); }

  // Changes, for the worker; where no transaction can start they are logged and answer false. All but Start take a tid,
  // a tid and a uid, a span of tids or TaskKeys; the tasks change together or not at all. With a server, true means
  // that the trial passed and the request is out.
  bool Start(Tid taskTid, Ptr<TaskExtraMap> extraMap = nullptr) {
    return DoInternal({State::Start, KeysOf(taskTid), extraMap});
  }
  bool Complete(const auto&... tasks) { return DoInternal({State::Complete, KeysOf(tasks...)}); }
  bool CompleteInput(const auto&... tasks) { return DoInternal({State::CompleteInput, KeysOf(tasks...)}); }
  bool Over(const auto&... tasks) { return DoInternal({State::Over, KeysOf(tasks...)}); }
  bool GiveUp(const auto&... tasks) { return DoInternal({State::Failure, KeysOf(tasks...)}); }
  bool Delete(const auto&... tasks) { return DoInternal({std::nullopt, KeysOf(tasks...)}); }

  // The same from any thread, by way of the worker. The callback runs on the main thread, with the server's verdict if
  // it came to a request.
  void AsyncStart(ResultCallback callback, Tid taskTid, Ptr<TaskExtraMap> extraMap = nullptr) {
    AsyncDoInternal(callback, {State::Start, KeysOf(taskTid), extraMap});
  }
  void AsyncComplete(ResultCallback callback, const auto&... tasks) {
    AsyncDoInternal(callback, {State::Complete, KeysOf(tasks...)});
  }
  void AsyncCompleteInput(ResultCallback callback, const auto&... tasks) {
    AsyncDoInternal(callback, {State::CompleteInput, KeysOf(tasks...)});
  }
  void AsyncOver(ResultCallback callback, const auto&... tasks) {
    AsyncDoInternal(callback, {State::Over, KeysOf(tasks...)});
  }
  void AsyncGiveUp(ResultCallback callback, const auto&... tasks) {
    AsyncDoInternal(callback, {State::Failure, KeysOf(tasks...)});
  }
  void AsyncDelete(ResultCallback callback, const auto&... tasks) {
    AsyncDoInternal(callback, {std::nullopt, KeysOf(tasks...)});
  }

  // The chain. T means exactly that class.

  /// Creates and initialises the handle, unless it is there.
  template <std::derived_from<TaskHandle> T>
  Ref<T> AddTaskHandle() {
    if (!FindHandle(typeid(T))) AddHandle(Make<T>());
    return Cast<T>(FindHandle(typeid(T)));
  }
  /// Shuts the handle down; none if it was not there.
  template <std::derived_from<TaskHandle> T>
  Ref<T> RemoveTaskHandle() {
    return Cast<T>(RemoveHandle(typeid(T)));
  }
  /// Remembered once it is known, so it outlasts the handle. The lowest number for a handle that is not there.
  template <std::derived_from<TaskHandle> T>
  int32_t GetTaskHandlePriority() {
    return HandlePriority(typeid(T));
  }

 protected:
  void Initialize() override;
  void Shutdown() override;

 private:
  using Handles = std::vector<Ref<TaskHandle>>;

  /// What a caller asks for.
  struct Order {
    std::optional<State> state;  ///< Nothing for a deletion.
    TaskKeys tasks;
    Ref<TaskExtraMap> extraMap;
  };

  static TaskKeys KeysOf(Tid taskTid, Uid taskUid = 0) { return {{taskTid, taskUid}}; }
  static TaskKeys KeysOf(TaskTids taskTides);
  static TaskKeys KeysOf(const TaskKeys& tasks) { return tasks; }

  bool CheckState(States states, Tid taskTid, Uid taskUid = 0);
  bool CheckState(States states, TaskTids taskTides);
  bool TryToComplete(Tid taskTid);

  bool DoInternal(const Order& order, ResultCallback requestCallback = {});
  void AsyncDoInternal(ResultCallback callback, Order order);
  bool DoLocal(const Order& order);
  static void Request(ITaskExternalAction& action, const Order& order, ResultCallback callback);

  // The runs of the chain, in task_chain.cpp. They work in the caller's layer, which must be rolled back after false.
  bool ChangeState(TaskKey key, State target, Ptr<TaskExtraMap> extraMap = nullptr);
  bool ClimbTo(const Task& task, TaskKey key, State target, Ptr<TaskExtraMap> extraMap);
  bool ContinueAutomatically(const Task& task, TaskKey key, State reached, Ptr<TaskExtraMap> extraMap);
  bool DeleteTask(TaskKey key);
  bool Review(TaskKey key);
  bool DoHandle(HandleType handleType, TaskChange& change, State target = {});
  bool FollowUp(const TaskChange& change);
  void AddInstance(Ptr<Task> task);
  void RemoveInstance(TaskKey key);

  std::shared_ptr<const Handles> Chain() const;
  void SetChain(Handles handles);
  void SortChain();
  Ref<TaskHandle> FindHandle(std::type_index type) const;
  void AddHandle(Ref<TaskHandle> handle);
  Ref<TaskHandle> RemoveHandle(std::type_index type);
  int32_t HandlePriority(std::type_index type);

  void OnLogin(Ptr<TaskMap> taskMap);
  void ReviewAll();
  void ShutDownHandles();
  void OnTaskChange(const TaskReceiveMessage& message);
  void ApplyPush(const TaskReceiveMessage& message);

  void Start() override {}
  void Commit() override { DataPersistent(); }
  void DataPersistent();

  const Ref<TaskMap> m_TaskMap = TaskMap::New();

  /// Guards the next two. No handle is called under it.
  mutable std::mutex m_ChainMutex;
  /// Replaced as a whole, so that a run keeps the chain that it began with.
  std::shared_ptr<const Handles> m_TaskHandles = std::make_shared<Handles>();
  std::unordered_map<std::type_index, int32_t> m_TaskHandlePriority;

  std::atomic<bool> m_HandlerInitialized = false;
  /// The next instance's uid. No rollback and no login lowers it. Worker thread.
  Uid m_MaxUid = 1;
};

}  // namespace orvanta
