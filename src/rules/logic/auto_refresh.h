#pragma once

#include "orvanta/base/singleton.h"
#include "rules/common.h"
#include "tarnwick/data_structure/entity.h"

namespace rules {

/// Runs the entities' daily and weekly refresh flows on time while the game is open. A refresh flow is an auto-flush
/// flow of the client's, without client parameters, that begins with a daily or weekly check step; its refresh points
/// are the check's static property, and its last refresh the check's dynamic property. Main thread, unless it says
/// otherwise.
class TarnwickAutoRefresh : public SingletonOf<TarnwickAutoRefresh> {
  REFLECTED(TarnwickAutoRefresh);

 public:
  static constexpr int64_t kDayMilliseconds = 86'400'000;
  static constexpr int64_t kWeekMilliseconds = 604'800'000;
  /// A failed run, or a moment that has passed, waits this long.
  static constexpr int64_t kMinimumDelay = 1000;

  /// The next refresh moment in ms: `now` when one is due, -1 without the configuration. Any thread.
  using NextRefreshTime = int64_t (*)(int64_t flowTid, int64_t unitTid, Ptr<const Entity> entity, int64_t now);
  /// A refresh flow, its check step and that step's calendar.
  struct RefreshFlow {
    int64_t flowTid = 0;
    int64_t unitTid = 0;
    NextRefreshTime function = nullptr;
  };

  static bool CheckAutoRefreshForDay(int64_t unitTid);
  static bool CheckAutoRefreshForWeek(int64_t unitTid);
  static int64_t GetNextRefreshTimeForDay(int64_t flowTid, int64_t unitTid, Ptr<const Entity> entity, int64_t now);
  static int64_t GetNextRefreshTimeForWeek(int64_t flowTid, int64_t unitTid, Ptr<const Entity> entity, int64_t now);

  /// Its timers go with it, rather than waiting, dead, in the timer's queue until their moment.
  ~TarnwickAutoRefresh() override;

  int32_t Priority() const override { return kLastPriority; }

  void OnEntityAdd(int64_t entityUid, Ptr<Entity> entity);
  void OnEntityDeleted(int64_t entityUid, Ptr<Entity> entity);
  /// On the worker, while a run or a reply is applied: hands the rescheduling to the main thread.
  void OnDynamicPropertyChange(Ptr<Entity> entity, int64_t propertyId, const Any& value, bool fromServer);
  /// Replaces the entity flow's timer, if it has one.
  void RegisterTimer(int64_t entityUid, int64_t next, int64_t flowTid, int64_t unitTid, NextRefreshTime function);

  /// Once the tables are in, behind the worker's work: indexes the refresh flows, schedules the entities there are,
  /// and follows the entity map. Initialize has it done; it does nothing a second time.
  void SetUp();
  /// Whether the set-up is done.
  bool Ready() const { return m_Ready; }
  /// The pending timers, by entity and flow.
  const OrderedMap<int64_t, OrderedMap<int64_t, uint32_t>>& Timers() const { return m_TimersMap; }

 protected:
  void Initialize() override;
  void Shutdown() override;

 private:
  struct Scheduled {
    int64_t flowTid = 0;
    int64_t unitTid = 0;
  };

  void WaitForTables();
  void Run(int64_t entityUid, int64_t next, int64_t flowTid, int64_t unitTid, NextRefreshTime function);
  void Reschedule(int64_t entityUid, int64_t propertyId);
  void RemoveTimer(int64_t entityUid, int64_t flowTid);
  void RemoveTimers();

  /// The check steps of the refresh flows of each entity kind, in table order and, within a flow, in step order.
  OrderedMap<int64_t, std::vector<RefreshFlow>> m_EntityFlowIdsMap;
  /// The refresh flow last scheduled for each entity; only those entities follow their last-refresh records.
  OrderedMap<int64_t, Scheduled> m_EntityComputeUnitMap;
  /// One timer for each entity flow.
  OrderedMap<int64_t, OrderedMap<int64_t, uint32_t>> m_TimersMap;
  std::vector<Subscription> m_Subscriptions;
  bool m_Ready = false;
  /// From Shutdown to the next Initialize: a wait for the tables or a set-up still queued then does nothing.
  bool m_Stopped = false;
};

}  // namespace rules
