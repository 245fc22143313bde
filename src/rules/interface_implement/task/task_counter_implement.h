#pragma once

#include "orvanta/task/counter/task_counter_external_action.h"
#include "rules/common.h"
#include "rules/interface_implement/external_action_implement.h"

namespace rules {

namespace pb {
class task_login;
}

class PendingMaxima;

/// The game's side of the counters: the tables, the login section, requests and pushes, and the client's own changes
/// into data_sync. See docs/framework/tasks.md.
class TaskCounterImplement : public ExternalActionImplement<ITaskCounterExternalAction> {
 public:
  /// (counter tid, dynamic id, value, trace id)
  using PushEvent = Event<Tid, int64_t, int64_t, int64_t>;

  /// TaskCounterManager's external action, if it is one of these.
  static std::shared_ptr<TaskCounterImplement> Installed();

  TaskCounterImplement();

  /// Makes the counters those of the login section. Worker thread.
  void Login(const pb::task_login& login);
  static Ref<CounterMap> DataPersistentReadCounter(const pb::task_login& login);
  static Ref<DynamicCounterMap> DataPersistentReadDynamicCounter(const pb::task_login& login);

  // Main thread, for each push and before the counter changes: the amount added, or the value set.
  static inline PushEvent OnCounterValueAdd;
  static inline PushEvent OnCounterValueChange;

  std::span<const Tid> GetCounters() const override;
  Tid GetCounterType(Tid counterId) const override;
  bool IsDynamic(Tid counterType) const override;
  /// At most one.
  std::vector<Tid> GetCountersByType(Tid counterType, const ExtTypes& extTypes) const override;

  // A request that is sent is answered once, on the main thread, also if it fails. Nothing is sent or answered in a
  // check run, for an event without a counter, or for a reset to the present value.
  void RequestClientEventAdd(const CounterEvent& event, ResultCallback callback) override;
  void RequestClientEventReset(const CounterEvent& event, ResultCallback callback) override;
  /// Answers true at once if the counter is that high already, or if a plain event has no counter. While a higher value
  /// is on its way, that is asked for again.
  void RequestClientEventSetMax(const CounterEvent& event, ResultCallback callback) override;

  void RegisterTaskCounterAdd(ChangeCallback callback) override;
  void RegisterTaskCounterReset(ChangeCallback callback) override;
  void DataPersistentWriteCounter(const CounterMap& data) override;
  void DataPersistentWriteDynamicCounter(const DynamicCounterMap& data) override;

 private:
  const Ref<PendingMaxima> m_Maxima;

  mutable std::mutex m_Mutex;
  /// Filled on first use, under m_Mutex.
  mutable std::vector<Tid> m_AllCounterIds;
};

}  // namespace rules
