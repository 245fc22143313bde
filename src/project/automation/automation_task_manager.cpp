/*
 * Runs automation tasks in order of execute time, first as a replay of an absence and then live.
 * Initialize waits for the logic data, sets up handlers and task kinds and starts the replay;
 * StartOnlineCalc then lets Update queue bounded passes. A waiting task is either in the
 * time-ordered list or frozen on one or more conditions, and change events bring it back through
 * UnfreezeTasks. m_Mutex guards the list and the freeze maps and is taken again by nested calls,
 * so it must stay re-entrant. m_StateMutex guards just the entity and the replay state.
 */
#include "project/automation/automation_task_manager.h"

#include "base/system/fresh_start.h"
#include "engine/device/preferences.h"
#include "orvanta/resource/resource.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/time/time.h"
#include "orvanta/utility/routine_utility.h"
#include "project/automation/entity_automation_state.h"
#include "project/automation/offline_calc_processor.h"
#include "project/base/data_sync_manager.h"
#include "project/fight/persistence/fight_persistence_data_manager.h"
#include "project/logic/automation/execute_time.h"
#include "project/logic/properties.schema.h"
#include "project/scene/other_player_display_manager.h"
#include "project/table/entities.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

using logic::DynamicPropertyCode;

constexpr ProfilerTag kUpdateTag = "AutomationTaskManager.Update";
constexpr ProfilerTag kInitializeTag = "AutomationTaskManager.Initialize";
constexpr ProfilerTag kStartOfflineCalcTag = "AutomationTaskManager.StartOfflineCalc";
constexpr ProfilerTag kRestartTaskTag = "AutomationTaskManager.RestartTask";
constexpr ProfilerTag kUnfreezeTasksTag = "AutomationTaskManager.UnfreezeTasks";
constexpr ProfilerTag kContainerTag = "AutomationTaskManager.OnContainerResourcesChanged";
constexpr ProfilerTag kSceneDropTag = "AutomationTaskManager.OnSceneResDrop";
constexpr std::string_view kLogPreference = "AutomationTaskManager.日志";

// Without a ThreadManager the answer is yes here and no in OnWorkerThread, so RaiseOnMainThread
// raises its event directly and does not need a manager to queue it.
bool OnMainThread() {
  const Ptr<ThreadManager> threads = ThreadManager::Instance();
  return !threads || threads->IsMainThread();
}

bool OnWorkerThread() {
  const Ptr<ThreadManager> threads = ThreadManager::Instance();
  return threads && threads->IsWorkerThread();
}

int64_t ValueOr(const Ref<Int64>& value, int64_t fallback = 0) { return value ? value->Value() : fallback; }

}  // namespace

DESCRIBE(AutomationTaskManager, "Project.Runtime.Automation");

// A logout shuts the scheduler down, and the next login starts it again.
ON_FRESH_START(AutomationTaskManager) {
  // This resets the flag that OfflineCalcState falls back on while no scheduler exists; the state
  // of a living scheduler is rebuilt by Restart.
  AutomationTaskManager::SetOfflineCalcState(false);
  if (const Ptr<AutomationTaskManager> scheduler = AutomationTaskManager::Instance()) scheduler->Restart();
}

AutomationTaskManager::~AutomationTaskManager() = default;

// Logging

void AutomationTaskManager::Log(std::string_view message) {
  if (s_LogState) base::Log::Info("{0}", message);
}

void AutomationTaskManager::LoggerLog(std::string_view tag, std::string_view message) {
  if (s_LogState) base::Log::Info("[{0}] {1}", tag, message);
}

// Silent as well while s_LogState is off. Failures that must show in any case go to base::Log
// directly, as in UpdateInternal.
void AutomationTaskManager::LogError(std::string_view message) {
  if (s_LogState) base::Log::Error("{0}", message);
}

void AutomationTaskManager::SetIsPausing(bool pausing) {
  // Update queues no pass while this is set, and a pass already running ends after its current
  // task.
  m_IsPausing = pausing;
  Log(Format("自动化任务：暂停[{0}]", pausing ? "True" : "False"));
}

// The list

void AutomationTaskManager::Unlink(AutomationTask& task) {
  // Call with m_Mutex held. m_Position is meaningful only while m_InList is set; other insertions
  // and erasures leave a multimap iterator valid. The erase also drops the list's reference to the
  // task.
  if (!task.m_InList) return;
  task.m_InList = false;
  m_TaskList.erase(task.m_Position);
  --m_ListedCount;
}

void AutomationTaskManager::InsertTaskToList(Ptr<AutomationTask> task, int64_t delayMs) {
  if (!task) return;
  const Lock lock(m_Mutex);
  // The delay moves ExecuteTime itself, which is also the key: 5000 with a delay of 1000 is listed
  // at 6000. The sum saturates, since a wrapped one would turn negative and be due at once.
  task->ExecuteTime = SaturatingAdd(task->ExecuteTime, delayMs);
  task->IsStopped = false;
  // A task has one m_Position, so it must leave its old place before it gets a new one. Listing it
  // also revives a stopped task, as IsStopped was cleared above.
  Unlink(*task);
  // A multimap puts an equal key behind those already there.
  task->m_Position = m_TaskList.emplace(task->ExecuteTime, task);
  task->m_InList = true;
  ++m_ListedCount;
}

