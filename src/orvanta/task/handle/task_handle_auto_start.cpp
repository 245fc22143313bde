/*
 * Goes through the catalogue once after login, starts what can start and files the rest under what
 * it waits for. Initialize subscribes to new task lists and completed tasks, then queues StartAll,
 * which files waiters through Wait and tries the others with StartTask. A refused start leads to
 * RegisterEvent, which watches the limits. Later, Wake sends the waiters of an owner or condition
 * back to StartTask on the worker, while OnValueChange retries those of a limit through
 * AsyncStart. All of them share m_Watch under m_Mutex.
 */
#include "orvanta/task/handle/task_handle_auto_start.h"

#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/utility/routine_utility.h"

namespace orvanta {

DESCRIBE(TaskHandleAutoStart, "Orvanta.Task.Handle");

namespace {

bool HasInstance(Tid taskTid) { return static_cast<bool>(TaskManager::Instance()->GetTask(taskTid)); }

// An owner of 0 means that the task needs none.
bool LacksOwner(Tid taskTid) {
  const Tid owner = TaskManager::Catalogue()->GetTaskAutoStartOwner(taskTid);
  return owner != 0 && !HasInstance(owner);
}

}  // namespace

void TaskHandleAutoStart::Initialize() {
  const auto threads = ThreadManager::Instance();
  if (!threads) return;  // it does all its starting on the worker
  {
    std::lock_guard lock(m_Mutex);
    m_Watch.emplace();
    m_Watch->onTaskAdd = TaskManager::Instance()->GetTaskMap()->OnGenericItemAdd.Subscribe(
        this, [this](Ptr<Object>, Tid owner, Ptr<List<Task>>) {
          Wake(&Watch::taskOwnerMap, owner, "TaskHandleAutoStart.OnTaskAdd");
        });
    m_Watch->onTaskComplete = TaskHandleAutoComplete::TaskCompleteEvent.Subscribe(this, [this](Ptr<Task> condition) {
      Wake(&Watch::taskConditionMap, condition->Tid(), "TaskHandleAutoStart.OnTaskComplete");
    });
  }

  static constexpr ProfilerTag kTag = "TaskHandleAutoStart.Initialize";
  // The runtime may have shut down by the end of that frame, and then there is nothing to start.
  const auto scan = [this] {
    if (const auto threads = ThreadManager::Instance()) threads->DoEmergency(this, &Self::StartAll, kTag);
  };
  // Goes to the main thread, waits there for the end of a frame, and only then hands StartAll to
  // the worker.
  threads->DoInMainThread(this, [this, scan] { RoutineUtility::EndOfFrameNextRun(this, scan, kTag); }, kTag);
}

void TaskHandleAutoStart::Shutdown() {
  std::lock_guard lock(m_Mutex);
  m_Watch.reset();
}

void TaskHandleAutoStart::StartAll() {
  // The scan was queued earlier, and Shutdown may have come in between. The lock is not kept,
  // since Wait and RegisterEvent take it again.
  if (std::lock_guard lock(m_Mutex); !m_Watch) return;
  const auto catalogue = TaskManager::Catalogue();
  TransactionScope transaction;
  for (const Tid taskId : catalogue->AllTaskIds()) {
    if (catalogue->IsConditionTask(taskId) || !catalogue->IsAutoStart(taskId) || HasInstance(taskId)) continue;
    // Filed before StartTask looks at the condition: a completion in between is then either seen
    // there or finds the task waiting in Wake.
    if (const Tid condition = catalogue->GetTaskAutoStartCondition(taskId))
      Wait(&Watch::taskConditionMap, condition, taskId);
    if (LacksOwner(taskId)) {
      Wait(&Watch::taskOwnerMap, catalogue->GetTaskAutoStartOwner(taskId), taskId);
    } else {
      StartTask(taskId);
    }
  }
  transaction.Commit(/*requireSync=*/false);
}

void TaskHandleAutoStart::StartTask(Tid taskId) {
  const auto tasks = TaskManager::Instance();
  const auto catalogue = TaskManager::Catalogue();
  const Tid condition = catalogue->GetTaskAutoStartCondition(taskId);
  // No watch is needed here, because StartAll has filed the task under its condition.
  if (condition != 0 && !tasks->IsCompleteOrOver(condition)) return;
  if (tasks->Start(taskId)) return;

  // The refusal does not say which limit caused it, so those of the task and those of its type are
  // all registered.
  for (const Tid limitId : catalogue->GetTaskLimits(taskId)) RegisterEvent(taskId, limitId);
  for (const Tid limitId : catalogue->GetTaskTypeLimits(catalogue->GetTaskType(taskId))) RegisterEvent(taskId, limitId);
}

void TaskHandleAutoStart::Wait(Waiters Watch::* waiters, Tid awaited, Tid taskId) {
  std::lock_guard lock(m_Mutex);
  if (m_Watch) (*m_Watch.*waiters)[awaited].Add(taskId);
}

void TaskHandleAutoStart::Wake(Waiters Watch::* waiters, Tid awaited, ProfilerTag tag) {
  std::unique_lock lock(m_Mutex);
  if (!m_Watch || !(*m_Watch.*waiters).contains(awaited)) return;
  // The tids are copied because the worker runs this later without the lock. They also stay filed,
  // so a task that does not start now is tried again at the next such event.
  const auto startThem = [this, waiting = (*m_Watch.*waiters)[awaited].Keys()] {
    TransactionScope transaction;
    for (const Tid taskId : waiting) {
      if (!HasInstance(taskId)) StartTask(taskId);
    }
    transaction.Commit(/*requireSync=*/false);
  };
  lock.unlock();
  ThreadManager::Instance()->DoEmergency(this, startThem, tag);
}

// A limit whose instance is unfinished is watched by its state. One without an instance has no
// state to watch, so its counters are watched instead.
void TaskHandleAutoStart::RegisterEvent(Tid taskId, Tid limitId) {
  const auto catalogue = TaskManager::Catalogue();
  const Ref<Task> limit = TaskManager::Instance()->GetTask(limitId);
  const bool byState = limit && !TaskManager::Instance()->IsCompleteOrOver(limitId);
  const bool byCounters = !byState && (!limit || catalogue->IsConditionTask(limitId));
  const TaskCounters& counters = catalogue->GetTaskCounters(limitId);
  if (byCounters && counters.Empty()) return;

  std::lock_guard lock(m_Mutex);
  if (!m_Watch) return;
  LimitWatch& watch = m_Watch->waitToRunningTaskMap[limitId];
  watch.waiting.Add(taskId);
  const auto onChange = [this, limitId] { OnValueChange(limitId); };
  // Only the first waiter subscribes; later ones for the same limit share that subscription.
  if (byState && !watch.onState) watch.onState = limit->Members().State->OnValueChanged.Subscribe(this, onChange);
  if (!byCounters || !watch.onCounters.empty()) return;
  for (const auto& [counterTid, target] : counters) {
    const Ref<Int64> counter = TaskCounterManager::Instance()->GetCounter(counterTid);
    if (counter) watch.onCounters.push_back(counter->OnValueChanged.Subscribe(this, onChange));
  }
}

void TaskHandleAutoStart::OnValueChange(Tid limitId) {
  // Runs at each change of a watched value, so most calls may end here: a counter at 3 of 5 starts
  // nothing.
  if (!TaskManager::Instance()->IsCompleteOrOver(limitId)) return;

  std::unique_lock lock(m_Mutex);
  if (!m_Watch) return;
  const std::vector<Tid> waiting = m_Watch->waitToRunningTaskMap[limitId].waiting.Keys();
  // Once nobody waits, the entry goes and takes its subscriptions with it.
  if (waiting.empty()) m_Watch->waitToRunningTaskMap.erase(limitId);
  lock.unlock();

  for (const Tid taskId : waiting | std::views::reverse) {
    if (HasInstance(taskId) || LacksOwner(taskId)) continue;
    const ResultCallback onResult(this, [=, this](bool started) {
      // A refused task stays in the waiting set, and the next change of the limit tries it again.
      if (started) OnStarted(taskId, limitId);
    });
    TaskManager::Instance()->AsyncStart(onResult, taskId);
  }
}

void TaskHandleAutoStart::OnStarted(Tid taskId, Tid limitId) {
  std::lock_guard lock(m_Mutex);
  // The answer comes later, when the entry or the whole watch may be gone; the brackets alone
  // would create the entry anew.
  if (m_Watch && m_Watch->waitToRunningTaskMap.contains(limitId)) {
    m_Watch->waitToRunningTaskMap[limitId].waiting.Remove(taskId);
  }
}

}  // namespace orvanta
