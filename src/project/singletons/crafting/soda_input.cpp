/*
 * Keeps two running totals of sodas still needed, one for main tasks and one for the tasks of
 * express orders. ExpressOrder finds the order entity, waits for its order map and announces it;
 * SodaInput then recounts on every change to that map. Main tasks take another path: task state
 * changes add or remove one task's demand at a time. Both paths store the demand per task, so that
 * what was added can later be taken out. Releasing drops the subscriptions and all the stored
 * state.
 */
#include "project/singletons/crafting/soda_input.h"

#include "base/text/text.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/task_manager.h"
#include "project/scene/other_player_display_manager.h"
#include "project/singletons/scene_configs.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/counters.schema.h"
#include "rules/table/entities.schema.h"
#include "rules/table/soda_making.schema.h"
#include "rules/table/tasks.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

namespace {

// A precondition of SodaInput, because AddMainTask counts nothing while the config is absent.
bool HasConfig() { return static_cast<bool>(SodaInputMonoConfig::Instance()); }

/// Adds to the total; an entry below 1 goes. Gives the new total.
int64_t AddTo(OrderedMap<Tid, int64_t>& totals, Tid soda, int64_t count) {
  // A soda without a total starts at 0 here. The reference must not be read after Remove, hence
  // the literal 0: a total of 5 with a count of -5 or -8 loses its entry and gives 0.
  int64_t& total = totals[soda];
  total += count;
  if (total >= 1) return total;
  totals.Remove(soda);
  return 0;
}

}  // namespace

DESCRIBE(ExpressOrder, "Project.Singletons");
DESCRIBE(SodaInput, "Project.Singletons");

void ExpressOrder::Derive() {
  // With an entity already present, no watch for later ones is set up.
  if (const Ref<Entity> entity = FirstEntityOf(EntityCodeCode::EXPRESS_ORDER)) return Bind(entity);
  // Kept to the end: a later express-order entity replaces the earlier one.
  s_EntityAdded = TarnwickManager::Instance()->GetEntities()->OnGenericItemAdd.Subscribe(
      [](Ptr<Object>, const int64_t& uid, const Ref<Entity>& entity) {
        // Entities that belong to the other-player display are passed over, so they never replace
        // the bound one.
        if (!entity || OtherPlayerDisplayManager::EntityUidSet.Contains(uid)) return;
        if (entity->Tid() == EntityCodeCode::EXPRESS_ORDER) Bind(entity);
      });
}

void ExpressOrder::Bind(Ptr<Entity> entity) {
  m_Entity = entity;
  s_OrderMap = nullptr;  // the orders are the entity's; a new one has none until its own come
  s_OrderMapWait.Start(entity->DynamicPropertyMap(), logic::DynamicPropertyCode::F_EXPRESS_ORDER_MAP,
                       [](Ptr<Orders> orders) {
                         // The map is stored before the event is raised, since OnOrderMap reads it
                         // back through OrderMap().
                         s_OrderMap = orders;
                         OnOrderMapCreate();
                       });
}

void ExpressOrder::Release() {
  s_EntityAdded = {};
  s_OrderMapWait.Stop();
  s_OrderMap = nullptr;
  m_Entity = nullptr;
}

// The order map is no precondition, as Derive copes with its coming later.
StateSingletonCore::Preconditions SodaInput::Ready() const { return {&HasConfig, &ready::Tasks}; }

void SodaInput::Derive() {
  // The orders may be bound before or after this runs: count them now, or once at their creation
  // event.
  if (ExpressOrder::OrderMap()) {
    OnOrderMap();
  } else {
    s_OrderMapCreate = ExpressOrder::OnOrderMapCreate.Subscribe(&OnOrderMap);
  }
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  // The walk is over a snapshot that the map takes under its lock, so the worker may change it meanwhile.
  for (const auto& [taskTid, instances] : tasks->GetTaskMap()) {
    // The first build raises no events; listeners read the totals instead.
    if (!tasks->IsOver(taskTid)) AddMainTask(taskTid, false, true);
  }
  AttachToTaskStateChange(&OnTaskStateChange);
}