std::vector<Ref<AutomationTask>> AutomationTaskManager::ListedTasks() const {
  const Lock lock(m_Mutex);
  // The copy holds references, so the caller can walk it after the lock is gone.
  std::vector<Ref<AutomationTask>> tasks;
  for (const auto& [time, task] : m_TaskList) tasks.push_back(task);
  return tasks;
}

bool AutomationTaskManager::IsTaskListed(Ptr<AutomationTask> task) const {
  const Lock lock(m_Mutex);
  return task && task->m_InList;
}

void AutomationTaskManager::RaiseListTo(int64_t time) {
  const Lock lock(m_Mutex);
  // Tasks at or after the given time stay as they are. With tasks at 10, 20, 30 and 40, raising to
  // 30 moves the first two, and the order becomes old 10, old 20, old 30, old 40.
  const auto firstLater = m_TaskList.lower_bound(time);
  std::vector<Ref<AutomationTask>> early;
  for (auto each = m_TaskList.begin(); each != firstLater; ++each) early.push_back(each->second);
  m_TaskList.erase(m_TaskList.begin(), firstLater);
  // They keep their order, ahead of those that were due at that time already.
  const auto hint = m_TaskList.lower_bound(time);
  // Each insertion goes right before the hint, so the moved tasks follow one another in their old
  // order. The same tasks are listed again, which is why m_InList and m_ListedCount need no
  // change.
  for (const Ref<AutomationTask>& task : early) {
    task->ExecuteTime = time;
    task->m_Position = m_TaskList.emplace_hint(hint, time, task);
  }
}

// Takes the task out of the time list only; the freeze maps are not touched, so UnfreezeTasks
// drops the freeze entry before it gets here.
void AutomationTaskManager::RecycleTask(Ptr<AutomationTask> task) {
  if (!task) return;
  {
    const Lock lock(m_Mutex);
    Unlink(*task);
  }
  task->Recycle();
}

void AutomationTaskManager::StopTask(Ptr<AutomationTask> task) {
  if (!task) return;
  const Ref<AutomationTask> held(task);
  // Raised before anything changes, so handlers still see the task with its associated insect and
  // its freeze entry.
  OnTaskStop(task);
  bool wasFrozen = false;
  {
    const Lock lock(m_Mutex);
    wasFrozen = m_FreezeTaskInfoMap.erase(task.Get()) > 0;
    if (!wasFrozen) task->IsStopped = true;
    // The insect is released at once, although a listed task lingers until it comes due:
    // GetTaskByInsect must not return a task that is only waiting to be recycled.
    if (const Ptr<orvanta::Resource> insect = task->GetAssociatedObject<orvanta::Resource>()) {
      m_InsectTaskMap.erase(insect.Get());
      m_InsectListForReInitTask.erase(insect.Get());
    }
  }
  // A frozen task is in no list; a listed one is recycled when it comes due.
  if (wasFrozen) task->Recycle();
}

void AutomationTaskManager::RestartTask(Ptr<AutomationTask> task, Ptr<StepResultInfo> resultInfo) {
  if (!task) return;
  // The freeze map and the list may hold the last references, and both are dropped below.
  const Ref<AutomationTask> held(task);
  const Lock lock(m_Mutex);
  m_FreezeTaskInfoMap.erase(task.Get());
  Unlink(*task);
  const Ptr<AutomationTaskInfo> overrideInfo = resultInfo ? resultInfo->OverrideTaskInfo : nullptr;
  // With the same override, or none on either side, the task keeps its set-up and only its
  // temporary state is reset. A different override needs a full ReInit, and if that fails the task
  // ends up neither listed nor frozen.
  if (overrideInfo.Get() == task->OverrideTaskInfo().Get()) {
    task->ResetTemp();
  } else if (!task->ReInit(overrideInfo)) {
    return;
  }
  const FreezeData* freezeData = resultInfo ? resultInfo->GetFreezeData() : nullptr;
  // Without freeze data the task is listed at its present ExecuteTime; with it, the task waits for
  // its conditions and stays out of the list.
  if (!freezeData) return InsertTaskToList(task, 0);
  Freeze(task, *freezeData);
}

bool AutomationTaskManager::ReInitTask(Ptr<AutomationTask> task, Ptr<AutomationTaskInfo> overrideTaskInfo) {
  if (!task) return false;
  const Ref<AutomationTask> held(task);
  const Lock lock(m_Mutex);
  m_FreezeTaskInfoMap.erase(task.Get());
  Unlink(*task);
  // On failure the task has already left both the list and the freeze map, and the caller gets it
  // back in neither.
  if (!task->ReInit(overrideTaskInfo)) return false;
  InsertTaskToList(task, 0);
  return true;
}

