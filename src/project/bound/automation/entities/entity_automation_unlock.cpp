/*
 * Answers whether a building is through each of two gates, display and unlock, which open when a
 * task named by one of its static properties is over. A query passes through GetStateInternal,
 * which replies from the gate's memory or resolves the task and files the building as through or
 * waiting. The first building to wait subscribes the gate's task handler; the handler later moves
 * buildings on, raises the events and lets go once none waits. Initialize has to fill the property
 * maps first, and until then a query answers false.
 */
#include "project/bound/automation/entities/entity_automation_unlock.h"

#include "base/system/fresh_start.h"
#include "base/text/text.h"
#include "binding/provider/entity/entity_provider.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "rules/base/data_sync_manager.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/runtime/tarnwick_utility.h"
#include "tarnwick/table/logic.schema.h"

namespace project {

/// One of the two gates: which property names its task, which buildings are through, and which wait on which task.
struct EntityAutomationUnlock::Gate {
  /// By entity kind, the static property that names the gate's task.
  OrderedMap<Tid, int64_t> taskStaticPropIdMap;
  /// The buildings through the gate.
  OrderedSet<Uid> overedEntityList;
  /// By task, the buildings that wait for it to end.
  OrderedMap<Tid, OrderedSet<Uid>> noOverTaskEntitiesMap;
  // Held only while noOverTaskEntitiesMap has an entry, so that task changes cost nothing when no
  // building waits.
  Subscription handler;

