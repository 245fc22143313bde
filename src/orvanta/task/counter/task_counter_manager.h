#pragma once

#include "orvanta/task/counter/task_counter_external_action.h"
#include "orvanta/transaction/transaction_manager.h"

namespace orvanta {

/// Counts what the player does, for tasks to test. See docs/framework/tasks.md. Any thread.
///
///     TaskCounterManager::Instance()->Add(kCatchFish, 1, nullptr, {fishTid});
///
/// Using a plain counter as a dynamic one, or the reverse, is logged and does nothing.
class TaskCounterManager : public SingletonOf<TaskCounterManager>, public ITransaction {
  REFLECTED(TaskCounterManager);

 public:
  /// May be absent. Install it before the singletons are initialised.
  static std::shared_ptr<ITaskCounterExternalAction> ExternalAction();
  static void SetExternalAction(std::shared_ptr<ITaskCounterExternalAction> action);

  int32_t Priority() const override { return TransactionManager::Instance()->Priority() + 100; }

  const Ref<CounterMap>& GetCounterMap() const { return m_CounterMap; }
  const Ref<DynamicCounterMap>& GetDynamicCounterMap() const { return m_DynamicCounterMap; }

  // The live values. A counter that is not there is logged, and gives none.
  Ref<Int64> GetCounter(Tid counterTid) const;
  Ref<CounterMap> GetCounters(Tid counterTid) const;
  /// Dynamic id 0 is the plain counter. It adds a missing value, which throws while another thread has a transaction;
  /// ReadCounter is for whoever only wants the number.
  Ref<Int64> GetCounter(Tid counterTid, int64_t dynamicId);
  /// The value that GetCounter would give, changing nothing.
  std::optional<int64_t> ReadCounter(Tid counterTid, int64_t dynamicId = 0) const;

  // With a server these are requests, and the callback gets the verdict. Without one the worker makes the change: at
  // once if it is the caller, and then there is no callback; nor is there when the event selects no counter.

  /// Never leaves a counter below 0.
  void Add(Tid counterType, int64_t value, ResultCallback callback = {}, ExtTypes extTypes = {});
  void Reset(Tid counterType, int64_t value, ResultCallback callback = {}, ExtTypes extTypes = {});
  /// Raises the counters to at least `value`.
  void SetMax(Tid counterType, int64_t value, ResultCallback callback = {}, ExtTypes extTypes = {});
  void AddForDynamic(Tid counterType, int64_t dynamicId, int64_t value, ResultCallback callback = {},
                     ExtTypes extTypes = {});
  void ResetForDynamic(Tid counterType, int64_t dynamicId, int64_t value, ResultCallback callback = {},
                       ExtTypes extTypes = {});
  void SetMaxForDynamic(Tid counterType, int64_t dynamicId, int64_t value, ResultCallback callback = {},
                        ExtTypes extTypes = {});

  // The same for one counter, named by its tid and changed here whether or not there is a server.
  void OnTaskCounterAdd(const TaskCounterReceiveMessage& message);
  void OnTaskCounterReset(const TaskCounterReceiveMessage& message);

  /// Main thread: (counter tid, dynamic id, old value, value), for the counters that existed after the latest login.
  Event<Tid, int64_t, int64_t, int64_t> OnCounterChange;

 protected:
  void Initialize() override;
  void Shutdown() override;

 private:
  struct Operation;
  /// Nothing for a plain counter.
  using DynamicId = std::optional<int64_t>;

  static const Operation kAdd, kReset, kSetMax;

  void Change(const Operation& operation, Tid counterType, DynamicId dynamicId, int64_t value, ResultCallback callback,
              ExtTypes extTypes);
  void ChangeByPush(const Operation& operation, const TaskCounterReceiveMessage& message);
  void ChangeLocally(const Operation& operation, std::vector<Tid> counterIds, DynamicId dynamicId, int64_t value,
                     ResultCallback callback);
  bool Apply(const Operation& operation, std::span<const Tid> counterIds, DynamicId dynamicId, int64_t value);
  Ref<Int64> FindDynamic(Tid counterTid, int64_t dynamicId) const;

  void OnLogin(Ptr<CounterMap> counterMap, Ptr<DynamicCounterMap> dynamicCounterMap);
  void AddMissingCounters(Ptr<CounterMap> counters, Ptr<DynamicCounterMap> dynamicCounters) const;
  void WatchValue(Tid counterTid, int64_t dynamicId, Ptr<Int64> counter);
  void WatchValues(Tid counterTid, Ptr<CounterMap> counters);

  void Commit() override { DataPersistent(); }
  void DataPersistent();

  const Ref<CounterMap> m_CounterMap = CounterMap::New();
  const Ref<DynamicCounterMap> m_DynamicCounterMap = DynamicCounterMap::New();

  std::mutex m_SubscriptionsMutex;
  /// One for each value and for each dynamic counter's map, which keep their place for life.
  std::unordered_map<Ref<Object>, Subscription> m_Subscriptions;
};

}  // namespace orvanta
