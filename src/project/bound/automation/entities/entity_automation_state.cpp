/*
 * Follows which insects work at which building and keeps one automation task per building in step
 * with that. Initialization indexes the insects, subscribes to their changes, loads the stored
 * maps and then creates the tasks; later a moved insect or a new last execute time restarts or
 * creates a task, and a stop cleans up after it. The shared store is guarded by one mutex for this
 * state and separate ones for the counts and start times. Changes are made under a lock and their
 * events raised after it is released. Shutdown empties the session's state, and initialization has
 * to run again before tasks return.
 */
#include "project/bound/automation/entities/entity_automation_state.h"
#include "project/bound/automation/entities/entity_automation_store.h"

#include "base/system/fresh_start.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/time/time.h"
#include "project/bound/automation/automation_step_info_run_flow.h"
#include "project/bound/automation/automation_task_manager.h"
#include "rules/base/data_sync_manager.h"
#include "rules/logic/insects/insect.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/automation.schema.h"
#include "rules/table/container.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

using automation_store::Info;
using automation_store::RunningTime;
using automation_store::S;
using automation_store::Store;
using logic::DynamicPropertyCode;

/// Set around a stop that the store makes itself, on its thread.
thread_local bool t_IgnoreTaskStopEvent = false;

constexpr ProfilerTag kSettleCutFlowsTag = "EntityAutomationState.SettleCutFlows";

// Null for a resource without insect data; callers take that as a sign to skip it.
Ref<Int64> WorkEntityOf(Ptr<const Resource> insect) {
  const Ref<DSInsectData> data = logic::InsectDataOf(insect);
  return data ? data->Members().WorkEntityUid : nullptr;
}

Ptr<AutomationTaskManager> RunningScheduler() { return AutomationTaskManager::Instance(); }

}  // namespace

namespace automation_store {

// Built on first use and never destroyed, so code that still runs while the process exits can
// reach it.
Store& S() {
  [[clang::no_destroy]] static Store store;
  return store;
}

}  // namespace automation_store

DESCRIBE(EntityAutomationState, "Project.Runtime.Automation");

// A logout keeps the lockouts and the shortage flag, which only their causes end; a fresh start drops them as well,
// and says that each lockout and the shortage ended to whatever still shows them.
ON_FRESH_START(EntityAutomationState) {
  EntityAutomationState::ShutdownState();
  bool ended = false;
  std::vector<Uid> unlocked;
  {
    const std::lock_guard lock(S().mutex);
    // The keys are taken before the clear, because the events are raised only once the lock is
    // gone.
    unlocked = S().lockouts.Keys();
    S().lockouts.Clear();
    ended = std::exchange(S().noEnough, false);
  }
  for (const Uid entityUid : unlocked) EntityAutomationState::OnEntityLockoutStateChanged(entityUid);
  if (ended) EntityAutomationState::OnBubbleNoEnoughStateChanged(false);
}

// Work, windows and lockouts

void EntityAutomationState::SetEntityWorkTid(Uid entityUid, Tid workTid) {
  {
    const std::lock_guard lock(S().mutex);
    S().workTids.Set(entityUid, workTid);
  }
  // Raised on each call, also when the same work is set again.
  OnEntityWorkChanged(entityUid, workTid);
}

// The out parameter is written only when a task is found and may be null if just the presence
// matters. The reference handed out keeps the task alive after the lock is released.
bool EntityAutomationState::IsEntityTaskExist(Uid entityUid, Ref<AutomationTask>* task) {
  const std::lock_guard lock(S().mutex);
  const Ref<AutomationTask>* found = S().tasks.Find(entityUid);
  if (found && task) *task = *found;
  return found != nullptr;
}

void EntityAutomationState::SetTaskRunningTime(Uid entityUid, RunningTime time) {
  {
    const std::lock_guard lock(S().mutex);
    S().running.Set(entityUid, time);
  }
  OnTaskRunningTimeChanged(entityUid, time);
}

void EntityAutomationState::RemoveRunningTime(Uid entityUid) {
  bool removed = false;
  {
    const std::lock_guard lock(S().mutex);
    removed = S().running.Remove(entityUid);
  }
  // Zeros tell listeners that the window is gone; a building that had none causes no event, so
  // repeated calls are harmless.
  if (removed) OnTaskRunningTimeChanged(entityUid, {0, 0});
}

