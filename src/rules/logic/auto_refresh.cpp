#include "rules/logic/auto_refresh.h"

#include "base/text/text.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/time/time.h"
#include "orvanta/timer/timer_manager.h"
#include "rules/base/visited_entities.h"
#include "rules/logic/compute_unit_code.schema.h"
#include "rules/logic/properties.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/runtime/tarnwick_utility.h"

namespace rules {
namespace {

/// A day or a week, as the two check steps see it.
struct Calendar {
  int64_t pointsProperty;
  int64_t lastRefreshProperty;
  int64_t length;
  /// In seconds, of the period that holds the moment in ms.
  int64_t (*startOf)(int64_t millisecond);
};

constexpr Calendar kDaily{logic::ComputeUnitCode::PropertyCode::FLUSH_TIME_CHECK_FOR_FIXED_EVERYDAY_TIME,
                          logic::DynamicPropertyCode::LAST_TIME_FOR_FIXED_EVERYDAY,
                          TarnwickAutoRefresh::kDayMilliseconds,
                          [](int64_t millisecond) { return Time::GetZeroTime(millisecond / 1000); }};
constexpr Calendar kWeekly{logic::ComputeUnitCode::PropertyCode::FLUSH_TIME_CHECK_FOR_FIXED_EVERY_WEEK_TIME,
                           logic::DynamicPropertyCode::LAST_TIME_FOR_FIXED_EVERY_WEEK,
                           TarnwickAutoRefresh::kWeekMilliseconds,
                           [](int64_t millisecond) { return Time::GetWeekZeroTime(millisecond) / 1000; }};

/// Another player's copies, shown on a visit, keep their own refresh times.
bool IsCopy(int64_t entityUid) { return VisitedEntities::EntityUids.Contains(entityUid); }

/// The points, or nothing, logged, when one of them is not a whole number.
std::optional<std::vector<int64_t>> ParsePoints(const std::vector<std::string>& texts, int64_t flowTid,
                                                Ptr<const Entity> entity) {
  std::vector<int64_t> points;
  for (const std::string& text : texts) {
    const std::optional<int64_t> point = ParseBareInt64(text);
    if (!point) {
      Log::Error("The refresh point \"{0}\" of flow {1} on entity {2} is not a whole number; the flow is not scheduled",
                 text, flowTid, entity->Uid());
      return std::nullopt;
    }
    points.push_back(*point);
  }
  return points;
}

int64_t NextMoment(const Calendar& calendar, int64_t flowTid, int64_t unitTid, Ptr<const Entity> entity, int64_t now) {
  const RowPtr<EntityFlowTable> flow = EntityFlowTable::Get(flowTid);
  if (!flow || !entity) return -1;
  const RowPtr<FlowVariant> variant = TarnwickUtility::VariantOf(*flow, entity);
  const RowPtr<EntityVariant> row = TarnwickUtility::VariantOf(entity);
  if (!variant || !row) return -1;

  const auto node = std::ranges::find_if(variant->computeUnits,
                                         [unitTid](const FlowNode& step) { return step.computeUnitTid == unitTid; });
  if (node == variant->computeUnits.end()) return -1;
  const int64_t* propertyId = node->staticPropertyMap.Find(calendar.pointsProperty);
  if (!propertyId) return -1;
  const auto texts = TarnwickUtility::GetStaticValue(row, entity->Uid(), *propertyId);
  if (!texts) return -1;
  const auto points = ParsePoints(*texts, flowTid, entity);
  if (!points) return -1;

  const Ref<Int64> lastRecord = As<Int64>(entity->DynamicPropertyMap()->GetItem(calendar.lastRefreshProperty));
  const int64_t last = lastRecord ? lastRecord->Value() : 0;
  if (last < 1) return now;
  if (points->empty()) return calendar.startOf(last) * 1000 + calendar.length;

  const int64_t start = calendar.startOf(now);
  // Earlier than the previous period's last moment: a refresh was missed altogether.
  if (last < (start + points->back()) * 1000 - calendar.length) return now;
  for (const int64_t point : *points) {
    // It may have passed already: the caller then runs the flow at once.
    if (const int64_t moment = (start + point) * 1000; last < moment) return moment;
  }
  return (start + points->front()) * 1000 + calendar.length;
}

/// The check steps of the flow's first variant, in order, each with its calendar's function; none for a flow that is
/// not one to refresh by itself. A step of a unit met before adds nothing: it would find the same first step.
std::vector<TarnwickAutoRefresh::RefreshFlow> CheckStepsOf(const EntityFlowTable& flow) {
  // Only those that the client may start: the local server runs them like any other.
  if (!flow.autoFlush || flow.hasRequestParam || !flow.allowClientExecute) return {};
  if (flow.flows.empty() || flow.flows[0].empty()) return {};
  std::vector<TarnwickAutoRefresh::RefreshFlow> checks;
  for (const FlowNode& node : flow.flows[0][0].computeUnits) {
    const RowPtr<ComputeUnitTable> unit = ComputeUnitTable::Get(node.computeUnitTid);
    if (unit && unit->hasRequestParam) return {};
    const auto same = [&node](const TarnwickAutoRefresh::RefreshFlow& check) {
      return check.unitTid == node.computeUnitTid;
    };
    if (std::ranges::any_of(checks, same)) continue;
    if (TarnwickAutoRefresh::CheckAutoRefreshForDay(node.computeUnitTid)) {
      checks.emplace_back(flow.tid, node.computeUnitTid, &TarnwickAutoRefresh::GetNextRefreshTimeForDay);
    } else if (TarnwickAutoRefresh::CheckAutoRefreshForWeek(node.computeUnitTid)) {
      checks.emplace_back(flow.tid, node.computeUnitTid, &TarnwickAutoRefresh::GetNextRefreshTimeForWeek);
    }
  }
  return checks;
}

}  // namespace

DESCRIBE(TarnwickAutoRefresh, "Project.Tarnwick");

bool TarnwickAutoRefresh::CheckAutoRefreshForDay(int64_t unitTid) {
  return unitTid == logic::ComputeUnitCode::FLUSH_TIME_CHECK_FOR_FIXED_EVERYDAY;
}

bool TarnwickAutoRefresh::CheckAutoRefreshForWeek(int64_t unitTid) {
  return unitTid == logic::ComputeUnitCode::FLUSH_TIME_CHECK_FOR_FIXED_EVERY_WEEK;
}

int64_t TarnwickAutoRefresh::GetNextRefreshTimeForDay(int64_t flowTid, int64_t unitTid, Ptr<const Entity> entity,
                                                      int64_t now) {
  return NextMoment(kDaily, flowTid, unitTid, entity, now);
}

int64_t TarnwickAutoRefresh::GetNextRefreshTimeForWeek(int64_t flowTid, int64_t unitTid, Ptr<const Entity> entity,
                                                       int64_t now) {
  return NextMoment(kWeekly, flowTid, unitTid, entity, now);
}

void TarnwickAutoRefresh::Initialize() {
  m_Stopped = false;
  WaitForTables();
}

void TarnwickAutoRefresh::WaitForTables() {
  if (m_Stopped) return;
  // Polled from the main thread, once a frame, so that the worker is never held.
  if (!EntityTable::s_Table.IsLoaded() || !EntityFlowTable::s_Table.IsLoaded() ||
      !ComputeUnitTable::s_Table.IsLoaded() || !TarnwickManager::Instance()) {
    return ThreadManager::Instance()->Do(this, nullptr, [this] { WaitForTables(); }, "TarnwickAutoRefresh.Initialize");
  }
  // Behind whatever the worker has under way, such as a login being applied.
  ThreadManager::Instance()->Do(this, [] {}, [this] { SetUp(); }, "TarnwickAutoRefresh.Initialize");
}

void TarnwickAutoRefresh::SetUp() {
  if (m_Ready || m_Stopped) return;
  // The tables stay as they are once in, so each flow's check steps are found once, not for every entity of its kind.
  for (const EntityFlowTable& flow : EntityFlowTable::Get()) {
    for (const RefreshFlow& check : CheckStepsOf(flow)) m_EntityFlowIdsMap[flow.entityTid].push_back(check);
  }
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  const Ref<EntityMap> entities = logic->GetEntities();
  for (const auto& [uid, entity] : *entities) OnEntityAdd(uid, entity);
  m_Subscriptions.push_back(entities->OnGenericItemAdd.Subscribe(
      this, [this](Ptr<Object>, const int64_t& uid, const Ref<Entity>& entity) { OnEntityAdd(uid, entity); }));
  m_Subscriptions.push_back(entities->OnGenericItemDeleted.Subscribe(
      this, [this](Ptr<Object>, const int64_t& uid, const Ref<Entity>& entity) { OnEntityDeleted(uid, entity); }));
  m_Subscriptions.push_back(logic->DynamicPropertyChangeEvent.Subscribe(this, &Self::OnDynamicPropertyChange));
  m_Ready = true;
}

TarnwickAutoRefresh::~TarnwickAutoRefresh() { RemoveTimers(); }

void TarnwickAutoRefresh::Shutdown() {
  m_Stopped = true;
  m_Subscriptions.clear();
  RemoveTimers();
  m_EntityFlowIdsMap.Clear();
  m_EntityComputeUnitMap.Clear();
  m_Ready = false;
}

void TarnwickAutoRefresh::OnEntityAdd(int64_t entityUid, Ptr<Entity> entity) {
  if (!entity || IsCopy(entityUid)) return;
  const std::vector<RefreshFlow>* flows = m_EntityFlowIdsMap.Find(entity->Tid());
  if (!flows) return;
  const int64_t now = Time::NowMillisecond();
  // A flow's later check step counts only when the earlier ones lack their configuration.
  std::vector<int64_t> scheduled;
  for (const auto& [flowTid, unitTid, function] : *flows) {
    if (std::ranges::find(scheduled, flowTid) != scheduled.end()) continue;
    const int64_t next = function(flowTid, unitTid, entity, now);
    if (next < 0) continue;
    scheduled.push_back(flowTid);
    if (now < next) {
      RegisterTimer(entityUid, next, flowTid, unitTid, function);
    } else {
      TarnwickManager::Instance()->Do(
          entityUid, flowTid,
          Callback<void(Uid, Tid, bool)>(this,
                                         [this, next, unitTid, function](Uid uid, Tid flow, bool success) {
                                           // On success the new last-refresh record schedules the next moment.
                                           if (!success) RegisterTimer(uid, next, flow, unitTid, function);
                                         }),
          {}, false);
    }
    m_EntityComputeUnitMap[entityUid] = {flowTid, unitTid};
  }
}

void TarnwickAutoRefresh::OnEntityDeleted(int64_t entityUid, Ptr<Entity>) {
  if (IsCopy(entityUid)) return;
  OrderedMap<int64_t, uint32_t>* timers = m_TimersMap.Find(entityUid);
  if (!timers) return;
  for (const uint32_t id : timers->Values()) TimerManager::Remove(id);
  timers->Clear();
}

void TarnwickAutoRefresh::OnDynamicPropertyChange(Ptr<Entity> entity, int64_t propertyId, const Any&, bool) {
  if (!entity || IsCopy(entity->Uid())) return;
  if (propertyId != kDaily.lastRefreshProperty && propertyId != kWeekly.lastRefreshProperty) return;
  // The maps and the timers belong to the main thread; the record is read there, once it is committed.
  ThreadManager::Instance()->DoInMainThread(
      this, [this, uid = entity->Uid(), propertyId] { Reschedule(uid, propertyId); },
      "TarnwickAutoRefresh.OnDynamicPropertyChange");
}

void TarnwickAutoRefresh::Reschedule(int64_t entityUid, int64_t propertyId) {
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  const Ref<Entity> entity = logic ? logic->GetEntity(entityUid) : nullptr;
  if (!m_EntityComputeUnitMap.Contains(entityUid) || !entity) return;
  const std::vector<RefreshFlow>* flows = m_EntityFlowIdsMap.Find(entity->Tid());
  if (!flows) return;
  const NextRefreshTime wanted =
      propertyId == kDaily.lastRefreshProperty ? &GetNextRefreshTimeForDay : &GetNextRefreshTimeForWeek;
  // Each of the entity's flows that checks this record: a farm's daily flow follows the daily record, even where its
  // weekly flow was scheduled last.
  for (const auto& [flowTid, unitTid, function] : *flows) {
    if (function != wanted) continue;
    const int64_t next = function(flowTid, unitTid, entity, Time::NowMillisecond());
    if (next >= 0) RegisterTimer(entityUid, next, flowTid, unitTid, function);
  }
}

void TarnwickAutoRefresh::RemoveTimer(int64_t entityUid, int64_t flowTid) {
  OrderedMap<int64_t, uint32_t>* timers = m_TimersMap.Find(entityUid);
  if (!timers) return;
  if (const uint32_t* id = timers->Find(flowTid)) {
    TimerManager::Remove(*id);
    timers->Remove(flowTid);
  }
}

void TarnwickAutoRefresh::RemoveTimers() {
  for (const auto& [uid, timers] : m_TimersMap) {
    for (const uint32_t id : timers.Values()) TimerManager::Remove(id);
  }
  m_TimersMap.Clear();
}

void TarnwickAutoRefresh::RegisterTimer(int64_t entityUid, int64_t next, int64_t flowTid, int64_t unitTid,
                                        NextRefreshTime function) {
  RemoveTimer(entityUid, flowTid);
  const int64_t delay =
      std::clamp<int64_t>(next - Time::NowMillisecond(), kMinimumDelay, std::numeric_limits<uint32_t>::max());
  const auto milliseconds = static_cast<uint32_t>(delay);
  const uint32_t id = TimerManager::Add(
      this, milliseconds, milliseconds, 1,
      [this, entityUid, next, flowTid, unitTid, function] { Run(entityUid, next, flowTid, unitTid, function); },
      "TarnwickAutoRefresh.RegisterTimer");
  if (id != 0) m_TimersMap[entityUid][flowTid] = id;
}

void TarnwickAutoRefresh::Run(int64_t entityUid, int64_t next, int64_t flowTid, int64_t unitTid,
                              NextRefreshTime function) {
  if (OrderedMap<int64_t, uint32_t>* timers = m_TimersMap.Find(entityUid)) timers->Remove(flowTid);
  TarnwickManager::Instance()->Do(
      entityUid, flowTid,
      Callback<void(Uid, Tid, bool)>(this,
                                     [this, next, unitTid, function](Uid uid, Tid flow, bool success) {
                                       int64_t moment = next;
                                       if (success) {
                                         const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
                                         moment = function(flow, unitTid, logic ? logic->GetEntity(uid) : nullptr,
                                                           Time::NowMillisecond());
                                       }
                                       // A failure waits a second, and tries again for as long as it fails.
                                       if (moment >= 0) RegisterTimer(uid, moment, flow, unitTid, function);
                                     }),
      {}, false);
}

}  // namespace rules