bool AutomationTaskManager::ReInitTask(Ptr<AutomationTask> task, Ptr<AutomationTaskInfo> overrideTaskInfo,
                                       int64_t executeTime) {
  if (!task) return false;
  const Lock lock(m_Mutex);
  // The task may still be listed under its old time here. That does no harm, because Unlink erases
  // by position and not by key, and the new time becomes the key when the task is listed again.
  task->ExecuteTime = executeTime;
  return ReInitTask(task, overrideTaskInfo);
}

Ref<AutomationTaskInfo> AutomationTaskManager::GetTaskInfoByTid(Tid tid) const {
  const Lock lock(m_Mutex);
  return m_AutomationTaskInfoMap.GetOr(tid);
}

// Passes

void AutomationTaskManager::Update(float, float) {
  // m_NormalUpdate comes on in StartOnlineCalc, so no live pass is queued before that. m_Updating
  // is set from the queuing until the pass has ended, which keeps a slow pass from piling up
  // others behind it.
  if (!m_NormalUpdate || m_Updating || m_IsPausing) return;
  const bool replaying = OfflineCalcState();
  if (!replaying && m_ListedCount == 0) return;
  // The state can still read true after the replay has finished; live passes wait until it turns
  // false.
  if (replaying && m_OfflineCalcDone) return;
  m_Updating = true;
  ThreadManager::Instance()->Do(
      this,
      [this] {
        const ScopeExit done([this] { m_Updating = false; });
        UpdateInternal(k_MaxTaskCountPerFrame);
      },
      kUpdateTag);
}

void AutomationTaskManager::UpdateInternal(int32_t maxTaskCountPerFrame) {
  // A second caller leaves instead of waiting. The lock alone would not stop a nested call from a
  // task's own run, since the same thread may take it again.
  if (m_UpdatingInternal.exchange(true)) return;
  const Lock lock(m_Mutex);
  // Also when a task's run throws: the flag must not stay set, or automation would stop and a replay never end.
  const ScopeExit done([this] { m_UpdatingInternal = false; });
  int64_t now = Time::NowMillisecond();
  // A replay stops at the end of its window: with an end of 10000 and a clock at 50000, tasks due
  // up to 10000 run and later ones stay listed for StartOnlineCalc. The time is read once per
  // pass, so a task that lists itself again at or before it runs again in the same pass.
  if (OfflineCalcState()) now = std::min<int64_t>(now, m_OfflineCalcEndTime);
  int64_t budget = maxTaskCountPerFrame;
  while (!m_TaskList.empty() && m_TaskList.begin()->first <= now) {
    // Reading the flag clears it, so one break ends one pass.
    if (m_BreakUpdate.exchange(false)) return;
    // Each task taken costs 2, a stopped one included. A maximum of 10 therefore lets five tasks
    // through (8, 6, 4, 2, 0), and the sixth brings the budget to -2 and ends the pass.
    budget -= 2;
    if (budget < 0) return;
    // The reference is taken before Unlink drops the list's own. The task leaves the list before
    // it runs, because its run may list it again or freeze it.
    const Ref<AutomationTask> task = m_TaskList.begin()->second;
    Unlink(*task);
    if (task->IsStopped) {
      task->Recycle();
      continue;
    }
    const Ptr<AutomationTaskInfo> info = task->TaskInfo();
    if (!info) continue;
    // Serves as the clock of a replay: UnfreezeTasks wakes tasks at this time and not at the real
    // one.
    m_ExecuteTimeLastTask = task->ExecuteTime;
    try {
      info->Run(*task);
    } catch (const std::exception& error) {
      base::Log::Error("自动化任务执行异常[{0}]：{1}", info->GetTid(), error.what());
      // One failing task must not end the pass for the others. Stopping it raises OnTaskStop,
      // whose handlers may throw too, hence the second guard.
      try {
        StopTask(task);
      } catch (const std::exception& stopError) {
        base::Log::Error("自动化任务停止异常[{0}]：{1}", info->GetTid(), stopError.what());
      }
    }
    // Tested after the run, since the task itself may have caused the pause.
    if (m_IsPausing) return;
  }
}

// Insects

Ref<AutomationTask> AutomationTaskManager::GetTaskByInsect(Ptr<orvanta::Resource> insect) const {
  if (!insect) return nullptr;
  const Lock lock(m_Mutex);
  const auto found = m_InsectTaskMap.find(insect.Get());
  return found == m_InsectTaskMap.end() ? nullptr : found->second;
}

void AutomationTaskManager::MarkInsectTaskNeedReInit(Ptr<orvanta::Resource> insect) {
  const Lock lock(m_Mutex);
  // An insect without a current task is not marked, and neither is a null one, for which
  // GetTaskByInsect finds nothing.
  if (GetTaskByInsect(insect)) m_InsectListForReInitTask.insert(insect.Get());
}

void AutomationTaskManager::MarkInsectTaskNoNeedReInit(Ptr<orvanta::Resource> insect) {
  const Lock lock(m_Mutex);
  m_InsectListForReInitTask.erase(insect.Get());
}