// Sums a task's sodas from its input package and, if asked, its counters. Resources without a
// SodaWikiTable row are ignored. A soda in both sources is summed: 2 from the package and a
// counter target of 3 give 5.
SodaInput::Demand SodaInput::DemandOf(Tid taskTid, bool withCounters) {
  Demand demand;
  const auto catalogue = TaskManager::Catalogue();
  const Ptr<ResourceManager> resources = ResourceManager::Instance();
  if (const Tid package = catalogue->GetTaskInput(taskTid); package > 0 && resources) {
    for (const auto& [resource, count] : resources->ParsePackageResourceCount(package)) {
      if (SodaWikiTable::Get(resource)) demand[resource] += count;
    }
  }
  // Order tasks stop here: just their input package counts.
  if (!withCounters) return demand;
  for (const auto& [counter, target] : catalogue->GetTaskCounters(taskTid)) {
    const auto row = CounterTable::Get(counter);
    const std::string link = row && !row->link.empty() ? row->link.front() : std::string();
    // Only the counter's first link is looked at, and it counts only if it is the tid of a known
    // soda.
    const Tid soda = ParseBareInt64(link).value_or(0);
    if (soda != 0 && SodaWikiTable::Get(soda)) demand[soda] += target;
  }
  return demand;
}

// Counts a main task once, if its type is among the configured ones. With checkStoragePoint, an
// auto-start task whose owner task does not exist yet is parked under that owner, and
// OnTaskStateChange adds it later.
void SodaInput::AddMainTask(Tid taskTid, bool invokeEvent, bool checkStoragePoint) {
  const Ptr<SodaInputMonoConfig> config = SodaInputMonoConfig::Instance();
  // A task already counted is left alone; adding it twice would double its share of the totals.
  if (m_MainTaskSodaInputMap.Contains(taskTid) || !TaskManager::ExternalAction() || !config) return;
  const auto catalogue = TaskManager::ExternalAction();
  if (std::ranges::find(config->taskType, catalogue->GetTaskType(taskTid)) == config->taskType.end()) return;
  if (checkStoragePoint && catalogue->IsAutoStart(taskTid)) {
    const auto point = TaskMainStoragePointTable::Get(taskTid);
    if (point && !point->storage_point_owner.empty() &&
        !TaskManager::Instance()->GetTask(point->storage_point_owner.front())) {
      std::vector<Tid>& parked = m_MainTaskStoragePointListMap[point->storage_point_owner.front()];
      // The same task can come by more than once while its owner is absent, so it is parked only
      // once.
      if (std::ranges::find(parked, taskTid) == parked.end()) parked.push_back(taskTid);
      return;
    }
  }
  Demand demand = DemandOf(taskTid, true);
  if (demand.Empty()) return;
  // The demand has been moved into the map, so the loop walks the stored one.
  const Demand& stored = m_MainTaskSodaInputMap.Add(taskTid, std::move(demand));
  for (const auto& [soda, count] : stored) {
    const int64_t total = AddTo(m_SodaInputCountMapForMainTask, soda, count);
    if (invokeEvent) OnInputCountChangedForMainTask(soda, total);
  }
}

void SodaInput::RemoveMainTask(Tid taskTid) {
  for (const auto& [soda, count] : TakeFrom(m_MainTaskSodaInputMap, taskTid)) {
    // A total that has already gone is reported as 0 and not created anew with a negative count.
    const int64_t total =
        m_SodaInputCountMapForMainTask.Contains(soda) ? AddTo(m_SodaInputCountMapForMainTask, soda, -count) : 0;
    OnInputCountChangedForMainTask(soda, total);
  }
}

