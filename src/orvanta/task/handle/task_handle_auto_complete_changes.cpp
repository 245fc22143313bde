// How the watcher reacts to changes. Each handler decides under the lock, and tells of it outside.
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"

namespace orvanta {
namespace {

// Returns a copy, so that a handler may change the list while the caller still walks the elements.
template <class T>
std::vector<Ref<T>> LastFirst(const List<T>& list) {
  std::vector<Ref<T>> elements = list.Value();
  std::ranges::reverse(elements);
  return elements;
}

}  // namespace

// Moving tasks

bool TaskHandleAutoComplete::Move(Ptr<Task> task, Standing standing) {
  // Tests and changes the standing under one lock, so of two calls that ask for the same standing
  // only the first gets true. That is what keeps Promote and Demote from raising their event
  // twice.
  std::lock_guard lock(m_Mutex);
  // The contains test comes before the brackets below, which would otherwise add an entry for a
  // task that is not watched.
  if (!m_Watch || !m_Watch->tasks.contains(task) || Stands(task, standing)) return false;
  Watched& watched = m_Watch->tasks[task];
  watched.standing = standing;
  // A later move gets a higher number.
  watched.since = ++m_Watch->moves;
  return true;
}

void TaskHandleAutoComplete::Promote(Ptr<Task> task, TaskState state) {
  if (Move(task, Standing::Complete)) AnnounceComplete(task, state);
}

// A condition task is only remembered by its tid; another task is asked to move on if it is still
// in Start. One that is already in Complete raises the event without a request.
void TaskHandleAutoComplete::AnnounceComplete(Ptr<Task> task, TaskState state) {
  if (TaskManager::Catalogue()->IsConditionTask(task->Tid())) {
    std::lock_guard lock(m_Mutex);
    // Move has released the lock by now, so the standing is looked at again before the tid goes
    // into the set.
    if (Stands(task, Standing::Complete)) m_CompleteConditionTaskSet.insert(task->Tid());
  } else if (state == TaskState::Start && m_RequestsComplete) {
    AsyncComplete(task);
  }
  Guarded([&] { m_Events.taskComplete(task); });
}

void TaskHandleAutoComplete::Demote(Ptr<Task> task) {
  if (Move(task, Standing::Incomplete)) Guarded([&] { m_Events.taskUnComplete(task); });
}

// The result tells whether the subject was watched, which OnTasksDeleted relies on.
bool TaskHandleAutoComplete::Forget(Ptr<Object> subject) {
  std::lock_guard lock(m_Mutex);
  return m_Watch && m_Watch->subscriptions.erase(subject) > 0;
}

// The inventory

void TaskHandleAutoComplete::OnContainerAdd(Ptr<Object>, Tid containerTid, const Ref<ResourceContainer>& container) {
  // The lock ends with this statement. The loop below needs it free, since OnContainerResourceAdd
  // locks the same mutex, which is not recursive.
  if (std::lock_guard lock(m_Mutex); m_Watch) WatchContainer(containerTid, container);
  for (const Ref<Resource>& resource : LastFirst(*container->Resources()))
    OnContainerResourceAdd(containerTid, resource);
}

void TaskHandleAutoComplete::OnContainerDeleted(Ptr<Object>, Tid containerTid,
                                                const Ref<ResourceContainer>& container) {
  // The container's own subscriptions go first; then each stack in it is treated as if it had been
  // deleted singly.
  Forget(container);
  for (const Ref<Resource>& resource : LastFirst(*container->Resources()))
    OnContainerResourceDelete(containerTid, resource);
}

void TaskHandleAutoComplete::OnContainerResourceAdd(Tid containerTid, Ptr<Resource> resource) {
  if (std::lock_guard lock(m_Mutex); m_Watch) WatchResource(containerTid, resource);
  // The standings of the tasks are brought up to date before the two events, so a listener that
  // asks IsComplete gets an answer that counts this stack.
  OnStockChanged(containerTid, *resource, /*rose=*/true);
  m_Events.resourceCountChanged(containerTid, resource, 0, resource->Count());
  m_Events.resourceAdd(containerTid, resource);
}

void TaskHandleAutoComplete::OnContainerResourceDelete(Tid containerTid, Ptr<Resource> resource) {
  Forget(resource);
  OnStockChanged(containerTid, *resource, /*rose=*/false);
  // The old count is read from the stack itself: one that still holds 5 is told as going from 5 to
  // 0.
  m_Events.resourceCountChanged(containerTid, resource, resource->Count(), 0);
  m_Events.resourceDelete(containerTid, resource);
}

void TaskHandleAutoComplete::OnContainerResourceChanged(Tid containerTid, Ptr<Resource> resource, int64_t oldValue,
                                                        int64_t value) {
  OnStockChanged(containerTid, *resource, oldValue < value);
  m_Events.resourceCountChanged(containerTid, resource, oldValue, value);
}

void TaskHandleAutoComplete::OnCurrencyContainerAdd(Ptr<Object>, Tid containerTid,
                                                    const Ref<ResourceCurrencyContainer>& container) {
  if (std::lock_guard lock(m_Mutex); m_Watch) WatchCurrency(containerTid, container);
  // A container that arrives with 30 is told as a change from 0 to 30, and so can complete tasks
  // at once.
  OnContainerCurrencyChanged(containerTid, 0, container->Amount());
}

void TaskHandleAutoComplete::OnCurrencyContainerDeleted(Ptr<Object>, Tid containerTid,
                                                        const Ref<ResourceCurrencyContainer>& container) {
  Forget(container);
  OnContainerCurrencyChanged(containerTid, container->Amount(), 0);
}

void TaskHandleAutoComplete::OnContainerCurrencyChanged(Tid containerTid, int64_t oldValue, int64_t value) {
  OnInputChanged(&Watch::currencyTaskMap, containerTid, oldValue < value);
  m_Events.currencyCountChanged(containerTid, oldValue, value);
}

/// Only what is in its home container can be handed in.
void TaskHandleAutoComplete::OnStockChanged(Tid containerTid, const Resource& resource, bool rose) {
  const auto rules = ResourceManager::ExternalAction();
  // A stack in another container changes no standing, though the callers still raise their events
  // for it.
  if (!rules || rules->GetResourceContainer(resource.Tid()) != containerTid) return;
  OnInputChanged(&Watch::resourceTaskMap, resource.Tid(), rose);
}

// A rise can only complete tasks and a fall can only undo them, so each looks at the tasks of the
// opposite standing. Take a task that needs 5: a fall from 8 to 6 leaves its input enough and it
// is dropped from the list, while a fall to 4 keeps it there to be demoted.
void TaskHandleAutoComplete::OnInputChanged(TaskIndex Watch::* index, Tid key, bool rose) {
  std::unique_lock lock(m_Mutex);
  Tasks moved = Concerned(index, key, rose ? Standing::Incomplete : Standing::Complete);
  std::erase_if(moved, [&](const Ref<Task>& task) {
    // The counters are asked for only while the task is in Start.
    if (rose && task->GetState() == TaskState::Start && !CheckTaskCounterReached(*task)) return true;
    return CheckTaskInputEnough(task->Tid()) != rose;
  });
  // Promote and Demote lock the mutex themselves and raise events, so it must be free here.
  lock.unlock();
  for (const Ref<Task>& task : moved) rose ? Promote(task, task->GetState()) : Demote(task);
}

// The tasks

void TaskHandleAutoComplete::OnTasksAdd(Ptr<Object>, Tid, const Ref<List<Task>>& taskList) {
  {
    std::lock_guard lock(m_Mutex);
    // A list that is watched already is left alone, so its tasks are not announced again.
    if (!m_Watch || m_Watch->subscriptions.contains(taskList)) return;
    WatchList(taskList);
  }
  // OnTaskAdd ignores the index, hence the 0. It also passes over a task that is already watched.
  for (const Ref<Task>& task : LastFirst(*taskList)) OnTaskAdd(taskList, 0, task);
}

void TaskHandleAutoComplete::OnTasksDeleted(Ptr<Object>, Tid, const Ref<List<Task>>& taskList) {
  if (!Forget(taskList)) return;
  for (const Ref<Task>& task : LastFirst(*taskList)) OnTaskDeleted(taskList, 0, task);
}

void TaskHandleAutoComplete::OnTaskAdd(Ptr<Object>, int32_t, const Ref<Task>& task) {
  std::unique_lock lock(m_Mutex);
  if (!m_Watch || m_Watch->tasks.contains(task)) return;
  const bool complete = WatchTask(task);
  // Taken from the record under the lock, so the state announced below is the one that
  // OnTaskStateChanged later compares with.
  const TaskState state = m_Watch->tasks[task].state;
  lock.unlock();

  if (complete) AnnounceComplete(task, state);
  m_Events.taskStateChange(task, TaskState::Failure, state);
}

void TaskHandleAutoComplete::OnTaskDeleted(Ptr<Object>, int32_t, const Ref<Task>& task) {
  // A task that leaves while complete raises only the delete event, with no taskUnComplete before
  // it.
  if (std::lock_guard lock(m_Mutex); !m_Watch || !Untrack(task)) return;
  m_Events.taskDelete(task);
}

void TaskHandleAutoComplete::OnTaskStateChanged(Ptr<Task> task, TaskState oldValue, TaskState value) {
  std::unique_lock lock(m_Mutex);
  if (!m_Watch || !m_Watch->tasks.contains(task)) return;
  // A change from before the watch began has been accounted for. The version alone would also hide one that the worker
  // had made by then, but not yet committed.
  const Watched& watched = m_Watch->tasks[task];
  // With version 7 and Start on record, a change is dropped if the version is still 7 and the task
  // still in Start. A version of 8, or another state, lets it through.
  if (watched.eventVersion >= task->Members().State->EventVersion() && watched.state == task->GetState()) return;
  const bool ready = IsReady(*task, value);
  lock.unlock();

  // Either call is silent if the standing stays the same, but the state event below is raised
  // regardless.
  ready ? Promote(task, value) : Demote(task);
  m_Events.taskStateChange(task, oldValue, value);
}

// The counters. They only ever promote, and do not look at the input.

void TaskHandleAutoComplete::OnCounterChanged(Tid counterTid) {
  std::unique_lock lock(m_Mutex);
  Tasks candidates = Concerned(&Watch::counterTaskMap, counterTid, Standing::Incomplete);
  lock.unlock();
  PromoteIfCountersReached(std::move(candidates));
}

void TaskHandleAutoComplete::OnCounterAdd(Tid counterTid, int64_t dynamicId, Ptr<Int64> counter) {
  // The new value may already be high enough, so its tasks are checked right after the watch on it
  // begins.
  if (std::lock_guard lock(m_Mutex); m_Watch) WatchDynamicValue(counterTid, dynamicId, counter);
  OnDynamicCounterChanged(counterTid, dynamicId);
}

void TaskHandleAutoComplete::OnCounterDelete(Ptr<Int64> counter) { Forget(counter); }

void TaskHandleAutoComplete::OnDynamicCounterChanged(Tid counterTid, int64_t dynamicId) {
  std::unique_lock lock(m_Mutex);
  if (!m_Watch || !m_Watch->counterDynamicTaskMap.contains({counterTid, dynamicId})) return;
  // These come in any standing, unlike those of OnCounterChanged; Move turns away the ones that
  // are complete already.
  Tasks candidates = m_Watch->counterDynamicTaskMap[{counterTid, dynamicId}].Keys();
  lock.unlock();
  PromoteIfCountersReached(std::move(candidates));
}

void TaskHandleAutoComplete::PromoteIfCountersReached(Tasks candidates) {
  // Every candidate is judged before the first is promoted, so what a listener does on one event
  // cannot alter the choice of the rest.
  std::erase_if(candidates, [this](const Ref<Task>& task) {
    return task->GetState() != TaskState::Start || !CheckTaskCounterReached(*task);
  });
  for (const Ref<Task>& task : candidates) Promote(task, TaskState::Start);
}

}  // namespace orvanta
