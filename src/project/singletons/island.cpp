/*
 * Derives the state of areas and islands from the tables and the tasks, then keeps it current
 * through events. Island::Derive settles what is already done and files the rest in maps keyed by
 * the task that each entry waits for. OnTaskStateChange takes a finished task's entries out of
 * those maps, updates the sets and raises the events, and it detaches once nothing waits. Facility
 * does the same with a single set of tasks, while Ship only passes on new ships from two sources.
 */
#include "project/singletons/island.h"

#include "base/text/text.h"
#include "orvanta/task/task_manager.h"
#include "project/scene/other_player_display_manager.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/buildings.schema.h"
#include "rules/table/counters.schema.h"
#include "rules/table/entities.schema.h"
#include "rules/table/islands.schema.h"
#include "rules/table/tasks.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

namespace {

using Prop = logic::DynamicPropertyCode;

/// The compass whose hand-in the task's first counter counts, or none.
std::optional<Tid> CompassOf(Tid taskTid) {
  // A missing row, a first counter of another type or a link that is no plain integer all give
  // none. Later counters are not looked at.
  const auto task = TaskTable::Get(taskTid);
  if (!task || task->counter.empty()) return std::nullopt;
  const auto counter = CounterTable::Get(task->counter.front());
  if (!counter || counter->type != CounterTypeCode::COMMIT_COMPASS || counter->link.empty()) return std::nullopt;
  return ParseBareInt64(counter->link.front());
}

}  // namespace

DESCRIBE(Island, "Project.Singletons");
DESCRIBE(Facility, "Project.Singletons");
DESCRIBE(Ship, "Project.Singletons");

StateSingletonCore::Preconditions Island::Ready() const {
  return {&ready::Tasks, &ready::LogicInitialized, &ready::Entities};
}

bool Island::IsIslandVisited(Tid islandTid) {
  if (!m_VisitedIslandList) return false;
  // Scans the live list, so a newly visited island is found without any bookkeeping here.
  for (const Ref<Int64>& tid : m_VisitedIslandList) {
    if (ValueOf(tid) == islandTid) return true;
  }
  return false;
}

bool Island::IsDone(Tid taskTid) {
  if (TaskManager::Catalogue()->IsConditionTask(taskTid)) {
    if (TaskCounts(TaskCounting::AtComplete, taskTid)) return true;
    // OnTaskStateChange reads this set to choose the state it waits for. Without the note it would
    // wait for Over instead of Complete.
    m_ConditionTaskList.Add(taskTid);
    return false;
  }
  return TaskCounts(TaskCounting::AtOver, taskTid);
}

bool Island::AnyPending() {
  // The compass map is left out: it is a lookup for callers, and no entry in it waits for a task.
  return !m_UnlockTaskTidAreaTidesMap.Empty() || !m_OpenTaskTidIslandTidesMap.Empty() ||
         !m_UnlockTaskTidIslandTidesMap.Empty() || !m_CloseTaskTidIslandTidesMap.Empty();
}

void Island::Derive() {
  if (const Ref<Entity> base = FirstEntityOf(EntityCodeCode::BASE)) {
    m_VisitedIslandList = PropertyOf<List<Int64>>(base->DynamicPropertyMap(), Prop::F_BASE_VISITED_ISLAND_LIST);
  }
  if (m_VisitedIslandList) {
    // Islands visited before now fill the sea areas without an event; only later additions are
    // announced.
    for (const Ref<Int64>& islandTid : m_VisitedIslandList) {
      if (const auto island = IslandTable::Get(ValueOf(islandTid))) m_VisitedSeaAreaList.Add(island->sea_area);
    }
    s_VisitedIslandAdd = m_VisitedIslandList->OnGenericItemAdd.Subscribe(&OnVisitedIslandAdd);
  }

  // Areas come first, because the island tests below read the set of unlocked areas.
  for (const IslandAreaTable& area : IslandAreaTable::Get()) {
    if (area.unlock_task == 0 || IsDone(area.unlock_task)) {
      m_UnlockedAreaList.Add(area.tid);
      continue;
    }
    m_UnlockTaskTidAreaTidesMap[area.unlock_task].push_back(area.tid);
    // Only an area that is still locked gets a compass entry.
    if (const auto compass = CompassOf(area.unlock_task)) m_CompassTidIslandAreaTidesMap[*compass].push_back(area.tid);
  }

  for (const IslandTable& island : IslandTable::Get()) {
    const Tid tid = island.tid;
    // Each test: its task, where it waits, whether an absent task counts as done, and what doing it does.
    if (island.unlock_condition == 0 || IsDone(island.unlock_condition)) {
      // An island whose own condition is met but whose area is locked is filed nowhere. It is
      // unlocked later through the island list of its area's row.
      if (island.island_area == 0 || m_UnlockedAreaList.Contains(island.island_area)) m_UnlockedIslandList.Add(tid);
    } else {
      m_UnlockTaskTidIslandTidesMap[island.unlock_condition].push_back(tid);
    }
    // Closing is settled before opening, since the test for an open island reads the closed set.
    // For this field 0 means that the island never closes, whereas 0 in the other conditions means
    // already met.
    if (island.shutdown != 0) {
      if (IsDone(island.shutdown)) {
        m_ClosedIslandList.Add(tid);
      } else {
        m_CloseTaskTidIslandTidesMap[island.shutdown].push_back(tid);
      }
    }
    if (island.condition == 0 || IsDone(island.condition)) {
      if (!m_ClosedIslandList.Contains(tid) && m_UnlockedIslandList.Contains(tid)) m_OpenedIslandList.Add(tid);
    } else {
      m_OpenTaskTidIslandTidesMap[island.condition].push_back(tid);
    }
  }
  // With nothing left to wait for, task changes are not followed at all.
  if (AnyPending()) AttachToTaskStateChange(&OnTaskStateChange);
}

