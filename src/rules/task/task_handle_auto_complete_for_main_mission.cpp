/*
 * Judges whether a task's counters reach their targets from what this client knows. The question
 * comes in through the static IsComplete, which finds the published instance, or through
 * CheckTaskCounterReached, which the base class calls. CheckReached picks the rule by counter
 * type, Reached compares the progress of one counter, and CurrentValue supplies its value with the
 * special rule for talks. A value that cannot be determined counts as not reached, and a fault in
 * the tables is logged once.
 */
#include "rules/task/task_handle_auto_complete_for_main_mission.h"

#include "base/system/fresh_start.h"
#include "base/text/text.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/task_manager.h"
#include "rules/table/counters.schema.h"
#include "rules/table/talks.schema.h"
#include "rules/table/tasks.schema.h"
#include "rules/talk/sprite_task_completion.h"
#include "rules/talk/talk_manager.h"

namespace rules {

DESCRIBE(TaskHandleAutoCompleteForMainMission, "Project.Task");

using MainMission = TaskHandleAutoCompleteForMainMission;

namespace {

std::mutex s_InstanceMutex;
// Weak, so that publishing does not keep the instance alive; IsComplete then finds nothing once it
// is gone.
[[clang::no_destroy]] Weak<MainMission> s_Instance;

// A fault of the tables is told once, not at every change that asks again.
std::mutex s_FaultMutex;
// Keyed by the finished text, which contains the task and counter ids, so different pairs are told
// separately.
[[clang::no_destroy]] std::unordered_set<std::string> s_ToldFaults;

ON_FRESH_START(MainMissionCounterFaults) {
  const std::scoped_lock lock(s_FaultMutex);
  s_ToldFaults.clear();
}

void TellFault(std::string message) {
  {
    const std::scoped_lock lock(s_FaultMutex);
    if (!s_ToldFaults.insert(message).second) return;
  }
  // The message goes in as an argument, not as the format, so braces in it would do no harm.
  Log::Error("{0}", message);
}

/// The value of one counter of the task, after the talk rule; nothing when the tables leave it unknown.
std::optional<int64_t> CurrentValue(const Task* task, Tid counterTid, Task::CounterType counterType) {
  const Tid taskTid = task ? task->Tid() : 0;
  const std::optional<int64_t> read =
      TaskCounterManager::Instance()->ReadCounter(counterTid, task ? task->DynamicId() : 0);
  // A counter that cannot be read is no fault of the tables, so nothing is logged.
  if (!read) return std::nullopt;
  const RowPtr<CounterTable> counter = CounterTable::Get(counterTid);
  if (!counter) {
    TellFault(Format("The task {0}'s counter {1} has no row", taskTid, counterTid));
    return std::nullopt;
  }
  if (counter->type != CounterTypeCode::COMPLETE_NPC_TALK) return read;
  // Under All, a talk counter has at least 1 without a look at the task's talks.
  if (counterType == Task::CounterType::All) return std::max<int64_t>(*read, 1);

  // The first link of the counter names the talk, whose row gives the sprite to ask with.
  const std::optional<int64_t> talk = counter->link.empty() ? std::nullopt : ParseInt64(counter->link[0]);
  const RowPtr<NpcTalkTable> talkRow = talk ? NpcTalkTable::Get(*talk) : nullptr;
  const RowPtr<TaskConnectedTalkTable> connected = TaskConnectedTalkTable::Get(taskTid);
  if (!talkRow || !connected) {
    TellFault(Format("The task {0}'s talk counter {1} names no talk, nor a talk of the task", taskTid, counterTid));
    return std::nullopt;
  }
  for (const Tid start : connected->start_talk) {
    // One start talk whose chain can end the task is enough. The value is raised to 1 at least,
    // and a higher one stays.
    if (TalkManager::HasOverTalk(start, taskTid, talkRow->sprite)) return std::max<int64_t>(*read, 1);
  }
  // No connected talk ends the task, so the real count decides.
  return read;
}

int64_t StartValue(Ptr<const Dictionary<Tid, Int64>> startValueMap, Tid counterTid) {
  return startValueMap ? ValueOf(startValueMap->GetItem(counterTid)) : 0;
}

/// Whether the counter's progress reaches its target; an unknown value does not.
bool Reached(Ptr<const Task> task, Task::CounterType counterType, Ptr<const Dictionary<Tid, Int64>> startValueMap,
             Tid counterTid, int64_t target) {
  const std::optional<int64_t> current = CurrentValue(task.Get(), counterTid, counterType);
  if (!current) return false;
  const int64_t start = StartValue(startValueMap, counterTid);
  // From start 3 to 8 the progress is 5, which reaches a target of 5. Below 0 the direction turns:
  // from start 0 to -6 the progress is 6. Total does not turn, so there the same value gives -6
  // and misses the target.
  if (counterType == Task::CounterType::Total || *current >= 0) return *current - start >= target;
  return start - *current >= target;
}

}  // namespace

// Gives the talk code its judge at load time, without a uid, so the question is about uid 0.
ON_LOAD(MainMissionJudgesTalkTasks) {
  SpriteTaskCompletion::MainMissionComplete = [](Tid taskId) { return MainMission::IsComplete(taskId); };
}

// Hands the base class this class's own events, so that listeners of the framework's watcher do
// not hear them.
MainMission::TaskHandleAutoCompleteForMainMission()
    : TaskHandleAutoComplete(Events::Of<MainMission>(), /*requestsComplete=*/false) {}

bool MainMission::IsComplete(Tid taskTid, Uid taskUid) {
  Ref<MainMission> instance;
  {
    const std::scoped_lock lock(s_InstanceMutex);
    // The strong reference keeps the instance alive through the call below, which runs without the
    // lock.
    instance = s_Instance.Lock();
  }
  return instance && instance->IsCompleteHere(taskTid, taskUid);
}

void MainMission::Publish() {
  const std::scoped_lock lock(s_InstanceMutex);
  s_Instance = this;
}

bool MainMission::CheckTaskCounterReached(const Task& task) const {
  const auto action = TaskManager::ExternalAction();
  const orvanta::TaskCounters& targets = TaskManager::Catalogue()->GetTaskCounters(task.Tid());
  // Asked before the bridge, so a task without counters is reached even when there is no bridge.
  if (targets.Empty()) return true;
  if (!action) return false;
  return CheckReached(&task, action->GetTaskCounterType(task.Tid()), task.StartValueMap().Get(), targets);
}

bool MainMission::CheckReached(Ptr<const Task> task, Task::CounterType counterType,
                               Ptr<const Dictionary<Tid, Int64>> startValueMap, const orvanta::TaskCounters& targets) {
  // Needed for Any, which over an empty set would be false; it also answers before an unknown type
  // can throw.
  if (targets.Empty()) return true;
  switch (counterType) {
    case Task::CounterType::Total:
      return CheckReachedTotal(task, startValueMap, targets);
    case Task::CounterType::All:
      return CheckReachedAll(task, startValueMap, targets);
    case Task::CounterType::Any:
      return CheckReachedAny(task, startValueMap, targets);
  }
  throw std::out_of_range(Format("counterType [{0}]", static_cast<int32_t>(counterType)));
}

bool MainMission::CheckReachedTotal(Ptr<const Task> task, Ptr<const Dictionary<Tid, Int64>> startValueMap,
                                    const orvanta::TaskCounters& targets) {
  return std::ranges::all_of(targets, [&](const auto& counter) {
    return Reached(task, Task::CounterType::Total, startValueMap, counter.first, counter.second);
  });
}

bool MainMission::CheckReachedAll(Ptr<const Task> task, Ptr<const Dictionary<Tid, Int64>> startValueMap,
                                  const orvanta::TaskCounters& targets) {
  return std::ranges::all_of(targets, [&](const auto& counter) {
    return Reached(task, Task::CounterType::All, startValueMap, counter.first, counter.second);
  });
}

// Called directly with no targets, this gives false, where CheckReached gives true.
bool MainMission::CheckReachedAny(Ptr<const Task> task, Ptr<const Dictionary<Tid, Int64>> startValueMap,
                                  const orvanta::TaskCounters& targets) {
  return std::ranges::any_of(targets, [&](const auto& counter) {
    return Reached(task, Task::CounterType::Any, startValueMap, counter.first, counter.second);
  });
}

}  // namespace rules