void SodaInput::OnTaskStateChange(Ptr<Task> task, TaskState, TaskState newState) {
  const Tid taskTid = task->Tid();
  // Any state change of an owner frees the tasks parked under it. The storage-point test is
  // skipped for them, so they cannot be parked again.
  for (const Tid parkedTask : TakeFrom(m_MainTaskStoragePointListMap, taskTid)) {
    if (!TaskManager::Instance()->IsOver(parkedTask)) AddMainTask(parkedTask, true, false);
  }
  if (newState == TaskState::Start) return AddMainTask(taskTid, true, true);
  // Over ends a main task's demand. An order task's demand ends sooner, at Complete, so both
  // states go on to the order part below.
  if (newState == TaskState::Over) {
    RemoveMainTask(taskTid);
  } else if (newState != TaskState::Complete) {
    return;
  }
  const Demand* order = m_OrderTaskSodaInputMap.Find(taskTid);
  if (!order) return;
  for (const auto& [soda, count] : *order) {
    if (m_SodaInputCountMapForOrder.Contains(soda)) AddTo(m_SodaInputCountMapForOrder, soda, -count);
  }
  // This comes after the loop, because the pointer leads into the entry being removed.
  m_OrderTaskSodaInputMap.Remove(taskTid);
  OnInputCountChangedForOrder();
}

void SodaInput::OnOrderMap() {
  s_OrderMapCreate = {};
  const Ref<ExpressOrder::Orders> orders = ExpressOrder::OrderMap();
  if (!orders) return;
  Recount();
  s_OrderMapChanged =
      orders->OnValueChanged.Subscribe([](Ptr<Object>, const Reference&, const Reference&) { Recount(); });
}

// Brings the order tasks in line with the order map. Each known task starts out as stale and is
// cleared when an order still lists it; what is left is dropped. The event is raised only if a
// task came or went.
void SodaInput::Recount() {
  const Ref<ExpressOrder::Orders> orders = ExpressOrder::OrderMap();
  if (!orders) return;
  OrderedSet<Tid> stale;
  for (const auto& [task, demand] : m_OrderTaskSodaInputMap) stale.Add(task);
  bool changed = false;
  for (const auto& [id, order] : orders) {
    if (!order || !order->Members().Tasks) continue;
    for (const Ref<Int64>& taskValue : order->Members().Tasks) {
      const Tid task = ValueOf(taskValue);
      const auto row = TaskTable::Get(task);
      // A held task that is complete or over is skipped before it can be cleared, so it stays
      // stale and goes.
      if (!row || row->input == 0 || TaskManager::Instance()->IsCompleteInputOrOver(task)) continue;
      if (m_OrderTaskSodaInputMap.Contains(task)) {
        stale.Remove(task);
        // Its stored demand is kept as it is. This also covers a task listed twice, which is added
        // only at its first mention.
        continue;
      }
      m_OrderTaskSodaInputMap.Add(task, DemandOf(task, false));
      changed = true;
    }
  }
  for (const Tid task : stale) m_OrderTaskSodaInputMap.Remove(task);
  changed |= !stale.Empty();
  if (!changed) return;
  // The totals are rebuilt from nothing: tasks needing 2 and 3 of a soda give 5, and once the
  // second goes the rebuild gives 2.
  m_SodaInputCountMapForOrder.Clear();
  for (const auto& [task, demand] : m_OrderTaskSodaInputMap) {
    for (const auto& [soda, count] : demand) m_SodaInputCountMapForOrder[soda] += count;
  }
  OnInputCountChangedForOrder();
}

// Neither count event is raised here, so listeners are not told that the totals are gone.
void SodaInput::Release() {
  DetachFromTaskStateChange(&OnTaskStateChange);
  s_OrderMapCreate = {};
  s_OrderMapChanged = {};
  m_MainTaskSodaInputMap.Clear();
  m_MainTaskStoragePointListMap.Clear();
  m_SodaInputCountMapForMainTask.Clear();
  m_OrderTaskSodaInputMap.Clear();
  m_SodaInputCountMapForOrder.Clear();
}

}  // namespace project
