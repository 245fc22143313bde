#pragma once

#include "orvanta/base/deferred_call.h"
#include "orvanta/task/handle/task_handle.h"

namespace orvanta {

/// Starts the tasks that start by themselves: after each login, and later when what held one back has changed. Such a
/// task waits for its owner to exist, for its condition to be complete, or for one of its limits. It vetoes nothing.
class TaskHandleAutoStart : public TaskHandle {
  REFLECTED(TaskHandleAutoStart);

 public:
  int32_t Priority() const override { return std::numeric_limits<int32_t>::max(); }
  void Initialize() override;
  void Shutdown() override;

 private:
  /// The waiting task tids, by the tid that they wait for.
  using Waiters = std::unordered_map<Tid, OrderedSet<Tid>>;

  struct LimitWatch {
    OrderedSet<Tid> waiting;
    /// On the limit's instance; or, while it has none, on each of its counters.
    Subscription onState;
    std::vector<Subscription> onCounters;
  };

  /// All that one login has built.
  struct Watch {
    Waiters taskOwnerMap, taskConditionMap;
    std::unordered_map<Tid, LimitWatch> waitToRunningTaskMap;
    Subscription onTaskAdd, onTaskComplete;
  };

  // Worker thread.
  void StartAll();
  void StartTask(Tid taskId);
  void RegisterEvent(Tid taskId, Tid limitId);
  void Wait(Waiters Watch::* waiters, Tid awaited, Tid taskId);

  // Main thread.
  void Wake(Waiters Watch::* waiters, Tid awaited, ProfilerTag tag);
  void OnValueChange(Tid limitId);
  void OnStarted(Tid taskId, Tid limitId);

  /// Guards m_Watch. Nothing that could change a task is called under it.
  std::mutex m_Mutex;
  /// From Initialize to Shutdown.
  std::optional<Watch> m_Watch;
};

}  // namespace orvanta
