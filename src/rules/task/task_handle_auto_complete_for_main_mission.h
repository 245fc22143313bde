#pragma once

#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "rules/common.h"

namespace rules {

/// Knows which tasks are complete on this client alone, for the main mission's screens: like the framework's watcher,
/// but a talk-completion counter counts as reached as soon as one of the task's connected talks can end the task, and
/// it asks for nothing. Its events are its own.
class TaskHandleAutoCompleteForMainMission : public TaskHandleAutoComplete,
                                             public orvanta::TaskWatchEvents<TaskHandleAutoCompleteForMainMission> {
  REFLECTED(TaskHandleAutoCompleteForMainMission);

 public:
  TaskHandleAutoCompleteForMainMission();

  // Main thread, after the commit, as the framework's watcher raises its own.
  using Own = orvanta::TaskWatchEvents<TaskHandleAutoCompleteForMainMission>;
  using Own::TaskStateChangeEvent, Own::TaskCompleteEvent, Own::TaskUnCompleteEvent, Own::TaskDeleteEvent,
      Own::ResourceAddEvent, Own::ResourceDeleteEvent, Own::ResourceCountChangedEvent, Own::CurrencyCountChangedEvent;

  /// Uid 0 asks for the first instance, or for a condition task by its tid. False while nobody is logged in. Any
  /// thread.
  static bool IsComplete(Tid taskTid, Uid taskUid = 0);

  /// Each counter against its own target: Total by plain progress, All and Any counting a value below 0 downward.
  static bool CheckReached(Ptr<const Task> task, Task::CounterType counterType,
                           Ptr<const Dictionary<Tid, Int64>> startValueMap, const orvanta::TaskCounters& targets);
  static bool CheckReachedTotal(Ptr<const Task> task, Ptr<const Dictionary<Tid, Int64>> startValueMap,
                                const orvanta::TaskCounters& targets);
  static bool CheckReachedAll(Ptr<const Task> task, Ptr<const Dictionary<Tid, Int64>> startValueMap,
                              const orvanta::TaskCounters& targets);
  static bool CheckReachedAny(Ptr<const Task> task, Ptr<const Dictionary<Tid, Int64>> startValueMap,
                              const orvanta::TaskCounters& targets);

 protected:
  bool CheckTaskCounterReached(const Task& task) const override;
  void Publish() override;
};

}  // namespace rules