// Applies one finished task to everything filed under it: closings, then areas with their islands,
// then single islands, then openings. The order matters, because each step reads sets that the
// earlier ones have filled.
void Island::OnTaskStateChange(Ptr<Task> task, TaskState, TaskState newState) {
  const Tid taskTid = task->Tid();
  // Most task changes concern no island, so they leave before anything is touched.
  if (!m_UnlockTaskTidAreaTidesMap.Contains(taskTid) && !m_OpenTaskTidIslandTidesMap.Contains(taskTid) &&
      !m_UnlockTaskTidIslandTidesMap.Contains(taskTid) && !m_CloseTaskTidIslandTidesMap.Contains(taskTid)) {
    return;
  }
  // A condition task counts once it is Complete; for such a task a change to Over is ignored here,
  // and for the others a change to Complete is.
  const TaskState counting = m_ConditionTaskList.Contains(taskTid) ? TaskState::Complete : TaskState::Over;
  if (newState != counting) return;

  // Closing goes first, so an island that this same task closes is rejected by the opening loop
  // below.
  for (const Tid island : TakeFrom(m_CloseTaskTidIslandTidesMap, taskTid)) {
    m_ClosedIslandList.Add(island);
    OnIslandClosed(island);
  }
  // A set, so an island that is both unlocked and due to open by this task is opened and announced
  // once.
  OrderedSet<Tid> candidates;
  OrderedSet<Tid> unlockedWithArea;
  const bool hasAreas = m_UnlockTaskTidAreaTidesMap.Contains(taskTid);
  const std::vector<Tid> areas = TakeFrom(m_UnlockTaskTidAreaTidesMap, taskTid);
  for (const Tid area : areas) {
    m_UnlockedAreaList.Add(area);
    const auto row = IslandAreaTable::Get(area);
    if (!row) continue;
    for (const Tid island : row->islands) {
      unlockedWithArea.Add(island);
      m_UnlockedIslandList.Add(island);
      OnIslandUnlocked(island);
      candidates.Add(island);
    }
  }
  for (const Tid island : TakeFrom(m_UnlockTaskTidIslandTidesMap, taskTid)) {
    // One task can unlock an area and also an island in it; the island has then been announced
    // already.
    if (unlockedWithArea.Contains(island)) continue;
    const auto row = IslandTable::Get(island);
    if (!row) continue;
    if (row->island_area != 0 && !m_UnlockedAreaList.Contains(row->island_area)) continue;
    m_UnlockedIslandList.Add(island);
    OnIslandUnlocked(island);
    candidates.Add(island);
  }
  for (const Tid island : TakeFrom(m_OpenTaskTidIslandTidesMap, taskTid)) candidates.Add(island);
  for (const Tid island : candidates) {
    // An island whose opening condition is met may still be locked or already closed, and then it
    // does not open.
    if (m_ClosedIslandList.Contains(island) || !m_UnlockedIslandList.Contains(island)) continue;
    m_OpenedIslandList.Add(island);
    OnIslandOpened(island);
  }
  if (hasAreas) {
    // Areas are announced last, when the sets already hold their islands, so a listener sees the
    // finished state.
    for (const Tid area : areas) OnIslandAreaUnlocked(area);
  }
  if (!AnyPending()) DetachFromTaskStateChange(&OnTaskStateChange);
}