// Freezing

bool AutomationTaskManager::IsTaskFreezing(Ptr<AutomationTask> task) const {
  const Lock lock(m_Mutex);
  return task && m_FreezeTaskInfoMap.contains(task.Get());
}

std::vector<Ref<AutomationTask>>* AutomationTaskManager::GetFreezeTaskList(FreezeType type, int64_t id,
                                                                           bool createList) {
  // The type is used as an array index, so a value outside the array throws. The returned pointer
  // leads into the map, which Shutdown clears, so hold m_Mutex for as long as it is used.
  const auto index = static_cast<int32_t>(type);
  if (index < 0 || index >= static_cast<int32_t>(m_TempFreezeTaskInfoMaps.size()))
    throw std::out_of_range(Format("fType [{0}]", index));
  const Lock lock(m_Mutex);
  auto& map = m_TempFreezeTaskInfoMaps[index];
  if (const auto found = map.find(id); found != map.end()) return &found->second;
  if (!createList) return nullptr;
  std::vector<Ref<AutomationTask>>* list = &map[id];
  // The first list for a global property also starts listening to its value. If the property does
  // not exist yet, OnGlobalDynamicPropAdd subscribes once it appears.
  if (type == FreezeType::GlobalDynamicProp) {
    const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
    if (const Ref<Object> prop = logic ? logic->GetDynamicProperty(id) : nullptr) ListenGlobalDynamicProp(prop, id);
  }
  return list;
}

void AutomationTaskManager::ListenGlobalDynamicProp(Ptr<Object> prop, Tid propTid) {
  const Lock lock(m_Mutex);
  // One subscription per property: a second would wake the same list twice. Callers either have
  // just created the list or have checked this map.
  if (m_GlobalDynamicPropValueChangeCallBackMap.contains(propTid))
    throw KeyError(Format("已监听全局属性[{0}]", propTid));
  Subscription handler =
      prop->OnValueChanged.Subscribe(this, [this, propTid] { UnfreezeTasks(FreezeType::GlobalDynamicProp, propTid); });
  // Property and subscription share one entry, so erasing it lets go of both.
  m_GlobalDynamicPropValueChangeCallBackMap.emplace(propTid, std::pair(Ref<Object>(prop), std::move(handler)));
}

void AutomationTaskManager::Freeze(Ptr<AutomationTask> task, const FreezeData& freezeData) {
  {
    const Lock lock(m_Mutex);
    Frozen frozen{task, {}};
    // The task joins the list of every condition but gets a single entry in m_FreezeTaskInfoMap.
    // Frozen on a container and an entity, it stands in two lists, and whichever changes first
    // wakes it.
    for (const auto& [type, id] : freezeData) {
      frozen.info.FreezeTypeDataList.emplace_back(type, id);
      GetFreezeTaskList(type, id, true)->emplace_back(task);
    }
    frozen.info.FreezeTime = task->ExecuteTime;
    m_FreezeTaskInfoMap.insert_or_assign(task.Get(), std::move(frozen));
  }
  RaiseOnMainThread(OnTaskFrozen, task, kRestartTaskTag);
}

void AutomationTaskManager::RaiseOnMainThread(const Event<Ptr<AutomationTask>>& event, Ptr<AutomationTask> task,
                                              ProfilerTag tag) {
  // The queued call holds a reference to the task but captures the event by address, so pass only
  // an event that outlives the call.
  if (OnMainThread()) return event.RaiseGuarded(task);
  ThreadManager::Instance()->DoInMainThread(
      nullptr, [&event, held = Ref<AutomationTask>(task)] { event.RaiseGuarded(held); }, tag);
}

void AutomationTaskManager::UnfreezeTasks(FreezeType type, int64_t id) {
  std::vector<Ref<AutomationTask>> woken;
  {
    const Lock lock(m_Mutex);
    std::vector<Ref<AutomationTask>>* list = GetFreezeTaskList(type, id, false);
    if (!list || list->empty()) return;
    // In a replay the waking change happened at the replayed moment, so the task resumes at the
    // time of the last task run and not at today's clock.
    const int64_t wakeTime = OfflineCalcState() ? m_ExecuteTimeLastTask.load() : Time::NowMillisecond();
    // A wake-up may freeze a task on this very list again: walk a copy.
    const std::vector<Ref<AutomationTask>> waiting = std::exchange(*list, {});
    // Walked from the back: the last task to freeze is woken first and so stands ahead of the
    // others at an equal execute time.
    for (auto each = waiting.rbegin(); each != waiting.rend(); ++each) {
      const Ref<AutomationTask>& task = *each;
      const auto found = m_FreezeTaskInfoMap.find(task.Get());
      // StopTask and RestartTask erase the freeze entry but leave the task in its waiting lists.
      // Such a leftover is passed over here.
      if (found == m_FreezeTaskInfoMap.end()) continue;
      TaskFreezeInfo info = std::move(found->second.info);
      m_FreezeTaskInfoMap.erase(found);
      // The task must leave its other lists before UnfreezeTask runs: a wake-up that freezes it
      // again adds new places, which a later clean-up would remove.
      for (const auto& [otherType, otherId] : info.FreezeTypeDataList) {
        if (std::vector<Ref<AutomationTask>>* other = GetFreezeTaskList(otherType, otherId, false))
          std::erase_if(*other, [&](const Ref<AutomationTask>& each) { return each.Get() == task.Get(); });
      }
      UnfreezeTask(task, info.FreezeTime, info.Period, wakeTime);
      woken.push_back(task);
    }
  }
  for (const Ref<AutomationTask>& task : woken) RaiseOnMainThread(OnTaskUnfrozen, task, kUnfreezeTasksTag);
}

