// TaskManager's chain of handles: who is in it, and how a change runs through it.
#include "orvanta/task/task_manager.h"

namespace orvanta {

// The handles

std::shared_ptr<const TaskManager::Handles> TaskManager::Chain() const {
  std::lock_guard lock(m_ChainMutex);
  return m_TaskHandles;
}

void TaskManager::SetChain(Handles handles) {
  auto chain = std::make_shared<const Handles>(std::move(handles));
  std::lock_guard lock(m_ChainMutex);
  // `chain` now holds the former list and, being declared before the lock, is destroyed after it,
  // so handles released with it are not destroyed under the mutex.
  m_TaskHandles.swap(chain);
}

void TaskManager::SortChain() {
  Handles handles = *Chain();
  // A lower number runs earlier, and handles with equal numbers keep the order in which they were
  // added.
  std::ranges::stable_sort(handles, {}, [](const Ref<TaskHandle>& handle) { return handle->Priority(); });
  SetChain(std::move(handles));
}

Ref<TaskHandle> TaskManager::FindHandle(std::type_index type) const {
  for (const auto chain = Chain(); const Ref<TaskHandle>& handle : *chain) {
    if (const TaskHandle& object = *handle; type == typeid(object)) return handle;
  }
  return nullptr;
}

void TaskManager::AddHandle(Ref<TaskHandle> handle) {
  Handles handles = *Chain();
  handles.push_back(handle);
  SetChain(std::move(handles));
  SortChain();
  handle->Initialize();
}

Ref<TaskHandle> TaskManager::RemoveHandle(std::type_index type) {
  const Ref<TaskHandle> removed = FindHandle(type);
  if (!removed) return nullptr;
  Handles handles = *Chain();
  std::erase_if(handles, [&](const Ref<TaskHandle>& handle) { return Same(handle, removed); });
  SetChain(std::move(handles));
  removed->Shutdown();
  return removed;
}

int32_t TaskManager::HandlePriority(std::type_index type) {
  std::unique_lock lock(m_ChainMutex);
  if (const auto known = m_TaskHandlePriority.find(type); known != m_TaskHandlePriority.end()) return known->second;
  // FindHandle takes the same mutex, which is not recursive, so it must be let go first. A missing
  // handle is not remembered, so one added later is still found.
  lock.unlock();

  const Ref<TaskHandle> handle = FindHandle(type);
  if (!handle) return std::numeric_limits<int32_t>::min();
  const int32_t priority = handle->Priority();
  lock.lock();
  return m_TaskHandlePriority[type] = priority;
}

// The runs

bool TaskManager::ChangeState(TaskKey key, State target, Ptr<TaskExtraMap> extraMap) {
  TaskChange change{key.tid, GetTask(key.tid, key.uid), extraMap};
  if (!change.task && target != State::Start) return false;
  if (change.task) {
    if (!ClimbTo(*change.task, key, target, extraMap)) return false;
    // The climb may have gone all the way: completing an auto-complete task on the way to Over can
    // take it to Over itself. Without this return the handles would then run for Over a second
    // time.
    if (change.task->GetState() == target) return true;
  }

  if (!DoHandle(HandleType::StateChange, change, target)) return false;
  // A handle that clears the task asks for its deletion. If a start never got a task, DeleteTask
  // finds nothing and the change fails.
  if (!change.task) return DeleteTask(key) && FollowUp(change);

  change.task->SetState(target);
  if (target == State::Start && !GetTask(key.tid, key.uid)) {
    if (Catalogue()->AllowMultiple(key.tid)) change.task->SetUid(m_MaxUid++);
    AddInstance(change.task);
  }
  return FollowUp(change) && ContinueAutomatically(*change.task, key, target, extraMap);
}

/// Takes the rungs of the ladder that lie below `target`, each through the whole chain.
bool TaskManager::ClimbTo(const Task& task, TaskKey key, State target, Ptr<TaskExtraMap> extraMap) {
  // From Start to Over this runs Complete and then CompleteInput, and the caller runs Over. The
  // state is read again after the first rung, since an auto-complete task may be further up by
  // then.
  if (target != State::CompleteInput && target != State::Over) return true;
  if (task.GetState() == State::Start && !ChangeState(key, State::Complete, extraMap)) return false;
  return target != State::Over || task.GetState() != State::Complete ||
         ChangeState(key, State::CompleteInput, extraMap);
}

bool TaskManager::ContinueAutomatically(const Task& task, TaskKey key, State reached, Ptr<TaskExtraMap> extraMap) {
  if (!Catalogue()->IsAutoComplete(key.tid)) return true;
  if (reached == State::Start && task.GetState() == State::Start) {
    // The start stands even if the task cannot be completed yet.
    TransactionScope attempt;
    if (ChangeState(key, State::Complete, extraMap)) attempt.Commit(/*requireSync=*/false);
    return true;
  }
  const auto isComplete = [](State state) { return state == State::Complete || state == State::CompleteInput; };
  return !isComplete(reached) || !isComplete(task.GetState()) || ChangeState(key, State::Over, extraMap);
}

bool TaskManager::DeleteTask(TaskKey key) {
  TaskChange change{key.tid, GetTask(key.tid, key.uid)};
  if (!change.task) return false;
  const State oldState = change.task->GetState();
  if (!DoHandle(HandleType::Delete, change)) return false;

  change.task->SetState(oldState);
  // Must precede the restart: ChangeState would otherwise find the old instance and, if that was
  // in Start, return without starting anything.
  RemoveInstance(key);
  if (Catalogue()->IsAutoStart(key.tid) && !ChangeState(key, State::Start)) return false;
  return FollowUp(change);
}

bool TaskManager::Review(TaskKey key) {
  TaskChange change{key.tid, GetTask(key.tid, key.uid)};
  if (!change.task) return false;
  const State oldState = change.task->GetState();
  if (!DoHandle(HandleType::Login, change)) return false;
  if (!change.task) return DeleteTask(key) && FollowUp(change);

  const State wanted = change.task->GetState();
  // A state that the handles wrote into the task is taken as a wish and put back, so that
  // ChangeState runs the real path: from Start to a wanted Over, through Complete and
  // CompleteInput. Left in place, it would equal the target and ChangeState would return at once.
  change.task->SetState(oldState);
  return (wanted == oldState || ChangeState(key, wanted)) && FollowUp(change);
}

/// Asks the handles in order, until one vetoes or no task is left. `change` then has all their lists together.
bool TaskManager::DoHandle(HandleType handleType, TaskChange& change, State target) try {
  const Ref<Task> initial = change.task;
  for (const auto chain = Chain(); const Ref<TaskHandle>& handle : *chain) {
    // Each handle gets empty lists of its own and the task as the previous one left it; its
    // results are merged below only if it does not refuse.
    TaskChange step{change.taskTid, change.task, change.extraMap};
    if (handleType == HandleType::Login) {
      handle->OnLogin(step);
    } else if (handleType == HandleType::Delete) {
      if (!handle->OnDelete(step)) return false;
      if (!step.task) {
        Log::Error("类型{0}处理任务{1}清空了任务对象！", handle->GetTypeInfo().Name(), change.taskTid);
        return false;
      }
    } else if (!handle->StateChange(target, step)) {
      // On a veto, a task that came in during this run is recycled; the one that the run began
      // with is left alone.
      if (step.task && !Same(step.task, initial)) step.task->Recycle();
      return false;
    }

    change.task = step.task;
    std::ranges::copy(step.newTaskList, std::back_inserter(change.newTaskList));
    std::ranges::copy(step.deleteTaskList, std::back_inserter(change.deleteTaskList));
    // A start without an instance therefore needs its task from the very first handle.
    if (!change.task) break;
  }
  return true;
} catch (...) {
  Log::CurrentException();
  return false;
}

bool TaskManager::FollowUp(const TaskChange& change) {
  // Starts come before deletions, and the first failure ends both and fails the change. Deleting
  // an instance that does not exist is such a failure.
  return std::ranges::all_of(change.newTaskList, [&](Tid next) { return ChangeState({next}, State::Start); }) &&
         std::ranges::all_of(change.deleteTaskList, [&](TaskKey key) { return DeleteTask(key); });
}

}  // namespace orvanta