bool EntityAutomationState::IsEntityLockout(Uid entityUid, Tid* stateCode) {
  const std::lock_guard lock(S().mutex);
  const Tid* found = S().lockouts.Find(entityUid);
  if (found && stateCode) *stateCode = *found;
  return found != nullptr;
}

// A code without a table row is refused before anything changes. Otherwise the running window goes
// first, so listeners of the lockout no longer find one, and an earlier code is replaced.
bool EntityAutomationState::MarkEntityLockout(Uid entityUid, Tid stateCode) {
  if (!EntityLockoutTable::Get(stateCode)) return false;
  RemoveRunningTime(entityUid);
  {
    const std::lock_guard lock(S().mutex);
    S().lockouts.Set(entityUid, stateCode);
  }
  OnEntityLockoutStateChanged(entityUid);
  return true;
}

bool EntityAutomationState::RemoveEntityLockoutMark(Uid entityUid) {
  bool removed = false;
  {
    const std::lock_guard lock(S().mutex);
    removed = S().lockouts.Remove(entityUid);
  }
  if (removed) OnEntityLockoutStateChanged(entityUid);
  return removed;
}

// Snapshots

std::vector<Ref<Resource>> EntityAutomationState::GetInsectListByEntityUid(Uid entityUid) {
  // Returns a copy, as the snapshots below do, so the caller can walk it while insects come and
  // go.
  const std::lock_guard lock(S().mutex);
  const auto* found = S().insects.Find(entityUid);
  return found ? *found : std::vector<Ref<Resource>>();
}

OrderedMap<Uid, Ref<AutomationTask>> EntityAutomationState::EntityTaskMap() {
  const std::lock_guard lock(S().mutex);
  return S().tasks;
}

OrderedMap<Uid, Info> EntityAutomationState::BubblePreDeductMap() {
  const std::lock_guard lock(S().mutex);
  return S().reservations;
}

OrderedMap<Uid, RunningTime> EntityAutomationState::TaskRunningTimeMap() {
  const std::lock_guard lock(S().mutex);
  return S().running;
}

OrderedMap<Uid, Tid> EntityAutomationState::EntityWorkTidMap() {
  const std::lock_guard lock(S().mutex);
  return S().workTids;
}

// Tasks of buildings

void EntityAutomationState::InitializeForAutomation() {
  const Ref<ResourceContainer> pack = FindResourceContainer(ResourceContainerCode::INSECT_PACK);
  if (pack) {
    for (const Ref<Resource>& insect : pack->Resources()) {
      OnInsectAdded(insect);
      const Ref<Int64> work = WorkEntityOf(insect);
      // Idle insects are left out of the index but were already given a listener above, so a later
      // assignment is still noticed.
      if (!work || work->Value() < 1) continue;
      const std::lock_guard lock(S().mutex);
      // Filled directly and not through OnInsectEntityChanged, so no task is created per insect;
      // each building gets its task once, at the end.
      S().insects[work->Value()].push_back(insect);
    }
    S().handlers.push_back(pack->Resources()->OnGenericItemAdd.Subscribe(
        [](Ptr<Object>, const int32_t&, const Ref<Resource>& res) { OnInsectAdded(res); }));
    S().handlers.push_back(pack->Resources()->OnGenericItemDeleted.Subscribe(
        [](Ptr<Object>, const int32_t&, const Ref<Resource>& res) { OnInsectRemoved(res); }));
  }
  S().handlers.push_back(
      AutomationTaskManager::OnTaskStop.Subscribe([](Ptr<AutomationTask> task) { OnTaskStop(task); }));
  // The login after a cut brings what the server did of the flows that the cut failed.
  S().handlers.push_back(DataSyncManager::LoginSuccessEvent.Subscribe([] {
    const Ptr<DataSyncManager> sync = DataSyncManager::Instance();
    if (!sync || !sync->LoginSuccess()) return;
    ThreadManager::Instance()->Do(nullptr, [] { AutomationStepInfoRunFlow::SettleCutFlows(); }, kSettleCutFlowsTag);
  }));
  BindCurrentBubble();
  // Has to precede the tasks: CreateEntityTask keeps a stored start time, and with the map
  // unloaded it would find none and could not store one.
  LoadPersistedMaps();
  std::vector<Uid> buildings;
  {
    const std::lock_guard lock(S().mutex);
    // Copied out because CreateEntityTask takes the mutex itself.
    buildings = S().insects.Keys();
  }
  for (const Uid uid : buildings) CreateEntityTask(uid);
  s_Initialized = true;
}

