// What the watcher knows: its indexes, its subscriptions and the standing of each task. Its reactions to changes are in
// task_handle_auto_complete_changes.cpp.
#include "orvanta/task/handle/task_handle_auto_complete.h"

#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/handle/built_in_handles.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/utility/routine_utility.h"

namespace orvanta {

DESCRIBE(TaskHandleAutoComplete, "Orvanta.Task.Handle");

namespace {

std::mutex s_WatcherMutex;
/// The watcher that was initialised last.
[[clang::no_destroy]] Weak<TaskHandleAutoComplete> s_Watcher;

// Hands out a strong reference, so the watcher outlives the caller's use of it. The lock is
// released on return, so IsComplete does not hold it while IsCompleteHere takes m_Mutex.
Ref<TaskHandleAutoComplete> CurrentWatcher() {
  std::lock_guard lock(s_WatcherMutex);
  return s_Watcher.Lock();
}

bool CountsPerDynamicId(Tid counterTid) {
  const auto counters = TaskCounterManager::ExternalAction();
  return counters && counters->IsDynamicCounter(counterTid);
}

}  // namespace

TaskHandleAutoComplete::TaskHandleAutoComplete()
    : TaskHandleAutoComplete(Events::Of<TaskHandleAutoComplete>(), /*requestsComplete=*/true) {}

// With `requestsComplete` false, Initialize still builds the whole watch but asks for no
// completion of the tasks it finds due.
TaskHandleAutoComplete::TaskHandleAutoComplete(const Events& events, bool requestsComplete)
    : m_Events(events), m_RequestsComplete(requestsComplete) {}

bool TaskHandleAutoComplete::IsComplete(Tid taskTid, Uid taskUid) {
  const Ref<Self> watcher = CurrentWatcher();
  return watcher && watcher->IsCompleteHere(taskTid, taskUid);
}

bool TaskHandleAutoComplete::IsCompleteHere(Tid taskTid, Uid taskUid) const {
  std::lock_guard lock(m_Mutex);
  // After Shutdown nothing is known, so every task counts as not complete, even a condition task
  // that is still in the set.
  if (!m_Watch) return false;

  const auto tasks = TaskManager::Instance();
  if (!tasks) return false;
  // Complete as a standing means ready for the next step, not the state of that name: a task still
  // in Start can have it.
  if (taskUid != 0) return Stands(tasks->GetTask(taskTid, taskUid), Standing::Complete);
  if (TaskManager::Catalogue()->IsConditionTask(taskTid)) return m_CompleteConditionTaskSet.contains(taskTid);
  return Stands(tasks->GetTask(taskTid), Standing::Complete);
}

void TaskHandleAutoComplete::Publish() {
  std::lock_guard watcherLock(s_WatcherMutex);
  s_Watcher = this;
}

void TaskHandleAutoComplete::AsyncComplete(Ptr<Task> task) {
  const auto tasks = TaskManager::Instance();
  if (!tasks) return;
  // Holds the task strongly, as the answer and the retry come later. By then it may have moved on
  // or lost its standing, so both ask this again before they act.
  const auto isStillDue = [this, task = Ref<Task>(task)] {
    std::lock_guard lock(m_Mutex);
    return task->GetState() == TaskState::Start && Stands(task, Standing::Complete);
  };
  const auto retry = [this, isStillDue, task = Ref<Task>(task)] {
    if (isStillDue()) AsyncComplete(task);
  };
  const ResultCallback onResult(this, [=, this](bool accepted) {
    if (accepted || !isStillDue()) return;
    // A refusal can pass, for instance when a limit task is not over yet, so the request is
    // repeated after kRetryFrames for as long as the task is due.
    RoutineUtility::EndOfFrameRun(this, retry, "TaskHandleAutoComplete.AsyncComplete", kRetryFrames);
  });
  tasks->AsyncComplete(onResult, task->Tid());
}

// Starting and ending the watch

void TaskHandleAutoComplete::Initialize() {
  std::unique_lock lock(m_Mutex);
  const RoleKey role = TaskManager::Catalogue()->GetRole();
  // For the same role the set outlives a new login: WatchConditions only adds to it, so a
  // condition once reached stays so. Another role must not inherit it.
  if (std::exchange(m_Role, role) != role) m_CompleteConditionTaskSet.clear();

  m_Watch = Watch();
  // Has to run before WatchTasks, which judges each task by the input indexed here. A task without
  // an entry counts as needing no input and would look ready too early.
  IndexCatalogue();
  WatchInventory();
  WatchCounters();
  const Tasks due = WatchTasks();
  WatchConditions();
  // Released before the requests go out, because the callbacks of AsyncComplete take m_Mutex
  // themselves. The watcher is published once its watch is complete.
  lock.unlock();

  Publish();
  if (m_RequestsComplete) {
    for (const Ref<Task>& task : due) AsyncComplete(task);
  }
}

void TaskHandleAutoComplete::Shutdown() {
  std::lock_guard lock(m_Mutex);
  // Drops the indexes together with the subscriptions held in them. The set of reached conditions
  // stays for the next Initialize, which decides by role whether to keep it.
  m_Watch.reset();
}

void TaskHandleAutoComplete::IndexCatalogue() {
  const auto catalogue = TaskManager::Catalogue();
  for (const Tid taskTid : catalogue->AllTaskIds()) {
    for (const auto& [counterTid, target] : catalogue->GetTaskCounters(taskTid)) {
      // A counter with one value for all is indexed by tid. One with a value per dynamic id
      // depends on the instance, so WatchTask indexes it there.
      if (!CountsPerDynamicId(counterTid)) m_Watch->counterTaskMap[counterTid].Add(taskTid);
    }
    if (const Tid input = catalogue->GetTaskInput(taskTid)) IndexInput(taskTid, input);
  }
}

void TaskHandleAutoComplete::IndexInput(Tid taskTid, Tid packageTid) {
  const auto rules = ResourceManager::ExternalAction();
  CountMap& input = m_Watch->taskResourcesMap[taskTid];
  input = ResourceManager::Instance()->ParsePackageResourceCount(packageTid);
  for (const auto& [resourceTid, count] : input) {
    const Tid containerTid = rules->GetResourceContainer(resourceTid);
    // A change of currency is reported with its container's tid alone, so currency is indexed by
    // container and everything else by resource.
    if (rules->IsCurrencyContainer(containerTid)) {
      m_Watch->currencyTaskMap[containerTid].Add(taskTid);
    } else {
      m_Watch->resourceTaskMap[resourceTid].Add(taskTid);
    }
  }
}

void TaskHandleAutoComplete::WatchInventory() {
  const Ref<ResourceContainerMap>& containers = ResourceManager::Instance()->GetAllResourceContainers();
  // Subscriptions are filed under the object they watch, so watching it again replaces the earlier
  // ones instead of doubling them. The map itself is watched for containers that come later.
  m_Watch->subscriptions[containers] = {containers->OnGenericItemAdd.Subscribe(this, &Self::OnContainerAdd),
                                        containers->OnGenericItemDeleted.Subscribe(this, &Self::OnContainerDeleted)};
  for (const auto& [containerTid, container] : containers) {
    WatchContainer(containerTid, container);
    for (const Ref<Resource>& resource : container->Resources()) WatchResource(containerTid, resource);
  }

  const Ref<CurrencyContainerMap>& currencies = ResourceManager::Instance()->GetAllCurrencyContainers();
  m_Watch->subscriptions[currencies] = {
      currencies->OnGenericItemAdd.Subscribe(this, &Self::OnCurrencyContainerAdd),
      currencies->OnGenericItemDeleted.Subscribe(this, &Self::OnCurrencyContainerDeleted)};
  for (const auto& [containerTid, container] : currencies) WatchCurrency(containerTid, container);
}

void TaskHandleAutoComplete::WatchCounters() {
  const auto action = TaskCounterManager::ExternalAction();
  if (!action) return;
  for (const Tid counterTid : action->GetCounters()) {
    // A dynamic counter is a map of values that come and go, so the map is watched as well as each
    // value in it.
    if (action->IsDynamicCounter(counterTid)) {
      WatchDynamicCounter(counterTid, TaskCounterManager::Instance()->GetCounters(counterTid));
    } else {
      const Ref<Int64> counter = TaskCounterManager::Instance()->GetCounter(counterTid);
      m_Watch->subscriptions[counter] = {
          counter->OnValueChanged.Subscribe(this, [=, this] { OnCounterChanged(counterTid); })};
    }
  }
}

TaskHandleAutoComplete::Tasks TaskHandleAutoComplete::WatchTasks() {
  const Ref<TaskMap>& taskMap = TaskManager::Instance()->GetTaskMap();
  m_Watch->subscriptions[taskMap] = {taskMap->OnGenericItemAdd.Subscribe(this, &Self::OnTasksAdd),
                                     taskMap->OnGenericItemDeleted.Subscribe(this, &Self::OnTasksDeleted)};
  Tasks due;
  for (const auto& [taskTid, taskList] : taskMap) {
    WatchList(taskList);
    const bool isCondition = TaskManager::Catalogue()->IsConditionTask(taskTid);
    for (const Ref<Task>& task : taskList) {
      // WatchTask has to stand first: behind a condition that is false it would be skipped and the
      // task left unwatched. The due tasks are returned, not requested, since Initialize still
      // holds m_Mutex.
      if (WatchTask(task) && !isCondition && task->GetState() == TaskState::Start) due.push_back(task);
    }
  }
  return due;
}

void TaskHandleAutoComplete::WatchConditions() {
  const auto catalogue = TaskManager::Catalogue();
  for (const Tid taskTid : catalogue->AllTaskIds()) {
    if (!catalogue->IsConditionTask(taskTid)) continue;
    // A condition task has no instance of its own. This one stands in for it, so that Concerned
    // can find the condition by its tid like any other task. It has no start values, so counting
    // begins at 0.
    const Ref<Task> standIn = Task::New(taskTid, TaskState::Start);
    const bool reached = CheckTaskCounterReached(*standIn);
    Track(standIn, reached ? Standing::Complete : Standing::Incomplete);
    if (reached) m_CompleteConditionTaskSet.insert(taskTid);
  }
}

// Subscribing

void TaskHandleAutoComplete::WatchContainer(Tid containerTid, Ptr<ResourceContainer> container) {
  const auto onAdd = [=, this](Ptr<Object>, int32_t, Ptr<Resource> resource) {
    OnContainerResourceAdd(containerTid, resource);
  };
  const auto onDelete = [=, this](Ptr<Object>, int32_t, Ptr<Resource> resource) {
    OnContainerResourceDelete(containerTid, resource);
  };
  m_Watch->subscriptions[container] = {container->Resources()->OnGenericItemAdd.Subscribe(this, onAdd),
                                       container->Resources()->OnGenericItemDeleted.Subscribe(this, onDelete)};
}

void TaskHandleAutoComplete::WatchResource(Tid containerTid, Ptr<Resource> resource) {
  // Weak, or the stack would hold itself through its count's handler.
  const auto onChange = [this, containerTid, stack = Weak<Resource>(resource)](Ptr<Object>, int64_t oldValue,
                                                                               int64_t value) {
    if (const Ref<Resource> changed = stack.Lock()) OnContainerResourceChanged(containerTid, changed, oldValue, value);
  };
  m_Watch->subscriptions[resource] = {resource->Members().Count->OnValueChanged.Subscribe(this, onChange)};
}

void TaskHandleAutoComplete::WatchCurrency(Tid containerTid, Ptr<ResourceCurrencyContainer> container) {
  const auto onChange = [=, this](Ptr<Object>, int64_t oldValue, int64_t value) {
    OnContainerCurrencyChanged(containerTid, oldValue, value);
  };
  m_Watch->subscriptions[container] = {container->Members().Value->OnValueChanged.Subscribe(this, onChange)};
}

void TaskHandleAutoComplete::WatchDynamicCounter(Tid counterTid, Ptr<CounterMap> values) {
  const auto onAdd = [=, this](Ptr<Object>, int64_t dynamicId, Ptr<Int64> counter) {
    OnCounterAdd(counterTid, dynamicId, counter);
  };
  const auto onDelete = [this](Ptr<Object>, int64_t, Ptr<Int64> counter) { OnCounterDelete(counter); };
  m_Watch->subscriptions[values] = {values->OnGenericItemAdd.Subscribe(this, onAdd),
                                    values->OnGenericItemDeleted.Subscribe(this, onDelete)};
  for (const auto& [dynamicId, counter] : values) WatchDynamicValue(counterTid, dynamicId, counter);
}

void TaskHandleAutoComplete::WatchDynamicValue(Tid counterTid, int64_t dynamicId, Ptr<Int64> counter) {
  const auto onChange = [=, this] { OnDynamicCounterChanged(counterTid, dynamicId); };
  m_Watch->subscriptions[counter] = {counter->OnValueChanged.Subscribe(this, onChange)};
}

void TaskHandleAutoComplete::WatchList(Ptr<List<Task>> taskList) {
  m_Watch->subscriptions[taskList] = {taskList->OnGenericItemAdd.Subscribe(this, &Self::OnTaskAdd),
                                      taskList->OnGenericItemDeleted.Subscribe(this, &Self::OnTaskDeleted)};
}

bool TaskHandleAutoComplete::WatchTask(Ptr<Task> task) {
  const TaskState state = task->GetState();
  const bool ended = state == TaskState::Over || state == TaskState::Failure;
  const bool ready = IsReady(*task, state);
  // Comes before the fields below are filled, because Track assigns a fresh record and would wipe
  // them. An ended task is Undecided, so a search for complete or incomplete ones passes it by.
  Watched& watched = Track(task, ended ? Standing::Undecided : ready ? Standing::Complete : Standing::Incomplete);

  watched.state = state;
  watched.eventVersion = task->Members().State->EventVersion();
  // Held weakly, as the handler hangs on the task's own state and would otherwise keep the task
  // alive.
  watched.onStateChanged = task->Members().State->OnValueChanged.Subscribe(
      this, [this, weak = Weak<Task>(task)](Ptr<Object>, TaskState oldValue, TaskState value) {
        if (const Ref<Task> changed = weak.Lock()) OnTaskStateChanged(changed, oldValue, value);
      });

  const auto catalogue = TaskManager::Catalogue();
  for (const auto& [counterTid, target] : catalogue->GetTaskCounters(task->Tid())) {
    if (!CountsPerDynamicId(counterTid)) continue;
    // The key is kept in the record so that Untrack removes the task from the index under exactly
    // the key it was added with.
    watched.dynamicCounters.emplace_back(counterTid, task->DynamicId());
    m_Watch->counterDynamicTaskMap[watched.dynamicCounters.back()].Add(task);
  }
  return ready;
}

TaskHandleAutoComplete::Watched& TaskHandleAutoComplete::Track(Ptr<Task> task, Standing standing) {
  m_Watch->tasksByTid[task->Tid()].Add(task);
  // Each call gives a higher number, so a task that is tracked again moves to the end of the order
  // that Concerned returns.
  return m_Watch->tasks[task] = {.taskTid = task->Tid(), .standing = standing, .since = ++m_Watch->moves};
}

bool TaskHandleAutoComplete::Untrack(Ptr<Task> task) {
  const auto watched = m_Watch->tasks.find(task);
  if (watched == m_Watch->tasks.end()) return false;
  // The index entries go first, since they are found through the record that is erased last.
  // Erasing it also drops the state subscription.
  for (const DynamicKey& key : watched->second.dynamicCounters) m_Watch->counterDynamicTaskMap[key].Remove(task);
  m_Watch->tasksByTid[watched->second.taskTid].Remove(task);
  m_Watch->tasks.erase(watched);
  return true;
}

// Judging

bool TaskHandleAutoComplete::IsReady(const Task& task, TaskState state) const {
  switch (state) {
    case TaskState::Start:
      // Input counts already in Start: a task whose counters are reached but whose input is short
      // is not ready, and no completion is requested for it.
      return CheckTaskCounterReached(task) && CheckTaskInputEnough(task.Tid());
    case TaskState::Complete:
      return CheckTaskInputEnough(task.Tid());
    default:
      // CompleteInput has nothing left to wait for; Over and Failure have no next step and are not
      // ready.
      return state == TaskState::CompleteInput;
  }
}

bool TaskHandleAutoComplete::CheckTaskCounterReached(const Task& task) const {
  return TaskHandleCheckComplete::CheckReached(task.Tid(), &task);
}

bool TaskHandleAutoComplete::CheckTaskInputEnough(Tid taskTid) const {
  const auto input = m_Watch->taskResourcesMap.find(taskTid);
  // Each resource has to be there in full: 3 needed and 2 held is not enough, whatever the others
  // show. Needs m_Watch to be set, unlike Stands and Concerned, which test it.
  return input == m_Watch->taskResourcesMap.end() || std::ranges::all_of(input->second, [](const auto& need) {
           return ResourceManager::Instance()->GetResourceCountByTid(need.first) >= need.second;
         });
}

bool TaskHandleAutoComplete::Stands(Ptr<Task> task, Standing standing) const {
  if (!m_Watch) return false;
  const auto watched = m_Watch->tasks.find(task);
  // A task that is not tracked has no standing at all, so the answer is false even for Undecided.
  return watched != m_Watch->tasks.end() && watched->second.standing == standing;
}

// `index` selects which map of the watch to search, so one search serves all of that type. The
// result holds strong references and stays usable when the watch changes.
TaskHandleAutoComplete::Tasks TaskHandleAutoComplete::Concerned(TaskIndex Watch::* index, Tid key,
                                                                Standing standing) const {
  if (!m_Watch) return {};
  const auto taskTids = (*m_Watch.*index).find(key);
  if (taskTids == (*m_Watch.*index).end()) return {};

  Tasks concerned;
  for (const Tid taskTid : taskTids->second) {
    const auto instances = m_Watch->tasksByTid.find(taskTid);
    if (instances == m_Watch->tasksByTid.end()) continue;
    std::ranges::copy_if(instances->second, std::back_inserter(concerned),
                         [&](const Ref<Task>& task) { return Stands(task, standing); });
  }
  // The instances come grouped by tid; sorting puts them in the order they were tracked, so
  // numbers 9, 4, 6 become 4, 6, 9. The lookup cannot fail, as Stands has found each task in the
  // same map.
  std::ranges::sort(concerned, {}, [&](const Ref<Task>& task) { return m_Watch->tasks.at(task).since; });
  return concerned;
}

}  // namespace orvanta