void AutomationTaskManager::UnfreezeTask(Ptr<AutomationTask> task, int64_t, int64_t, int64_t unfreezeTime) {
  const Lock lock(m_Mutex);
  if (const Ptr<AutomationTaskInfo> info = task->TaskInfo()) info->OnUnfreeze(*task, unfreezeTime);
  // OnUnfreeze may have stopped the task, and listing it would clear IsStopped and revive it.
  if (task->IsStopped) return RecycleTask(task);
  InsertTaskToList(task, 0);
}

void AutomationTaskManager::OnEntityDynamicPropertyChange(Ptr<Entity> entity, Tid, const Any&, bool) {
  // Entities in EntityUidSet wake nothing, nor do those with uid 0 or those that are their own
  // parent. For the rest the uid is the freeze id, whichever property changed.
  if (!entity || OtherPlayerDisplayManager::EntityUidSet.Contains(entity->Uid())) return;
  if (entity->Uid() != 0 && entity->Uid() != entity->Parent()) UnfreezeTasks(FreezeType::Entity, entity->Uid());
}

void AutomationTaskManager::OnGlobalDynamicPropAdd(Ptr<Object>, const int64_t& propTid, const Ref<Object>& prop) {
  {
    const Lock lock(m_Mutex);
    // A list exists only if some task has frozen on this property, so others need no subscription.
    if (!GetFreezeTaskList(FreezeType::GlobalDynamicProp, propTid, false)) return;
    if (prop && !m_GlobalDynamicPropValueChangeCallBackMap.contains(propTid)) ListenGlobalDynamicProp(prop, propTid);
  }
  // Before the live passes begin, an added property is only listened to and wakes no one.
  if (m_NormalUpdate) UnfreezeTasks(FreezeType::GlobalDynamicProp, propTid);
}

void AutomationTaskManager::OnGlobalDynamicPropRemoved(Ptr<Object>, const int64_t& propTid, const Ref<Object>&) {
  {
    const Lock lock(m_Mutex);
    // The waiting list itself stays, so that a property added again under this tid finds it and is
    // listened to anew.
    m_GlobalDynamicPropValueChangeCallBackMap.erase(propTid);
  }
  UnfreezeTasks(FreezeType::GlobalDynamicProp, propTid);
}

void AutomationTaskManager::OnResourceAddOrDel(Tid containerTid, Ptr<orvanta::Resource>) {
  OnContainerResourcesChanged(containerTid);
}

void AutomationTaskManager::OnResourceCountChanged(Tid containerTid, Ptr<orvanta::Resource>, int64_t, int64_t) {
  OnContainerResourcesChanged(containerTid);
}

void AutomationTaskManager::OnContainerResourcesChanged(Tid containerTid) {
  {
    const Lock lock(m_Mutex);
    // Spares the queued call for containers that no task has ever waited on. UnfreezeTasks looks
    // the list up again, as it may have changed by then.
    if (!GetFreezeTaskList(FreezeType::ResContainer, containerTid, false)) return;
  }
  ThreadManager::Instance()->Do(
      this, [this, containerTid] { UnfreezeTasks(FreezeType::ResContainer, containerTid); }, kContainerTag);
}

void AutomationTaskManager::OnSceneResDrop(int64_t sceneId) {
  ThreadManager::Instance()->Do(
      this, [this, sceneId] { UnfreezeTasks(FreezeType::SceneResDrop, sceneId); }, kSceneDropTag);
}

// Start-up and shutdown

Ref<Entity> AutomationTaskManager::GetEntity() const {
  const std::lock_guard lock(m_StateMutex);
  return m_Entity;
}