void Island::OnVisitedIslandAdd(Ptr<Object>, const int32_t&, const Ref<Int64>& islandTid) {
  const Tid tid = ValueOf(islandTid);
  const auto island = IslandTable::Get(tid);
  if (!island) return;
  // Add is true only for a sea area not seen before. A second island in the same area raises just
  // the island event, and a new area is announced ahead of its island.
  if (m_VisitedSeaAreaList.Add(island->sea_area)) OnVisitedSeaAreaAdded(island->sea_area);
  OnVisitedIslandAdded(tid);
}

void Island::Release() {
  // Detaches and unsubscribes before clearing, so no handler stays registered to fill the emptied
  // sets.
  DetachFromTaskStateChange(&OnTaskStateChange);
  s_VisitedIslandAdd = {};
  m_VisitedIslandList = nullptr;
  m_VisitedSeaAreaList.Clear();
  for (TidsMap* map : {&m_OpenTaskTidIslandTidesMap, &m_UnlockTaskTidIslandTidesMap, &m_CloseTaskTidIslandTidesMap,
                       &m_UnlockTaskTidAreaTidesMap, &m_CompassTidIslandAreaTidesMap}) {
    map->Clear();
  }
  for (OrderedSet<Tid>* set :
       {&m_OpenedIslandList, &m_UnlockedIslandList, &m_ClosedIslandList, &m_UnlockedAreaList, &m_ConditionTaskList}) {
    set->Clear();
  }
}

void Facility::Derive() {
  for (const FacilityTaskExtensionTable& row : FacilityTaskExtensionTable::Get()) {
    // Only tasks not yet over are kept, so facilities unlocked earlier are never announced.
    if (!TaskCounts(TaskCounting::AtOver, row.tid)) m_LockingFacilityTaskList.Add(row.tid);
  }
  if (!m_LockingFacilityTaskList.Empty()) AttachToTaskStateChange(&OnTaskStateChangeEvent);
}

void Facility::OnTaskStateChangeEvent(Ptr<Task> task, TaskState, TaskState newState) {
  if (newState != TaskState::Over) return;
  // Removing doubles as the test: a task that is not in the set is ignored, and a facility is
  // announced once.
  if (!m_LockingFacilityTaskList.Remove(task->Tid())) return;
  OnFacilityUnlocked(task->Tid());
  // The last unlocked facility ends the watch.
  if (m_LockingFacilityTaskList.Empty()) DetachFromTaskStateChange(&OnTaskStateChangeEvent);
}

void Facility::Release() {
  DetachFromTaskStateChange(&OnTaskStateChangeEvent);
  m_LockingFacilityTaskList.Clear();
}

void Ship::Derive() {
  // Subscribed before the store is looked up, so new ship entities are announced even if there is
  // no store.
  s_EntityAdded = TarnwickManager::Instance()->GetEntities()->OnGenericItemAdd.Subscribe(
      [](Ptr<Object>, const int64_t& uid, const Ref<Entity>& entity) {
        if (!entity || OtherPlayerDisplayManager::EntityUidSet.Contains(uid)) return;
        // Of the remaining entities only ships count, and one without a ship tid property is not
        // announced.
        if (entity->Tid() != EntityCodeCode::SHIP) return;
        if (const Ref<Int64> ship = PropertyOf<Int64>(entity->DynamicPropertyMap(), Prop::F_SHIP_TID)) {
          OnNewShipGet(ship->Value());
        }
      });
  const Ref<Entity> store = FirstEntityOf(EntityCodeCode::SHIP_STORE);
  if (!store) return;
  m_OwnedMainShipTidList = PropertyOf<List<Int64>>(store->DynamicPropertyMap(), Prop::F_DOCK_OWNED_MAINSHIP_LIST);
  if (!m_OwnedMainShipTidList) return;
  // Ships already in the list are not announced, only those that join it from now on.
  s_OwnedMainShipTidAdd = m_OwnedMainShipTidList->OnGenericItemAdd.Subscribe(
      [](Ptr<Object>, const int32_t&, const Ref<Int64>& ship) { OnNewShipGet(ValueOf(ship)); });
}

void Ship::Release() {
  s_EntityAdded = {};
  s_OwnedMainShipTidAdd = {};
  m_OwnedMainShipTidList = nullptr;
}

}  // namespace project