// Creates the building's task or, if it has one, restarts it. Without an entity, a scheduler or
// the last execute time it returns and leaves any lockout in place.
void EntityAutomationState::CreateEntityTask(Uid entityUid) {
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  const Ref<Entity> entity = logic ? logic->GetEntity(entityUid) : nullptr;
  const Ptr<AutomationTaskManager> scheduler = RunningScheduler();
  if (!entity || !scheduler) return;
  const Ref<Int64> last = entity->GetDynamicProperty<Int64>(DynamicPropertyCode::AUTOMATION_LAST_EXECUTE_TIME);
  if (!last) return;
  // With 1000 stored and the clock at 5000, a bound state without a replay gives 5000 and an owed
  // replay keeps 1000. A stored time ahead of the clock, such as 9000, stays in both cases.
  int64_t executeTime = last->Value();
  // Without a replay owed, missed work is not made up; with one, the replay starts from the stored time.
  if (scheduler->IsOfflineCalcStateBound() && !AutomationTaskManager::OfflineCalcState())
    executeTime = std::max(executeTime, Time::NowMillisecond());
  // Cleared before the task starts, so an error left by an earlier stop does not outlive the
  // restart.
  RemoveEntityLockoutMark(entityUid);

  Ref<AutomationTask> task;
  if (IsEntityTaskExist(entityUid, &task)) return ReInitTask(task, executeTime, nullptr);
  // A building with no queue row or with workplace 0 gets no task.
  const auto queue = AutomationEntityWorkplaceQueueTable::Get(entity->Tid());
  if (!queue || queue->workplace == 0) return;
  const auto workplace = AutomationWorkPlaceTable::Get(queue->workplace);
  if (!workplace) return;
  task = AutomationTask::New(entity, workplace->default_task);
  if (!task) return;
  task->ExecuteTime = executeTime;
  {
    const std::lock_guard lock(S().mutex);
    // Registered before the scheduler receives it, so that a stop coming straight after the insert
    // finds the entry to remove.
    S().tasks.Set(entityUid, task);
  }
  // A start time kept from an earlier session wins; only a value below 1 is replaced.
  if (GetStartTime(entityUid) < 1) SetStartTime(entityUid, task->ExecuteTime);
  OnTaskCreated(entityUid);
  scheduler->InsertTaskToList(task, 0);
}

// Restarts the task from executeTime, with overrideTaskInfo passed on to the scheduler. If the
// scheduler refuses, the task is stopped and its building cleaned up without an error lockout.
void EntityAutomationState::ReInitTask(Ptr<AutomationTask> task, int64_t executeTime,
                                       Ptr<AutomationTaskInfo> overrideTaskInfo) {
  const Ptr<AutomationTaskManager> scheduler = RunningScheduler();
  if (!task || !scheduler) return;
  // Stopping removes the task from the map, which may hold the last other reference, while it is
  // still used below.
  const Ref<AutomationTask> held(task);
  const Ptr<Entity> entity = task->GetAssociatedObject<Entity>();
  const Uid uid = entity ? entity->Uid() : 0;
  if (!scheduler->ReInitTask(task, overrideTaskInfo, executeTime)) {
    // StopTask can raise the stop event on this same thread, and its handler would mark an error.
    // The flag silences that handler, and the direct call with false does the cleanup instead.
    t_IgnoreTaskStopEvent = true;
    const ScopeExit restore([] { t_IgnoreTaskStopEvent = false; });
    scheduler->StopTask(task);
    OnTaskStop(task, false);
    DelStartTime(uid);
    return;
  }
  if (uid != 0 && GetStartTime(uid) < 1) SetStartTime(uid, executeTime);
}

// Handles the scheduler's event: a stop this store did not ask for counts as an error and locks
// the building.
void EntityAutomationState::OnTaskStop(Ptr<AutomationTask> task) {
  if (!t_IgnoreTaskStopEvent) OnTaskStop(task, true);
}

// Drops the task, its running window and its start time, but keeps the building's insects, so a
// later change can create a task again. Tasks not tied to an entity are ignored.
void EntityAutomationState::OnTaskStop(Ptr<AutomationTask> task, bool markError) {
  const Ptr<Entity> entity = task ? task->GetAssociatedObject<Entity>() : nullptr;
  if (!entity) return;
  const Uid uid = entity->Uid();
  if (markError) MarkEntityLockout(uid, EntityLockoutCode::ERROR);
  // Needed for stops without an error; after a lockout was marked the window is already gone and
  // this does nothing.
  RemoveRunningTime(uid);
  {
    const std::lock_guard lock(S().mutex);
    S().tasks.Remove(uid);
  }
  DelStartTime(uid);
  OnTaskStopped(uid);
}