void AutomationTaskManager::Initialize() {
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  const Ptr<DataSyncManager> sync = DataSyncManager::Instance();
  if (!logic || !logic->Initialized() || !sync || !sync->DataSyncComplete() || logic->GetEntities()->Count() == 0) {
    // Tries again every frame until the logic data is in, synchronised and holds at least one
    // entity. Shutdown raises m_Session, so a retry left over from before a logout does nothing.
    RoutineUtility::DelayOneFrame(
        this,
        [this, session = m_Session.load()] {
          if (session == m_Session) Initialize();
        },
        kInitializeTag);
    return;
  }
  Ref<Entity> entity;
  for (const auto& [uid, each] : logic->GetEntities()) {
    if (each && each->Tid() == EntityCodeCode::AUTOMATION) {
      entity = each;
      break;
    }
  }
  if (!entity) {
    base::Log::Error("没有创建自动化entity!");
    // Announces the end of the replay although none ran, for those who wait for it.
    OnOfflineCalcStateChanged(false);
    return;
  }
  {
    const std::lock_guard lock(m_StateMutex);
    m_Entity = entity;
  }
  const Ptr<FlowOfflineCalcProcessor> processor = FlowOfflineCalcProcessor::Instance();
  // Shutdown keeps the processor list and this subscription. On the next login AddProcessor
  // returns false, so OnBreak is not subscribed twice.
  if (AddProcessor(processor)) m_ProcessorHandlers.push_back(processor->OnBreak.Subscribe(this, &Self::OnBreak));
  s_LogState = Preferences::GetInt(kLogPreference) > 0;
  RegisterTaskInfos();
  AttachChangeHandlers();

  {
    const Lock lock(m_Mutex);
    m_AutomationCalcStartTime =
        logic->GetDynamicProperty<Int64>(DynamicPropertyCode::G_AUTOMATION_CALCULATION_START_TIME);
    m_AvailableTimeOneTime =
        logic->GetDynamicProperty<Int64>(DynamicPropertyCode::G_OFFLINE_CALCULATION_AVAILABLE_TIME_ONE_TIME);
    if (m_AvailableTimeOneTime)
      m_AvailableTimeHandler =
          m_AvailableTimeOneTime->OnValueChangedRealTime.Subscribe(this, &Self::OnAvailableTimeOneTimeChanged);
  }
  // While the property is true it is followed until it turns false. Otherwise a private false
  // value takes its place, because OfflineCalcState reads a missing state as replaying.
  const Ref<Boolean> state = logic->GetDynamicProperty<Boolean>(DynamicPropertyCode::G_OFFLINE_CALCULATION_STATE);
  if (state && state->Value()) {
    const std::lock_guard lock(m_StateMutex);
    m_OfflineCalcState = state;
    m_OfflineCalcStateHandler = state->OnValueChanged.Subscribe(this, &Self::OnOfflineCalcStateChange);
  } else {
    {
      const std::lock_guard lock(m_StateMutex);
      m_OfflineCalcState = Boolean::New();
    }
    OnOfflineCalcStateChanged(false);
  }
  ComputeOfflineCalcEndTime();

  EntityAutomationState::InitializeForAutomation();

  // The list must not reach back before the replayed window, and a missing property counts as 0.
  // With a last execution at 5000 and a start at 8000, a task due at 3000 is moved to 8000.
  const int64_t floor =
      std::max(ValueOr(logic->GetDynamicProperty<Int64>(DynamicPropertyCode::G_AUTOMATION_LAST_TASK_EXECUTE_TIME)),
               ValueOr(m_AutomationCalcStartTime));
  RaiseListTo(floor);
  StartOfflineCalc();
}

void AutomationTaskManager::RegisterTaskInfos() {
  const Lock lock(m_Mutex);
  if (!m_AutomationTaskInfoMap.Empty()) return;
  for (AutomationTaskInfo::Kind& kind : AutomationTaskInfo::Kinds()) {
    const Ref<AutomationTaskInfo> info = Make<AutomationTaskInfo>(std::move(kind));
    // The first of a tid wins; the others are never initialised.
    if (m_AutomationTaskInfoMap.Contains(info->GetTid())) continue;
    try {
      info->Initialize();
    } catch (const std::exception& error) {
      // A kind whose list names a step that this build lacks cannot run at all; the others go on without it. The
      // step tests hold the game's kinds to the steps that exist.
      base::Log::Warning("自动化任务类型{0}[{1}]无法初始化: {2}", info->GetKind().name, info->GetTid(), error.what());
      continue;
    }
    // Added only after Initialize has succeeded, so GetTaskInfoByTid never hands out a kind that
    // cannot run.
    m_AutomationTaskInfoMap.Add(info->GetTid(), info);
  }
}

void AutomationTaskManager::AttachChangeHandlers() {
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  // Subscriptions made here go into m_Handlers, which Shutdown clears. One kept elsewhere would
  // survive a logout and fire twice after the next login.
  m_Handlers.push_back(logic->GetDynamicProperties()->OnGenericItemAdd.Subscribe(this, &Self::OnGlobalDynamicPropAdd));
  m_Handlers.push_back(
      logic->GetDynamicProperties()->OnGenericItemDeleted.Subscribe(this, &Self::OnGlobalDynamicPropRemoved));
  m_Handlers.push_back(logic->DynamicPropertyChangeEvent.Subscribe(this, &Self::OnEntityDynamicPropertyChange));
  m_Handlers.push_back(FightPersistenceDataManager::OnSceneResourceDrop.Subscribe(
      this, [this](int64_t sceneId, const std::vector<pb::scene_resource>&, Uid, Tid) { OnSceneResDrop(sceneId); }));
  // A stopped task's range collection is forgotten, and a collection that holds the scheduler back pauses it.
  m_Handlers.push_back(OnTaskStop.Subscribe(this, [](Ptr<AutomationTask> task) {
    if (const Ptr<FightPersistenceDataManager> scenes = FightPersistenceDataManager::Instance())
      scenes->AutomationTaskManagerOnOnInsectTaskStop(task.Get());
  }));
  m_Handlers.push_back(FightPersistenceDataManager::OnAutomationPauseChanged.Subscribe(
      this, [this](bool pausing) { SetIsPausing(pausing); }));
  m_Handlers.push_back(TaskHandleAutoComplete::ResourceAddEvent.Subscribe(this, &Self::OnResourceAddOrDel));
  m_Handlers.push_back(TaskHandleAutoComplete::ResourceDeleteEvent.Subscribe(this, &Self::OnResourceAddOrDel));
  m_Handlers.push_back(
      TaskHandleAutoComplete::ResourceCountChangedEvent.Subscribe(this, &Self::OnResourceCountChanged));
}

