/*
 * Decides whether a task may start, move on, end or be deleted, and does the work that goes with
 * it, such as noting start values and moving packages. One TaskChange travels through the handles
 * by rising priority; on a start the first built-in one puts the new instance into it and the
 * later ones work on that. Time is judged before the order of states, then come counters and
 * packages. Rules for single task types sit in a shared map, which InitializeHandler must fill
 * first.
 */
#include "orvanta/task/handle/built_in_handles.h"

#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/handle/task_handle_auto_start.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/time/time.h"

namespace orvanta {

DESCRIBE(TaskHandleResetCounter, "Orvanta.Task.Handle");
DESCRIBE(TaskHandleLife, "Orvanta.Task.Handle");
DESCRIBE(TaskHandleLimit, "Orvanta.Task.Handle");
DESCRIBE(TaskHandleCheckComplete, "Orvanta.Task.Handle");
DESCRIBE(TaskHandleResourceInput, "Orvanta.Task.Handle");
DESCRIBE(TaskHandleResourceOutput, "Orvanta.Task.Handle");
DESCRIBE(TaskHandleAutoReceive, "Orvanta.Task.Handle");
DESCRIBE(TaskHandleCustom, "Orvanta.Task.Handle");

namespace {

// Places a handle 100 behind another, with room for more in between: from 0 for the reset handle,
// Life comes to 100, Limit to 200, the counter check and the input package both to 300, the output
// to 400.
template <class Handle>
int32_t PriorityAfter() {
  return TaskManager::Instance()->GetTaskHandlePriority<Handle>() + 100;
}

bool IsIn(Ptr<const Task> task, std::initializer_list<TaskState> states) {
  return task && std::ranges::count(states, task->GetState()) > 0;
}

int64_t CounterValue(Tid counterTid, int64_t dynamicId) {
  return TaskCounterManager::Instance()->ReadCounter(counterTid, dynamicId).value_or(0);
}

int64_t StartValueOf(Ptr<const Dictionary<Tid, Int64>> startValueMap, Tid counterTid) {
  return startValueMap ? ValueOf(startValueMap->GetItem(counterTid)) : 0;
}

/// How far a counter has come from its start. A counter below 0 counts downward.
int64_t ProgressFromStart(Ptr<const Task> task, Ptr<const Dictionary<Tid, Int64>> startValueMap, Tid counterTid) {
  const int64_t current = CounterValue(counterTid, task ? task->DynamicId() : 0);
  const int64_t start = StartValueOf(startValueMap, counterTid);
  // The sign of the current value picks the direction: 5 up to 12 is a progress of 7, and 2 down
  // to -3 is a progress of 5. Saturation keeps extreme values from overflowing.
  return current >= 0 ? SaturatingSubtract(current, start) : SaturatingSubtract(start, current);
}

/// The time in seconds that a time point means at `now`; nothing for one that is always reached.
std::optional<int64_t> Resolve(int64_t timePoint, int64_t now) {
  if (timePoint > 0) return timePoint;
  for (const int64_t period : {Time::MINUTE, Time::HOUR, Time::DAY, Time::WEEK}) {
    // A period owns the values from -P down to -(2P - 1), so the ranges do not overlap: -60 to
    // -119 for a minute, -3600 to -7199 for an hour. A value between them, such as -200, matches
    // none.
    if (timePoint > -period || timePoint <= -2 * period) continue;
    // Weeks counted from the Unix epoch would begin on a Thursday, so the elapsed part of a week
    // is built from the weekday and the time of day.
    const int64_t elapsed =
        period == Time::WEEK ? Time::GetWeekDay(now * 1000) * Time::DAY + now % Time::DAY : now % period;
    // The start of the current period plus s. For -3690, second 90 of the hour, at now = 1000000:
    // 2800 seconds have elapsed, the hour began at 997200, and the result is 997290. It may also
    // lie ahead of now, and is then not yet reached.
    return now - elapsed + (-timePoint - period);
  }
  return std::nullopt;
}

// Recurring points resolve inside the current period, so of two daily ones the end has to be the
// later: seconds 28800 and 72000 give a window from 08:00 until just before 20:00 UTC.
bool IsWindowOpen(const ITaskExternalAction& catalogue, Tid taskType) {
  return TaskHandleLife::CheckTimeRight(catalogue.GetTaskTypeStartTime(taskType)) &&
         TaskHandleLife::CheckTimeLeft(catalogue.GetTaskTypeEndTime(taskType));
}

bool AreLimitsOver(const ITaskExternalAction& catalogue, Tid taskTid) {
  return TaskManager::Instance()->IsOver(catalogue.GetTaskTypeLimits(catalogue.GetTaskType(taskTid))) &&
         TaskManager::Instance()->IsOver(catalogue.GetTaskLimits(taskTid));
}

bool MayLeave(const TaskChange& change, std::initializer_list<TaskState> states) {
  return IsIn(change.task, states) && !TaskManager::Catalogue()->IsConditionTask(change.taskTid);
}

/// The limits that a task did not have to meet at its start.
bool MeetsLateLimits(Tid taskTid) {
  const auto catalogue = TaskManager::Catalogue();
  // Asks only the tasks that were let off at the start; the others met their limits in
  // TaskHandleLimit::CanStart and pass at once.
  return !catalogue->IsIgnoreLimitToStart(taskTid) || AreLimitsOver(*catalogue, taskTid);
}

/// By task type, in the order found. Written only by TaskHandleCustom::InitializeHandler, before any task moves.
[[clang::no_destroy]] std::unordered_map<Tid, std::vector<Ref<TaskHandleByType>>> s_TaskHandleByTypesMap;

bool ApplyPackage(Tid packageTid, ResourceManager::PackageHandleType handleType) {
  int64_t time = 0;
  return ResourceManager::Instance()->Change(0, packageTid, handleType, time);
}

}  // namespace

// TaskHandleResetCounter

bool TaskHandleResetCounter::OnStart(TaskChange& change) {
  // The later built-in handles rely on this instance: Life sets its start time and Limit judges
  // its state. One already in `change.task` is replaced.
  change.task = Task::New(change.taskTid, TaskState::Start);
  change.task->ExtraMap()->Assign(change.extraMap);

  const auto catalogue = TaskManager::Catalogue();
  if (!catalogue->IsResetCounter(change.taskTid)) return true;
  // Unlike a completion check, a start makes the dynamic value that it counts from, so that the value is there to be
  // kept and watched from the start on.
  const auto counters = TaskCounterManager::Instance();
  for (const auto& [counterTid, target] : catalogue->GetTaskCounters(change.taskTid)) {
    const Ref<Int64> counter = counters->GetCounter(counterTid, change.task->DynamicId());
    // A counter that stands at 40 with a target of 10 is thus reached at 50, not at once.
    change.task->StartValueMap()->SetItem(counterTid, counter ? counter->Value() : 0);
  }
  return true;
}

// TaskHandleLife

int32_t TaskHandleLife::Priority() const { return PriorityAfter<TaskHandleResetCounter>(); }

bool TaskHandleLife::CheckTimeRight(int64_t time) {
  const int64_t now = Time::Now();
  // A point that is always reached resolves to nothing; `now` in its place makes the comparison
  // true.
  return now >= Resolve(time, now).value_or(now);
}

bool TaskHandleLife::CheckLife(Ptr<const Task> task) {
  if (!TaskManager::ExternalAction()) return true;
  const auto catalogue = TaskManager::Catalogue();
  const Tid taskType = catalogue->GetTaskType(task->Tid());
  if (!IsWindowOpen(*catalogue, taskType)) return false;

  const int64_t start = ValueOf(task->GetStartTime());
  // A life below 1 sets no limit. With a start at 1000 and a life of 60, the task is alive at 1059
  // and no longer at 1060.
  const auto isWithin = [age = Time::Now() - start](int64_t life) { return life < 1 || age < life; };
  // A start below 1 means that none was noted, and then neither life is measured. Otherwise both
  // have to hold.
  return start < 1 || (isWithin(ValueOf(task->GetLife())) && isWithin(catalogue->GetTaskTypeLife(taskType)));
}

bool TaskHandleLife::CanStart(Tid taskTid, Ptr<Task>) const {
  const auto catalogue = TaskManager::Catalogue();
  return IsWindowOpen(*catalogue, catalogue->GetTaskType(taskTid));
}

void TaskHandleLife::OnLogin(TaskChange& change) {
  // Only tasks still in Start expire here; one that was completed in time is left as it is, even
  // if its life has run out since.
  if (IsIn(change.task, {TaskState::Start}) && !CheckLife(change.task)) change.task->SetState(TaskState::Failure);
}

bool TaskHandleLife::OnStart(TaskChange& change) {
  const auto catalogue = TaskManager::Catalogue();
  const Tid taskType = catalogue->GetTaskType(change.taskTid);
  if (catalogue->GetTaskTypeLife(taskType) < 1) return true;

  // A task that starts by itself lives from the opening of its window, however late the player comes.
  const int64_t now = Time::Now();
  // If a daily window opened at 08:00 and the player comes at 10:00, two hours of an auto-started
  // task's life are already used up.
  const std::optional<int64_t> start =
      catalogue->IsAutoStart(change.taskTid) ? Resolve(catalogue->GetTaskTypeStartTime(taskType), now) : now;
  if (start) change.task->SetStartTime(*start);
  return true;
}

// TaskHandleLimit

int32_t TaskHandleLimit::Priority() const { return PriorityAfter<TaskHandleLife>(); }

bool TaskHandleLimit::CanStart(Tid taskTid, Ptr<Task> task) const {
  const auto catalogue = TaskManager::Catalogue();
  if (catalogue->IsConditionTask(taskTid) ||
      IsIn(task, {TaskState::Complete, TaskState::CompleteInput, TaskState::Over}))
    return false;
  // Where several instances are not allowed, one held in any state blocks the start, even a failed
  // one.
  if (!catalogue->AllowMultiple(taskTid) && TaskManager::Instance()->GetTask(taskTid)) return false;
  if (!TaskManager::Instance()->IsOver(catalogue->GetTaskFront(taskTid))) return false;
  // The front tasks above are required in any case. The limits can be put off, and then OnComplete
  // and OnCompleteInput ask for them.
  return catalogue->IsIgnoreLimitToStart(taskTid) || AreLimitsOver(*catalogue, taskTid);
}

bool TaskHandleLimit::OnDelete(TaskChange& change) {
  return change.task && !TaskManager::Catalogue()->IsConditionTask(change.taskTid);
}

// Start, Complete, CompleteInput and Over follow one another: each of these hooks admits just the
// state before its own, so a step can be neither skipped nor repeated.
bool TaskHandleLimit::OnComplete(TaskChange& change) {
  return MayLeave(change, {TaskState::Start}) && MeetsLateLimits(change.taskTid);
}

bool TaskHandleLimit::OnCompleteInput(TaskChange& change) {
  return MayLeave(change, {TaskState::Complete}) && MeetsLateLimits(change.taskTid);
}

bool TaskHandleLimit::OnOver(TaskChange& change) { return MayLeave(change, {TaskState::CompleteInput}); }

bool TaskHandleLimit::OnFailure(TaskChange& change) {
  // Over and Failure are missing from the list because they are final: an ended task cannot fail.
  return MayLeave(change, {TaskState::Start, TaskState::Complete, TaskState::CompleteInput});
}

// TaskHandleCheckComplete

int32_t TaskHandleCheckComplete::Priority() const { return PriorityAfter<TaskHandleLimit>(); }

bool TaskHandleCheckComplete::CheckReached(Ptr<const Task> task, Task::CounterType counterType,
                                           Ptr<const Dictionary<Tid, Int64>> startValueMap,
                                           const TaskCounters& counterValueMap) {
  // Has to come before the choice of type: any_of over no counters would be false, and the task
  // could not be completed.
  if (counterValueMap.Empty()) return true;
  switch (counterType) {
    case Task::CounterType::Total:
      return CheckReachedTotal(task, startValueMap, counterValueMap);
    case Task::CounterType::All:
      return CheckReachedAll(task, startValueMap, counterValueMap);
    case Task::CounterType::Any:
      return CheckReachedAny(task, startValueMap, counterValueMap);
  }
  throw Error(Format("counterType is out of range: {0}", static_cast<int32_t>(counterType)));
}

// Surplus in one counter makes up for another: 7 of 5 and 1 of 3 add up to 8 of 8, which is
// reached. Plain differences are added, so a counter below its start lowers the sum.
bool TaskHandleCheckComplete::CheckReachedTotal(Ptr<const Task> task, StartValues counterStartValueMap,
                                                const TaskCounters& counterValueMap) {
  const int64_t dynamicId = task ? task->DynamicId() : 0;
  int64_t progress = 0, needed = 0;
  for (const auto& [counterTid, target] : counterValueMap) {
    progress = SaturatingAdd(progress, SaturatingSubtract(CounterValue(counterTid, dynamicId),
                                                          StartValueOf(counterStartValueMap, counterTid)));
    needed = SaturatingAdd(needed, target);
  }
  return progress >= needed;
}

// Surplus does not carry over here: 7 of 5 and 1 of 3 fails, while CheckReachedAny accepts it.
bool TaskHandleCheckComplete::CheckReachedAll(Ptr<const Task> task, StartValues counterStartValueMap,
                                              const TaskCounters& counterValueMap) {
  return std::ranges::all_of(counterValueMap, [&](const auto& counter) {
    return ProgressFromStart(task, counterStartValueMap, counter.first) >= counter.second;
  });
}

bool TaskHandleCheckComplete::CheckReachedAny(Ptr<const Task> task, StartValues counterStartValueMap,
                                              const TaskCounters& counterValueMap) {
  return std::ranges::any_of(counterValueMap, [&](const auto& counter) {
    return ProgressFromStart(task, counterStartValueMap, counter.first) >= counter.second;
  });
}

bool TaskHandleCheckComplete::CheckReached(Tid taskTid, Ptr<const Task> task) {
  const auto catalogue = TaskManager::Catalogue();
  return CheckReached(task, catalogue->GetTaskCounterType(taskTid), task ? task->StartValueMap().Get() : nullptr,
                      catalogue->GetTaskCounters(taskTid));
}

bool TaskHandleCheckComplete::OnComplete(TaskChange& change) {
  return TaskManager::ExternalAction() && CheckReached(change.taskTid, change.task);
}

// The packages

int32_t TaskHandleResourceInput::Priority() const { return PriorityAfter<TaskHandleLimit>(); }

bool TaskHandleResourceInput::OnCompleteInput(TaskChange& change) {
  // In any other state, or without a task, nothing is taken and the change goes on. Otherwise a
  // package that is refused vetoes the step.
  return !IsIn(change.task, {TaskState::Start, TaskState::Complete}) ||
         ApplyPackage(TaskManager::Catalogue()->GetTaskInput(change.taskTid),
                      ResourceManager::PackageHandleType::Input);
}

int32_t TaskHandleResourceOutput::Priority() const { return PriorityAfter<TaskHandleResourceInput>(); }

bool TaskHandleResourceOutput::OnOver(TaskChange& change) {
  // The task is still in its old state while the output is granted, so a refused package leaves it
  // there and the step can be tried again.
  return !IsIn(change.task, {TaskState::Complete, TaskState::CompleteInput}) ||
         ApplyPackage(TaskManager::Catalogue()->GetTaskOutput(change.taskTid),
                      ResourceManager::PackageHandleType::Output);
}

// TaskHandleAutoReceive

int32_t TaskHandleAutoReceive::Priority() const { return PriorityAfter<TaskHandleResourceOutput>(); }

bool TaskHandleAutoReceive::OnOver(TaskChange& change) {
  const auto catalogue = TaskManager::Catalogue();
  if (catalogue->IsAutoReceive(change.taskTid)) {
    std::ranges::copy(catalogue->GetTaskNext(change.taskTid), std::back_inserter(change.newTaskList));
  }
  return true;
}

// TaskHandleCustom

void TaskHandleCustom::InitializeHandler() {
  // Emptied first, or a second call would leave two handles of one class under the same type.
  // Spans from HandlesOf end their use here.
  s_TaskHandleByTypesMap = {};
  for (const TypeInfo* type : TypeRegistry::SubclassesOf(TypeOf<TaskHandleByType>())) {
    if (type->IsAbstract()) continue;
    const Ref<TaskHandleByType> handle = Cast<TaskHandleByType>(type->Create());
    s_TaskHandleByTypesMap[handle->TaskType()].push_back(handle);
  }
}

int32_t TaskHandleCustom::Priority() const {
  return TaskManager::Instance()->GetTaskHandlePriority<TaskHandleAutoStart>() - 1;
}

std::span<const Ref<TaskHandleByType>> TaskHandleCustom::HandlesOf(Tid taskTid) const {
  const auto action = TaskManager::ExternalAction();
  if (!action) return {};
  const auto found = s_TaskHandleByTypesMap.find(action->GetTaskType(taskTid));
  // No rules for a type means no objection: all_of over the empty span is true.
  if (found == s_TaskHandleByTypesMap.end()) return {};
  return found->second;
}

bool TaskHandleCustom::AskAll(TaskChange& change, const std::function<bool(TaskHandleByType&)>& ask,
                              bool byStartedTid) const {
  // A start has no instance yet; any other change goes by the instance that an earlier handle may have put in place.
  const Tid taskTid = byStartedTid || !change.task ? change.taskTid : change.task->Tid();
  return std::ranges::all_of(HandlesOf(taskTid), [&](const Ref<TaskHandleByType>& handle) {
    // Gives each handle the empty lists that TaskChange promises. What the chain finds afterwards
    // is therefore from the last handle asked, and all_of stops asking at the first refusal.
    change.newTaskList.clear();
    change.deleteTaskList.clear();
    return ask(*handle);
  });
}

bool TaskHandleCustom::CanStart(Tid taskTid, Ptr<Task> task) const {
  return std::ranges::all_of(HandlesOf(taskTid), [&](const auto& handle) { return handle->CanStart(taskTid, task); });
}

void TaskHandleCustom::OnLogin(TaskChange& change) {
  AskAll(change, [&](TaskHandleByType& handle) {
    handle.OnLogin(change);
    return true;
  });
}

bool TaskHandleCustom::OnDelete(TaskChange& change) {
  return AskAll(change, [&](TaskHandleByType& handle) { return handle.OnDelete(change); });
}

bool TaskHandleCustom::Forward(TaskState state, TaskChange& change) const {
  // The rules of a type take a start without the extra values that its caller gave.
  const Ref<TaskExtraMap> extraMap = std::exchange(change.extraMap, nullptr);
  // Runs on every way out, a veto or an exception included. It also overwrites a map that a type's
  // rule has put there itself.
  const ScopeExit restore([&] { change.extraMap = extraMap; });
  return AskAll(
      change, [&](TaskHandleByType& handle) { return handle.StateChange(state, change); }, state == TaskState::Start);
}

}  // namespace orvanta