// Starts listening for the insect being moved to another building; it does not index the insect.
void EntityAutomationState::OnInsectAdded(Ptr<Resource> res) {
  const Ref<Int64> work = WorkEntityOf(res);
  if (!work) return;
  Subscription handler = work->OnValueChanged.Subscribe(
      // Weak: the member that raises the event belongs to the insect, which must not be kept alive by its listener.
      [insect = Weak<Resource>(res)](Ptr<Object>, const int64_t& oldEntity, const int64_t& newEntity) {
        if (const Ptr<Resource> live = insect.Get()) OnInsectEntityChanged(live, oldEntity, newEntity);
      });
  const std::lock_guard lock(S().mutex);
  // Keyed by the address of the insect's own value, so adding the same insect again replaces its
  // listener instead of doubling it.
  S().workEntityHandlers.insert_or_assign(work.Get(), std::move(handler));
}

void EntityAutomationState::OnInsectRemoved(Ptr<Resource> res) {
  const Ref<Int64> work = WorkEntityOf(res);
  if (!work) return;
  // Declared before the lock and so destroyed after it, which ends the subscription with the mutex
  // free.
  Subscription dropped;
  const std::lock_guard lock(S().mutex);
  if (const auto found = S().workEntityHandlers.find(work.Get()); found != S().workEntityHandlers.end()) {
    dropped = std::move(found->second);
    S().workEntityHandlers.erase(found);
  }
  if (work->Value() <= 0) return;
  // Only the list changes here: the task is not restarted, and the key stays even when the list
  // becomes empty.
  if (auto* list = S().insects.Find(work->Value()))
    std::erase_if(*list, [&](const Ref<Resource>& each) { return Same(each, res); });
}

// Moving from building 7 to 9 first takes the insect off 7 and restarts its task, then adds it to
// 9 and restarts or creates the task there. An id of 0 means no building, so its half is skipped.
void EntityAutomationState::OnInsectEntityChanged(Ptr<Resource> insect, Uid oldEntity, Uid newEntity) {
  if (oldEntity == newEntity) return;
  Ref<AutomationTask> task;
  if (oldEntity != 0) {
    {
      const std::lock_guard lock(S().mutex);
      if (auto* list = S().insects.Find(oldEntity))
        std::erase_if(*list, [&](const Ref<Resource>& each) { return Same(each, insect); });
    }
    if (IsEntityTaskExist(oldEntity, &task)) ReInitTask(task, Time::NowMillisecond(), nullptr);
  }
  if (newEntity != 0) {
    bool hadList = false;
    {
      const std::lock_guard lock(S().mutex);
      auto* list = S().insects.Find(newEntity);
      // Read before the list is added, to tell a building's first insect from later ones. An
      // emptied list still counts as one.
      hadList = list != nullptr;
      if (!list) list = &S().insects.Add(newEntity, {});
      list->emplace_back(insect);
    }
    // A first insect brings both the task and the listener for the execute time. With a list but
    // no task, for instance after a stop, only the task is tried again.
    if (!hadList) {
      CreateEntityTask(newEntity);
      ListenEntityExecuteTimeChange(newEntity);
    } else if (IsEntityTaskExist(newEntity, &task)) {
      ReInitTask(task, Time::NowMillisecond(), nullptr);
    } else {
      CreateEntityTask(newEntity);
    }
  }
  OnInsectEntityUidChanged(insect, oldEntity, newEntity);
}

// Turns on the following of execute times. The flag is set and the buildings are read under one
// lock, so a building added meanwhile is either in this list or finds the flag set.
void EntityAutomationState::StartOnlineCalc() {
  std::vector<Uid> buildings;
  {
    const std::lock_guard lock(S().mutex);
    S().listenExecuteTime = true;
    buildings = S().insects.Keys();
  }
  for (const Uid uid : buildings) ListenEntityExecuteTimeChange(uid);
}