void AutomationTaskManager::Restart() {
  Shutdown();
  Initialize();
}

void AutomationTaskManager::Shutdown() {
  // Raised first, so that an Initialize or StartOfflineCalc still queued from this session finds
  // another number and gives up.
  ++m_Session;
  m_NormalUpdate = false;
  std::vector<Ref<AutomationTask>> listed;
  {
    const Lock lock(m_Mutex);
    m_InsectListForReInitTask.clear();
    for (const auto& [time, task] : m_TaskList) listed.push_back(task);
    // Walks the copy, because Unlink erases from m_TaskList.
    for (const Ref<AutomationTask>& task : listed) Unlink(*task);
  }
  const Ptr<FightPersistenceDataManager> scenes = FightPersistenceDataManager::Instance();
  for (const Ref<AutomationTask>& task : listed) {
    // A recycled task comes back as another: its range collection is not its successor's.
    if (scenes) scenes->AutomationTaskManagerOnOnInsectTaskStop(task.Get());
    task->Recycle();
  }
  m_Updating = m_UpdatingInternal = false;
  m_Handlers.clear();
  {
    const Lock lock(m_Mutex);
    m_AutomationTaskInfoMap.Clear();
    m_FreezeTaskInfoMap.clear();
    for (auto& map : m_TempFreezeTaskInfoMaps) map.clear();
    m_InsectTaskMap.clear();
    m_TaskList.clear();
    m_GlobalDynamicPropValueChangeCallBackMap.clear();
    // Left set, it would make OfflineCalculationPostProcessing return at once in the next session,
    // and a replay would never go over to live passes.
    m_OfflineCalcDone = false;
    m_AutomationCalcStartTime = nullptr;
    m_AvailableTimeHandler = {};
    m_AvailableTimeOneTime = nullptr;
  }
  {
    const std::lock_guard lock(m_StateMutex);
    m_Entity = nullptr;
    m_OfflineCalcStateHandler = {};
    // From here until Initialize sets a new state, OfflineCalcState answers true.
    m_OfflineCalcState = nullptr;
  }
  m_BreakUpdate = false;
  m_IsPausing = false;
  m_ProcessingCount = 0;
}

// The replay of an absence

bool AutomationTaskManager::OfflineCalcState() {
  const Ptr<AutomationTaskManager> self = Instance();
  // The answer has three sources: the static flag without a scheduler, true for a scheduler that
  // has no state yet, and otherwise the state's value.
  if (!self) return s_StateWithoutScheduler;
  const std::lock_guard lock(self->m_StateMutex);
  return !self->m_OfflineCalcState || self->m_OfflineCalcState->Value();
}

ON_LOAD(OfflineCalcSource) {
  OfflineCalc::SetSource(
      {[] { return static_cast<bool>(AutomationTaskManager::Instance()); }, &AutomationTaskManager::OfflineCalcState});
}

void AutomationTaskManager::SetOfflineCalcState(bool replaying) {
  // Changes only the flag used without a scheduler, and announces only a real change.
  if (s_StateWithoutScheduler.exchange(replaying) != replaying) OnOfflineCalcStateChanged(replaying);
}

void AutomationTaskManager::ComputeOfflineCalcEndTime() {
  const Lock lock(m_Mutex);
  const int64_t start = ValueOr(m_AutomationCalcStartTime), oneTime = ValueOr(m_AvailableTimeOneTime);
  try {
    m_OfflineCalcEndTime = logic::CUFInsectCheckInsectExecuteTime::GetOfflineCalcEndTime(start, oneTime);
  } catch (const std::exception& error) {
    // Without its row there is no free time; the replay must still start and end, or the login would wait for good.
    base::Log::Error("[自动化] 离线计算的免费时间: {0}", error.what());
    // The fallback is the plain sum: a start of 1000000 and 60000 of available time end the window
    // at 1060000.
    m_OfflineCalcEndTime = SaturatingAdd(start, oneTime);
  }
}

