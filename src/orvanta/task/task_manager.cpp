/*
 * Carries orders, logins and server pushes to the task map. An order runs its tasks through the
 * chain of handles in one transaction, which is committed where there is no server and otherwise
 * broken off and followed by a request. A push is written into the map without asking the handles.
 * A login shuts the handles down, refills the map and initialises them again. Questions about a
 * state read the map and may themselves set off a completion.
 */
#include "orvanta/task/task_manager.h"

#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/handle/built_in_handles.h"
#include "orvanta/thread/thread_manager.h"

namespace orvanta {

DESCRIBE(TaskManager, "Orvanta.Task");

namespace {

[[clang::no_destroy]] std::atomic<std::shared_ptr<ITaskExternalAction>> s_TaskAction;

/// The last position with that uid, or -1.
int IndexOfInstance(Ptr<const List<Task>> instances, Uid taskUid) {
  for (int index = instances ? instances->Count() - 1 : -1; index >= 0; --index) {
    const Ref<Task> task = instances->GetItem(index);
    if (task && task->Uid() == taskUid) return index;
  }
  return -1;
}

}  // namespace

std::shared_ptr<ITaskExternalAction> TaskManager::ExternalAction() { return s_TaskAction; }

void TaskManager::SetExternalAction(std::shared_ptr<ITaskExternalAction> action) { s_TaskAction = std::move(action); }

std::shared_ptr<ITaskExternalAction> TaskManager::Catalogue() {
  if (auto action = ExternalAction()) return action;
  [[clang::no_destroy]] static const auto empty = std::make_shared<ITaskExternalAction>();
  return empty;
}

int32_t TaskManager::Priority() const { return TaskCounterManager::Instance()->Priority() + 100; }

void TaskManager::Initialize() {
  TaskHandleCustom::InitializeHandler();
  TransactionManager::Instance()->Register(this, m_TaskMap);

  Handles handles;
  for (const TypeInfo* type : TypeRegistry::SubclassesOf(TypeOf<TaskHandle>())) {
    // A concrete handle class joins the chain by being in the registry. The handles created here
    // are not initialised until the first login.
    if (!type->IsAbstract()) handles.push_back(Cast<TaskHandle>(type->Create()));
  }
  SetChain(std::move(handles));
  SortChain();

  const auto action = Catalogue();
  if (action->HasServer()) action->RegisterTaskChange({this, &Self::OnTaskChange});
  action->OnLogin({this, &Self::OnLogin});
}

void TaskManager::Shutdown() {
  m_HandlerInitialized = false;
  // The handles go down while the map still has its tasks, and the chain is emptied last because
  // this call walks it.
  ShutDownHandles();
  m_TaskMap->Clear();
  SetChain({});
}

void TaskManager::DataPersistent() {
  // A layer above 1 can still be undone by the one around it, so its changes are not written yet.
  if (TransactionManager::Instance()->Layer() <= 1) Catalogue()->DataPersistentWriteTask(*m_TaskMap);
}

// Instances

Ref<Task> TaskManager::GetTask(Tid taskTid) const {
  const Ref<List<Task>> instances = GetTaskList(taskTid);
  return instances ? instances->GetItem(0) : nullptr;
}

Ref<Task> TaskManager::GetTask(Tid taskTid, Uid taskUid) const {
  const Ref<List<Task>> instances = GetTaskList(taskTid);
  if (!instances) return nullptr;
  // A snapshot, since the worker may move the positions meanwhile.
  for (const auto items = instances->Items(); const CollectionItem& item : *items | std::views::reverse) {
    const auto task = Ref<Task>::FromUntyped(item.element);
    // The last match wins, as in IndexOfInstance, so both settle on the same instance if a uid
    // occurs twice.
    if (task && task->Uid() == taskUid) return task;
  }
  return nullptr;
}

void TaskManager::AddInstance(Ptr<Task> task) {
  if (!m_TaskMap->ContainsKey(task->Tid())) m_TaskMap->SetItem(task->Tid(), List<Task>::New());
  GetTaskList(task->Tid())->AddItem(task);
}

void TaskManager::RemoveInstance(TaskKey key) {
  if (const Ref<List<Task>> instances = GetTaskList(key.tid)) instances->DelItem(IndexOfInstance(instances, key.uid));
}

// Questions

bool TaskManager::CanStart(Tid taskTid) const {
  const Ref<Task> task = GetTask(taskTid);
  return std::ranges::all_of(*Chain(), [&](const Ref<TaskHandle>& handle) { return handle->CanStart(taskTid, task); });
}

bool TaskManager::CheckState(States states, TaskTids taskTides) {
  return std::ranges::all_of(taskTides, [&](Tid taskTid) { return CheckState(states, taskTid); });
}

bool TaskManager::CheckState(States states, Tid taskTid, Uid taskUid) {
  if (Catalogue()->IsConditionTask(taskTid)) {
    const bool reached = TaskHandleCheckComplete::CheckReached(taskTid, nullptr);
    // Once the counters are reached, Complete, CompleteInput and Over each match; before that only
    // Start does. Failure never matches.
    return std::ranges::any_of(states, [&](State state) {
      return reached ? state != State::Start && state != State::Failure : state == State::Start;
    });
  }

  const Ref<Task> task = GetTask(taskTid, taskUid);
  return task && std::ranges::any_of(states, [&](State state) {
           const bool worthTrying =
               (state == State::Start || state == State::Complete) && task->GetState() == State::Start;
           // The state is read after the attempt, so a failed or merely queued one falls back on
           // the state as it stands. Off the main thread, IsRunning can thus answer true for a
           // task that this very question has completed.
           return (worthTrying && TryToComplete(taskTid)) || task->GetState() == state;
         });
}

bool TaskManager::TryToComplete(Tid taskTid) {
  const auto threads = ThreadManager::Instance();
  if (!threads || !threads->IsMainThread()) return Complete(taskTid);
  // An asynchronous Complete that nobody waits for. A derivation asks about every running task in a row, so the main
  // thread hands them over together.
  threads->DoGathered(this, [this, taskTid] { Complete(taskTid); }, "TaskManager.AsyncDoInternal");
  return false;
}

// Changes

TaskKeys TaskManager::KeysOf(TaskTids taskTides) {
  TaskKeys keys;
  for (const Tid taskTid : taskTides) keys.push_back({taskTid});
  return keys;
}

bool TaskManager::DoInternal(const Order& order, ResultCallback requestCallback) {
  if (order.tasks.empty()) return true;
  TransactionScope transaction;
  // Leaving here without a commit undoes what the earlier tasks of the order had changed.
  if (!transaction.IsOpen() || !DoLocal(order)) return false;

  const auto action = Catalogue();
  if (action->HasServer()) {
    // The trial ends before anything is sent, so the request does not go out with trial changes
    // still in an open layer.
    transaction.Break();
    Request(*action, order, requestCallback);
  } else {
    transaction.Commit(/*requireSync=*/false);
  }
  return true;
}

bool TaskManager::DoLocal(const Order& order) {
  return std::ranges::all_of(order.tasks, [&](TaskKey key) {
    return order.state ? ChangeState(key, *order.state, order.extraMap) : DeleteTask(key);
  });
}

void TaskManager::Request(ITaskExternalAction& action, const Order& order, ResultCallback callback) {
  if (!order.state) return action.RequestTaskDelete(order.tasks, callback);
  constexpr bool kQuiet = false;
  switch (*order.state) {
    case State::Start:
      return action.RequestTaskStart(order.tasks, callback, kQuiet);
    case State::Complete:
      return action.RequestTaskComplete(order.tasks, callback, kQuiet);
    case State::CompleteInput:
      return action.RequestTaskCompleteInput(order.tasks, callback, kQuiet);
    case State::Over:
      return action.RequestTaskOver(order.tasks, callback, kQuiet);
    case State::Failure:
      return action.RequestTaskGiveUp(order.tasks, callback, kQuiet);
  }
}

void TaskManager::AsyncDoInternal(ResultCallback callback, Order order) {
  const auto threads = ThreadManager::Instance();
  // Without threads the work is done on the spot, and the callback gets the answer of DoInternal
  // rather than a server's verdict.
  if (!threads) return callback(DoInternal(order));

  const ProfilerTag tag = order.state ? ProfilerTag("TaskManager.AsyncDoInternal") : "TaskManager.AsyncDeleteInternal";
  // Nothing is sent for no tasks, so no verdict would come: the step's own answer is the caller's.
  const bool serverAnswers = Catalogue()->HasServer() && !order.tasks.empty();
  threads->DoEmergency(
      this, [this, callback, order = std::move(order)] { return DoInternal(order, callback); },
      [=](bool accepted) {
        // The callback is either called here or left to the request, not both. A refused trial
        // sends no request, so its false must be reported here; an accepted one with a server is
        // answered by the verdict.
        if (!accepted || !serverAnswers) callback(accepted);
      },
      tag);
}

// Logins and pushes

void TaskManager::OnLogin(Ptr<TaskMap> taskMap) {
  // The handles count as up until the new data has brought them up again: a shutdown that throws leaves them so, and
  // the next login takes them all down once more.
  if (m_HandlerInitialized) ShutDownHandles();
  // The map is refilled rather than replaced, because this one object is registered for
  // transactions and handed out by GetTaskMap().
  m_TaskMap->Assign(taskMap);
  if (taskMap) taskMap->Recycle();

  // Before the review, which may already start tasks.
  for (const auto& [taskTid, instances] : m_TaskMap) {
    // If the highest uid in the data is 7, the next instance gets at least 8.
    for (const Ref<Task>& task : instances) m_MaxUid = std::max(m_MaxUid, task->Uid() + 1);
  }

  const bool hasServer = Catalogue()->HasServer();
  if (!hasServer) ReviewAll();

  // Set before the loop, so that if a handle throws midway, the next login still shuts down those
  // that were already up.
  m_HandlerInitialized = true;
  TransactionScope transaction;
  for (const auto chain = Chain(); const Ref<TaskHandle>& handle : *chain) handle->Initialize();
  // With a server the scope closes uncommitted, so what the handles change in this layer does not
  // stand.
  if (!hasServer) transaction.Commit(/*requireSync=*/false);
}

void TaskManager::ReviewAll() {
  for (const auto& [taskTid, instances] : m_TaskMap) {
    // Backwards, because a review may delete the instance at `index`: that shifts only positions
    // already visited. An instance that is restarted meanwhile goes to the end and is not reviewed
    // again.
    for (int index = instances->Count() - 1; index >= 0; --index) {
      const Ref<Task> task = instances->GetItem(index);
      if (!task) continue;
      // One transaction for each instance, so a failed review does not undo the others.
      TransactionScope transaction;
      if (transaction.IsOpen() && Review({taskTid, task->Uid()})) transaction.Commit(/*requireSync=*/false);
    }
  }
}

void TaskManager::ShutDownHandles() {
  for (const auto chain = Chain(); const Ref<TaskHandle>& handle : *chain) handle->Shutdown();
}

void TaskManager::OnTaskChange(const TaskReceiveMessage& message) {
  // The message is captured by value, since the work may run after the caller's reference is gone.
  ThreadManager::DoEmergencyOrAtOnce(this, [this, message] { ApplyPush(message); }, "TaskManager.OnTaskChange");
}

void TaskManager::ApplyPush(const TaskReceiveMessage& message) {
  TransactionScope transaction;
  // Deletions go first: a uid that is in both lists is removed and then added anew, whereas the
  // other order would lose it.
  for (const auto& [taskTid, uids] : message.deletedList) {
    for (const Uid uid : uids) RemoveInstance({taskTid, uid});
  }
  for (const Ref<Task>& pushed : message.changedList) {
    const Ref<List<Task>> instances = GetTaskList(pushed->Tid());
    if (const int index = IndexOfInstance(instances, pushed->Uid()); index >= 0) {
      instances->SetItem(index, pushed);
      // Not to be used after this. In the other branch the list keeps the pushed object, so it
      // must not be recycled there.
      pushed->Recycle();
    } else {
      AddInstance(pushed);
    }
  }
  transaction.Commit(/*requireSync=*/false);
}

}  // namespace orvanta