  bool IsWaiting(Uid uid) const {
    return std::ranges::any_of(noOverTaskEntitiesMap, [uid](const auto& entry) { return entry.second.Contains(uid); });
  }
  void Clear() {
    handler = {};
    taskStaticPropIdMap.Clear();
    overedEntityList.Clear();
    noOverTaskEntitiesMap.Clear();
  }
};

namespace {

struct UnlockState {
  // Main thread only.
  std::unique_ptr<EntityAutomationUnlock::Gate> display;
  std::unique_ptr<EntityAutomationUnlock::Gate> unlock;
  // For buildings still behind the unlock gate, whether the unlock task is complete. The entry
  // goes when that task is over.
  OrderedMap<Uid, bool> available;
  // Raised by each ShutdownState, so that a retry of Initialize scheduled before it does nothing.
  uint64_t session = 0;
};

constexpr ProfilerTag kUnlockInitializeTag = "EntityAutomationUnlock.Initialize";

Ref<Entity> FindEntity(Uid uid) {
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  return logic ? logic->GetEntity(uid) : nullptr;
}

bool IsTaskOver(Tid taskTid) {
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  return tasks && tasks->IsOver(taskTid);
}

bool IsTaskComplete(Tid taskTid) {
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  return tasks && tasks->IsComplete(taskTid);
}

UnlockState& U() {
  [[clang::no_destroy]] static UnlockState state{
      std::make_unique<EntityAutomationUnlock::Gate>(), std::make_unique<EntityAutomationUnlock::Gate>(), {}, 0};
  return state;
}

}  // namespace

DESCRIBE(AutomationUnlockTaskStaticProps::Item, "Project.Runtime.EntityStaticPropertyId")
    .Field(FIELD(entity))
    .Field(FIELD(entityLevel))
    .Field(FIELD(propIdForDisplayTask))
    .Field(FIELD(propIdForUnlockTask));
DESCRIBE(AutomationUnlockTaskStaticProps, "Project.Runtime.EntityStaticPropertyId").Field(FIELD(items));
DESCRIBE(EntityAutomationUnlock, "Project.Runtime.Automation");

// A building whose unlock was claimable is no longer so once its entry goes; whatever shows it hears so.
ON_FRESH_START(EntityAutomationUnlock) {
  // Gathered first, because ShutdownState empties the map that tells which buildings were
  // claimable.
  std::vector<Uid> claimable;
  for (const auto& [uid, available] : U().available) {
    if (available) claimable.push_back(uid);
  }
  EntityAutomationUnlock::ShutdownState();
  for (const Uid uid : claimable) EntityAutomationUnlock::OnUnlockAvailableChanged(uid, false);
  if (const Ptr<EntityAutomationUnlock> unlock = EntityAutomationUnlock::Instance()) unlock->Restart();
}

void EntityAutomationUnlock::Restart() { Initialize(); }

void EntityAutomationUnlock::Initialize() {
  const Ptr<DataSyncManager> sync = DataSyncManager::Instance();
  const Ptr<AutomationUnlockTaskStaticProps> props = AutomationUnlockTaskStaticProps::Instance();
  if (!sync || !sync->DataSyncComplete() || !props) {
    // Tries again each frame until the data is synced and the scene has its properties. The
    // session check ends a loop begun before a shutdown, which would otherwise run beside the one
    // that Restart begins.
    RoutineUtility::DelayOneFrame(
        this,
        [this, session = U().session] {
          if (session == U().session) Initialize();
        },
        kUnlockInitializeTag);
    return;
  }
  for (const AutomationUnlockTaskStaticProps::Item& item : props->items) {
    const Tid kind = item.entity ? item.entity->EntityTid() : 0;
    if (kind == 0) continue;
    U().display->taskStaticPropIdMap.Set(kind, item.propIdForDisplayTask);
    U().unlock->taskStaticPropIdMap.Set(kind, item.propIdForUnlockTask);
  }
}

// Reads the first of the property's values as a whole number. A value of "0" gives true with
// taskTid 0, meaning that no task guards the gate, whereas a missing or unreadable value gives
// false.
bool EntityAutomationUnlock::TryGetTaskTidByStaticPropId(Ptr<const Entity> entity, int64_t staticPropId, Tid& taskTid) {
  taskTid = 0;
  if (!entity) return false;
  const auto variant = rules::TarnwickUtility::VariantOf(entity);
  if (!variant) return false;
  const auto values = rules::TarnwickUtility::GetStaticValue(variant, entity->Uid(), staticPropId);
  if (!values || values->empty()) return false;
  const std::optional<Tid> parsed = ParseBareInt64(values->front());
  if (!parsed) return false;
  taskTid = *parsed;
  return true;
}

// True when the building is through the gate. The entity must not be null. taskTid is filled only
// when the building is resolved here; for one already filed as through or waiting it stays 0.
bool EntityAutomationUnlock::GetStateInternal(Ptr<const Entity> entity, Gate& gate, Tid& taskTid) {
  taskTid = 0;
  const Uid uid = entity->Uid();
  if (gate.overedEntityList.Contains(uid)) return true;
  if (gate.IsWaiting(uid)) return false;
  const int64_t* propId = gate.taskStaticPropIdMap.Find(entity->Tid());
  if (!propId || !TryGetTaskTidByStaticPropId(entity, *propId, taskTid)) return false;
  if (taskTid == 0) {
    gate.overedEntityList.Add(uid);
    return true;
  }
  // A task that is already a key was not over when its first building was filed, and the handler
  // removes the key once it is, so the task manager need not be asked again.
  if (OrderedSet<Uid>* set = gate.noOverTaskEntitiesMap.Find(taskTid)) {
    set->Add(uid);
    return false;
  }
  if (!IsTaskOver(taskTid)) {
    gate.noOverTaskEntitiesMap.Add(taskTid, {uid});
    return false;
  }
  gate.overedEntityList.Add(uid);
  return true;
}

bool EntityAutomationUnlock::GetDisplayState(Uid entityUid) {
  const Ref<Entity> entity = FindEntity(entityUid);
  if (!entity) return false;
  Gate& gate = *U().display;
  const bool wasEmpty = gate.noOverTaskEntitiesMap.Empty();
  Tid taskTid = 0;
  const bool state = GetStateInternal(entity, gate, taskTid);
  // Only the step from no waiting building to the first one subscribes; a second building finds
  // the map filled and shares the handler.
  if (wasEmpty && !gate.noOverTaskEntitiesMap.Empty())
    gate.handler = TaskHandleAutoComplete::TaskStateChangeEvent.Subscribe(&OnTaskStateChangedForDisplay);
  return state;
}

bool EntityAutomationUnlock::GetUnlockState(Uid entityUid) {
  const Ref<Entity> entity = FindEntity(entityUid);
  if (!entity) return false;
  Gate& gate = *U().unlock;
  const bool wasEmpty = gate.noOverTaskEntitiesMap.Empty();
  Tid taskTid = 0;
  const bool state = GetStateInternal(entity, gate, taskTid);
  // Seeded on the first query, because the handler hears only later changes and would miss a task
  // that is complete already. Later queries get taskTid 0 for a waiting building, so without the
  // Contains check they would overwrite the entry with the answer for task 0.
  if (!state && !U().available.Contains(entityUid)) U().available.Set(entityUid, IsTaskComplete(taskTid));
  if (wasEmpty && !gate.noOverTaskEntitiesMap.Empty())
    gate.handler = TaskHandleAutoComplete::TaskStateChangeEvent.Subscribe(&OnTaskStateChangedForUnlock);
  return state;
}

bool EntityAutomationUnlock::IsUnlockAvailable(Uid entityUid) {
  // GetUnlockState has to run first, as it creates the entry that the second half reads.
  return !GetUnlockState(entityUid) && U().available.GetOr(entityUid, false);
}

// Resolved afresh on each call and not from the gate's sets, so the task is still named after the
// building is unlocked.
Tid EntityAutomationUnlock::GetUnlockTask(Uid entityUid) {
  const Ref<Entity> entity = FindEntity(entityUid);
  const int64_t* propId = entity ? U().unlock->taskStaticPropIdMap.Find(entity->Tid()) : nullptr;
  Tid taskTid = 0;
  if (propId) TryGetTaskTidByStaticPropId(entity, *propId, taskTid);
  return taskTid;
}

void EntityAutomationUnlock::OnTaskStateChangedForDisplay(Ptr<Task> task, TaskState, TaskState newState) {
  if (!task || newState != TaskState::Over) return;
  Gate& gate = *U().display;
  const OrderedSet<Uid>* found = gate.noOverTaskEntitiesMap.Find(task->Tid());
  if (!found) return;
  // Copied, because removing the key destroys the set that found points to, and listeners may
  // query the gate during the loop.
  const OrderedSet<Uid> uids = *found;
  gate.noOverTaskEntitiesMap.Remove(task->Tid());
  for (const Uid uid : uids) {
    // A building that is gone is dropped without an event; if it comes back, its next query
    // resolves it anew.
    if (!FindEntity(uid)) continue;
    gate.overedEntityList.Add(uid);
    OnDisplayOpen(uid);
  }
  if (gate.noOverTaskEntitiesMap.Empty()) gate.handler = {};
}

// Works in two stages. If buildings 1 and 2 wait on a task, Complete marks both as available and
// leaves them waiting; Over then removes both marks, files them as through and raises OnUnlocked
// for each. A task that goes straight to Over skips the first stage, yet the false availability
// event still goes out.
void EntityAutomationUnlock::OnTaskStateChangedForUnlock(Ptr<Task> task, TaskState, TaskState newState) {
  if (!task || (newState != TaskState::Complete && newState != TaskState::Over)) return;
  Gate& gate = *U().unlock;
  const OrderedSet<Uid>* found = gate.noOverTaskEntitiesMap.Find(task->Tid());
  if (!found) return;
  const OrderedSet<Uid> uids = *found;
  if (newState == TaskState::Complete) {
    for (const Uid uid : uids) {
      U().available.Set(uid, true);
      OnUnlockAvailableChanged(uid, true);
    }
    return;
  }
  for (const Uid uid : uids) {
    U().available.Remove(uid);
    OnUnlockAvailableChanged(uid, false);
    gate.overedEntityList.Add(uid);
    OnUnlocked(uid);
  }
  gate.noOverTaskEntitiesMap.Remove(task->Tid());
  if (gate.noOverTaskEntitiesMap.Empty()) gate.handler = {};
}

bool EntityAutomationUnlock::IsListening(bool unlockGate) {
  return static_cast<bool>((unlockGate ? U().unlock : U().display)->handler);
}

void EntityAutomationUnlock::ShutdownState() {
  ++U().session;
  U().display->Clear();
  U().unlock->Clear();
  U().available.Clear();
}

}  // namespace project