void AutomationTaskManager::OnAvailableTimeOneTimeChanged(Ptr<Object>, const int64_t&, const int64_t&) {
  // Once the replay is done its window is fixed, and a late change no longer moves it.
  if (!m_OfflineCalcDone) ComputeOfflineCalcEndTime();
}

bool AutomationTaskManager::AddProcessor(Ptr<IOfflineCalcProcessor> processor) {
  const Lock lock(m_Mutex);
  if (!processor) return false;
  if (std::ranges::any_of(m_OfflineCalcProcessorList, [&](const auto& each) { return Same(each, processor); }))
    return false;
  m_OfflineCalcProcessorList.emplace_back(processor);
  return true;
}

void AutomationTaskManager::StartOfflineCalc() {
  // Moves itself to a worker thread first, because a replay can run a whole absence in one go.
  if (!OnWorkerThread()) {
    ThreadManager::Instance()->Do(
        this,
        [this, session = m_Session.load()] {
          if (session == m_Session) StartOfflineCalc();
        },
        kStartOfflineCalcTag);
    return;
  }
  if (!OfflineCalcState()) return StartOnlineCalc();
  std::vector<Ref<IOfflineCalcProcessor>> processors;
  {
    // The whole replay holds the lock, so that nothing changes the list while it runs.
    const Lock lock(m_Mutex);
    // With nothing to replay the start processors are skipped, but the end processors still run.
    if (m_TaskList.empty()) return OfflineCalculationPostProcessing();
    processors = m_OfflineCalcProcessorList;
    // The full count is set before any processor starts, since one may complete inside
    // CalcStartProcess. With two, the first completion leaves 1 and only the second starts the
    // pass; counting up in the loop would start it too early.
    m_ProcessingCount = static_cast<int32_t>(processors.size());
    if (processors.empty()) {
      RunReplayPass();
      return OfflineCalculationPostProcessing();
    }
    for (const Ref<IOfflineCalcProcessor>& processor : processors) {
      processor->OnCalcStartProcessComplete.AddUnique(this, &Self::OnStartProcessComplete);
      processor->CalcStartProcess();
    }
  }
}

// In practice without a budget: the pass ends when nothing more is due, on a break or on a pause.
void AutomationTaskManager::RunReplayPass() { UpdateInternal(std::numeric_limits<int32_t>::max()); }

void AutomationTaskManager::OnStartProcessComplete(Ptr<IOfflineCalcProcessor> processor) {
  // Unsubscribed before counting, so that a processor completing again does not count twice.
  processor->OnCalcStartProcessComplete.Remove(this, &Self::OnStartProcessComplete);
  if (--m_ProcessingCount != 0) return;
  const Lock lock(m_Mutex);
  RunReplayPass();
  OfflineCalculationPostProcessing();
}

void AutomationTaskManager::OfflineCalculationPostProcessing() {
  // Lets just the first call of a session through, so the end processors are not started twice.
  if (m_OfflineCalcDone.exchange(true)) return;
  std::vector<Ref<IOfflineCalcProcessor>> processors;
  {
    const Lock lock(m_Mutex);
    m_AvailableTimeHandler = {};
    m_AvailableTimeOneTime = nullptr;
    processors = m_OfflineCalcProcessorList;
  }
  // Set in full before the loop, for the same reason as in StartOfflineCalc.
  m_ProcessingCount = static_cast<int32_t>(processors.size());
  if (processors.empty()) return StartOnlineCalc();
  for (const Ref<IOfflineCalcProcessor>& processor : processors) {
    processor->OnCalcEndProcessComplete.AddUnique(this, &Self::OnEndProcessComplete);
    processor->CalcEndProcess();
  }
}

void AutomationTaskManager::OnEndProcessComplete(Ptr<IOfflineCalcProcessor> processor) {
  processor->OnCalcEndProcessComplete.Remove(this, &Self::OnEndProcessComplete);
  if (--m_ProcessingCount == 0) StartOnlineCalc();
}

void AutomationTaskManager::StartOnlineCalc() {
  EntityAutomationState::StartOnlineCalc();
  // What fell due outside the replayed window is not made up: all of it is due now, once.
  RaiseListTo(Time::NowMillisecond());
  // Set last, so that Update queues no pass before the overdue tasks have been moved to the
  // present.
  m_NormalUpdate = true;
}

void AutomationTaskManager::OnBreak(Ptr<IOfflineCalcProcessor>) {
  // Ignored outside a replay, where the flag would stay set and cut the next live pass short.
  if (OfflineCalcState()) m_BreakUpdate = true;
}

void AutomationTaskManager::OnOfflineCalcStateChange(Ptr<Object>, const bool&, const bool& newValue) {
  if (!newValue) {
    const std::lock_guard lock(m_StateMutex);
    // The end of the replay is final for this session: the subscription goes, and a private false
    // value replaces the property, whose later changes no longer count.
    m_OfflineCalcStateHandler = {};
    m_OfflineCalcState = Boolean::New();
  }
  // Called with m_StateMutex released, since a handler may ask OfflineCalcState, which takes that
  // mutex.
  OnOfflineCalcStateChanged(newValue);
}

}  // namespace project