// Works in two stages: while the entity lacks the property it waits for it to be added and then
// calls itself, and once it is there it subscribes to its changes. Before StartOnlineCalc it does
// nothing.
void EntityAutomationState::ListenEntityExecuteTimeChange(Uid entityUid) {
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  const Ref<Entity> entity = logic ? logic->GetEntity(entityUid) : nullptr;
  const std::lock_guard lock(S().mutex);
  if (!S().listenExecuteTime || !entity) return;
  const Ref<Int64> time = entity->GetDynamicProperty<Int64>(DynamicPropertyCode::AUTOMATION_LAST_EXECUTE_TIME);
  if (!time) {
    S().executeTimeWaits.insert_or_assign(entityUid,
                                          entity->DynamicPropertyMap()->OnGenericItemAdd.Subscribe(
                                              [entityUid](Ptr<Object>, const int64_t& propId, const Ref<Object>&) {
                                                if (propId != DynamicPropertyCode::AUTOMATION_LAST_EXECUTE_TIME) return;
                                                // Holds the wait's own subscription until the
                                                // handler is done, so erasing the entry does not end
                                                // it midway, and lets it go outside the lock.
                                                Subscription ended;
                                                {
                                                  const std::lock_guard lock(S().mutex);
                                                  if (const auto found = S().executeTimeWaits.find(entityUid);
                                                      found != S().executeTimeWaits.end()) {
                                                    ended = std::move(found->second);
                                                    S().executeTimeWaits.erase(found);
                                                  }
                                                }
                                                ListenEntityExecuteTimeChange(entityUid);
                                              }));
    return;
  }
  // One listener per building, so calling this again for the same one has no effect.
  if (S().executeTimeHandlers.contains(entityUid)) return;
  // A delivery of a change from before this point is not followed.
  const int32_t version = time->EventVersion();
  S().executeTimeHandlers.emplace(entityUid,
                                  // Weak, as the value must not keep itself alive through its own listener.
                                  time->OnValueChanged.Subscribe([entityUid, version, weak = Weak<Int64>(time)](
                                                                     Ptr<Object>, const int64_t&, const int64_t&) {
                                    const Ptr<Int64> time = weak.Get();
                                    // With version 4 at the time of subscribing, a delivery that
                                    // still finds 4 is ignored and one that finds 5 is followed.
                                    if (!time || time->EventVersion() <= version) return;
                                    Ref<AutomationTask> task;
                                    if (IsEntityTaskExist(entityUid, &task))
                                      return ReInitTask(task, time->Value(), nullptr);
                                    // Reached when the task was stopped before: a new execute time
                                    // creates another and lifts the lockout on the way.
                                    CreateEntityTask(entityUid);
                                  }));
}

// Subscriptions and tasks are moved into locals under the lock and released after it, so whatever
// their ending sets off does not run with the mutex held. Lockouts and the shortage flag are left
// alone.
void EntityAutomationState::ShutdownState() {
  s_Initialized = false;
  std::vector<Subscription> ended;
  std::vector<Ref<AutomationTask>> tasks;
  {
    const std::lock_guard lock(S().mutex);
    for (auto& [object, handler] : S().workEntityHandlers) ended.push_back(std::move(handler));
    S().workEntityHandlers.clear();
    for (auto& [uid, handler] : S().executeTimeHandlers) ended.push_back(std::move(handler));
    S().executeTimeHandlers.clear();
    for (auto& [uid, handler] : S().executeTimeWaits) ended.push_back(std::move(handler));
    S().executeTimeWaits.clear();
    for (Subscription& handler : S().handlers) ended.push_back(std::move(handler));
    S().handlers.clear();
    ended.push_back(std::move(S().bubbleChange));
    ended.push_back(std::move(S().bubbleAdd));
    tasks = S().tasks.Values();
    S().tasks.Clear();
    S().running.Clear();
    S().workTids.Clear();
    S().insects.Clear();
    S().listenExecuteTime = false;
    S().reservations.Clear();
    // Reset together with the reservations, as the total has to match them when the next session
    // adds its own.
    S().preDeduct = 0;
    S().currentBubble = nullptr;
  }
  {
    const std::lock_guard lock(S().countMutex);
    // Made absent rather than empty: reads give 0, changes are ignored, and a late save leaves the
    // stored text as it is.
    S().counts.reset();
  }
  {
    const std::lock_guard lock(S().startMutex);
    S().starts.reset();
  }
  AutomationStepInfoRunFlow::DropCutFlows();
  // Runs last, when the map no longer lists the tasks and no lock is held.
  for (const Ref<AutomationTask>& task : tasks) task->Recycle();
}

}  // namespace project
