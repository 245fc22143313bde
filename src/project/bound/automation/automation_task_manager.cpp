/*
 * Runs automated work from one list ordered by due time: the frame update hands a pass to a worker
 * thread, and the pass takes due tasks from the front, running one step of each per turn. A task
 * is off the list while it runs, so it has to be inserted again or frozen to go on. Stopping,
 * restarting and re-initialising go through the same list and the map of frozen tasks, under
 * m_Mutex, which nested calls take again on the same thread. The entity and the offline state have
 * their own m_StateMutex. Initialize waits for the game data before it sets all this up, and
 * Shutdown has to empty it before the next Initialize.
 */
#include "project/bound/automation/automation_task_manager.h"

#include "base/system/fresh_start.h"
#include "engine/device/preferences.h"
#include "orvanta/resource/resource.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/time/time.h"
#include "orvanta/utility/routine_utility.h"
#include "project/bound/automation/entities/entity_automation_state.h"
#include "project/fight/persistence/fight_persistence_data_manager.h"
#include "rules/base/data_sync_manager.h"
#include "rules/logic/automation/execute_time.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/entities.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

using logic::DynamicPropertyCode;

constexpr ProfilerTag kUpdateTag = "AutomationTaskManager.Update";
constexpr ProfilerTag kInitializeTag = "AutomationTaskManager.Initialize";
constexpr std::string_view kLogPreference = "AutomationTaskManager.日志";

}  // namespace

DESCRIBE(AutomationTaskManager, "Project.Runtime.Automation");

// A logout shuts the scheduler down, and the next login starts it again.
ON_FRESH_START(AutomationTaskManager) {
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

// Errors logged here are silent too while logging is off; those that must show regardless call
// base::Log directly, as UpdateInternal does.
void AutomationTaskManager::LogError(std::string_view message) {
  if (s_LogState) base::Log::Error("{0}", message);
}

// Sets only a flag: Update starts no new pass, and a running pass ends after the task in hand. Due
// times do not shift, so tasks that came due during the pause are all due when it ends.
void AutomationTaskManager::SetIsPausing(bool pausing) {
  m_IsPausing = pausing;
  Log(Format("自动化任务：暂停[{0}]", pausing ? "True" : "False"));
}

// The list

void AutomationTaskManager::Unlink(AutomationTask& task) {
  // The caller holds m_Mutex. m_Position is valid only while m_InList is set, so an unlisted task
  // is left alone. The flag is cleared before the erase because the erase drops the list's Ref,
  // which may be the last.
  if (!task.m_InList) return;
  task.m_InList = false;
  m_TaskList.erase(task.m_Position);
  --m_ListedCount;
}

// The delay counts from the task's previous due time, not from the clock. A task due at 10000 with
// a delay of 500 becomes due at 10500 even if the pass runs at 12000, so late work catches up.
void AutomationTaskManager::InsertTaskToList(Ptr<AutomationTask> task, int64_t delayMs) {
  if (!task) return;
  const Lock lock(m_Mutex);
  task->ExecuteTime = SaturatingAdd(task->ExecuteTime, delayMs);
  // Listing a task again also cancels a stop that was still waiting for the task to come due.
  task->IsStopped = false;
  // The map's key is a copy of ExecuteTime, so changing the field alone does not move a task. The
  // old entry has to go first, since m_Position can track only one.
  Unlink(*task);
  // A multimap puts an equal key behind those already there.
  task->m_Position = m_TaskList.emplace(task->ExecuteTime, task);
  task->m_InList = true;
  // Kept beside the map so that Update can test for an empty list without waiting for m_Mutex,
  // which a pass holds throughout.
  ++m_ListedCount;
}

// A snapshot in due order. It includes stopped tasks that still await recycling, but not frozen
// ones.
std::vector<Ref<AutomationTask>> AutomationTaskManager::ListedTasks() const {
  const Lock lock(m_Mutex);
  std::vector<Ref<AutomationTask>> tasks;
  for (const auto& [time, task] : m_TaskList) tasks.push_back(task);
  return tasks;
}

bool AutomationTaskManager::IsTaskListed(Ptr<AutomationTask> task) const {
  const Lock lock(m_Mutex);
  return task && task->m_InList;
}

// Moves tasks due before `time` up to it. With tasks due at 100, 200 and 500 and a time of 500,
// all three end at 500 in that same order. The same tasks are listed before and after, so m_InList
// and m_ListedCount stay as they are.
void AutomationTaskManager::RaiseListTo(int64_t time) {
  const Lock lock(m_Mutex);
  const auto firstLater = m_TaskList.lower_bound(time);
  std::vector<Ref<AutomationTask>> early;
  for (auto each = m_TaskList.begin(); each != firstLater; ++each) early.push_back(each->second);
  m_TaskList.erase(m_TaskList.begin(), firstLater);
  // They keep their order, ahead of those that were due at that time already.
  const auto hint = m_TaskList.lower_bound(time);
  // An insertion goes as close before the hint as it can, so reusing one hint places the second
  // task behind the first.
  for (const Ref<AutomationTask>& task : early) {
    task->ExecuteTime = time;
    task->m_Position = m_TaskList.emplace_hint(hint, time, task);
  }
}

void AutomationTaskManager::RecycleTask(Ptr<AutomationTask> task) {
  if (!task) return;
  {
    const Lock lock(m_Mutex);
    Unlink(*task);
  }
  task->Recycle();
}

// OnTaskStop is raised first, before this call takes the lock and while the task still has its
// parameters and associated object.
void AutomationTaskManager::StopTask(Ptr<AutomationTask> task) {
  if (!task) return;
  // Keeps the task alive while entries that may own it are erased, because it is used after that.
  const Ref<AutomationTask> held(task);
  OnTaskStop(task);
  bool wasFrozen = false;
  {
    const Lock lock(m_Mutex);
    wasFrozen = m_FreezeTaskInfoMap.erase(task.Get()) > 0;
    if (!wasFrozen) task->IsStopped = true;
    // The insect is free of the task at once, even if the stopped task stays listed until it comes
    // due.
    if (const Ptr<orvanta::Resource> insect = task->GetAssociatedObject<orvanta::Resource>()) {
      m_InsectTaskMap.erase(insect.Get());
      m_InsectListForReInitTask.erase(insect.Get());
    }
  }
  // A frozen task is in no list; a listed one is recycled when it comes due.
  if (wasFrozen) task->Recycle();
}

// Takes the task out of the list and the freeze map, resets it, then lists it at its old due time
// or freezes it. The freeze data belongs to resultInfo, so the result may be recycled only after
// this returns.
void AutomationTaskManager::RestartTask(Ptr<AutomationTask> task, Ptr<StepResultInfo> resultInfo) {
  if (!task) return;
  const Ref<AutomationTask> held(task);
  const Lock lock(m_Mutex);
  m_FreezeTaskInfoMap.erase(task.Get());
  Unlink(*task);
  const Ptr<AutomationTaskInfo> overrideInfo = resultInfo ? resultInfo->OverrideTaskInfo : nullptr;
  // The same override, or none on both sides, only starts the steps over and keeps the parameters.
  // A difference needs a full ReInit: a task running under an override whose result names none
  // goes back to its origin. If the info refuses, this call neither lists nor freezes the task.
  if (overrideInfo.Get() == task->OverrideTaskInfo().Get()) {
    task->ResetTemp();
  } else if (!task->ReInit(overrideInfo)) {
    return;
  }
  const FreezeData* freezeData = resultInfo ? resultInfo->GetFreezeData() : nullptr;
  if (!freezeData) return InsertTaskToList(task, 0);
  Freeze(task, *freezeData);
}

// Unlike RestartTask, this initialises the task again even when the info is unchanged. On false
// the task is left out of the list.
bool AutomationTaskManager::ReInitTask(Ptr<AutomationTask> task, Ptr<AutomationTaskInfo> overrideTaskInfo) {
  if (!task) return false;
  const Ref<AutomationTask> held(task);
  const Lock lock(m_Mutex);
  m_FreezeTaskInfoMap.erase(task.Get());
  Unlink(*task);
  if (!task->ReInit(overrideTaskInfo)) return false;
  InsertTaskToList(task, 0);
  return true;
}

bool AutomationTaskManager::ReInitTask(Ptr<AutomationTask> task, Ptr<AutomationTaskInfo> overrideTaskInfo,
                                       int64_t executeTime) {
  if (!task) return false;
  const Lock lock(m_Mutex);
  // Set before the insertion, which adds a delay of 0 to it. The lock spans both, so no pass sees
  // the new time with the old list position.
  task->ExecuteTime = executeTime;
  return ReInitTask(task, overrideTaskInfo);
}

Ref<AutomationTaskInfo> AutomationTaskManager::GetTaskInfoByTid(Tid tid) const {
  const Lock lock(m_Mutex);
  return m_AutomationTaskInfoMap.GetOr(tid);
}

// Passes

void AutomationTaskManager::Update(float, float) {
  if (!m_NormalUpdate || m_Updating || m_IsPausing) return;
  const bool replaying = OfflineCalcState();
  // An empty list saves the trip to the worker only outside a replay; a replay keeps starting
  // passes until m_OfflineCalcDone.
  if (!replaying && m_ListedCount == 0) return;
  if (replaying && m_OfflineCalcDone) return;
  // Set before the work is queued, so that later frames do not queue a second pass while this one
  // waits or runs.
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
  // A second caller leaves at once instead of waiting for the lock. This also stops re-entry from
  // a task on the same thread, which the lock would let through.
  if (m_UpdatingInternal.exchange(true)) return;
  const Lock lock(m_Mutex);
  // Also when a task's run throws: the flag must not stay set, or automation would stop and a replay never end.
  const ScopeExit done([this] { m_UpdatingInternal = false; });
  int64_t now = Time::NowMillisecond();
  // A replay does not run past its end time; tasks due later stay listed.
  if (OfflineCalcState()) now = std::min<int64_t>(now, m_OfflineCalcEndTime);
  int64_t budget = maxTaskCountPerFrame;
  // The clock is read once, so a task may run several times in a pass. With now at 5000, a task
  // due at 1000 that relists itself 1500 later runs for 1000, 2500 and 4000, then waits at 5500.
  while (!m_TaskList.empty() && m_TaskList.begin()->first <= now) {
    // Reading the request clears it, so it ends one pass only. No task has been taken yet, so the
    // front one stays listed.
    if (m_BreakUpdate.exchange(false)) return;
    // A turn costs 2, for stopped tasks as well: a limit of 10 allows five turns, and a limit of 5
    // allows two.
    budget -= 2;
    if (budget < 0) return;
    // Copied before Unlink, which drops the list's own Ref.
    const Ref<AutomationTask> task = m_TaskList.begin()->second;
    Unlink(*task);
    if (task->IsStopped) {
      task->Recycle();
      continue;
    }
    const Ptr<AutomationTaskInfo> info = task->TaskInfo();
    if (!info) continue;
    m_ExecuteTimeLastTask = task->ExecuteTime;
    // A task that throws is stopped and the pass goes on with the next. StopTask has its own try
    // because its OnTaskStop listeners can throw as well.
    try {
      info->Run(*task);
    } catch (const std::exception& error) {
      base::Log::Error("自动化任务执行异常[{0}]：{1}", info->GetTid(), error.what());
      try {
        StopTask(task);
      } catch (const std::exception& stopError) {
        base::Log::Error("自动化任务停止异常[{0}]：{1}", info->GetTid(), stopError.what());
      }
    }
    // The task just run may have caused the pause, so it is checked before another is taken.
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
  // An insect without a task is not marked. The lock covers both the check and the insertion, so
  // the task cannot be removed in between.
  if (GetTaskByInsect(insect)) m_InsectListForReInitTask.insert(insect.Get());
}

void AutomationTaskManager::MarkInsectTaskNoNeedReInit(Ptr<orvanta::Resource> insect) {
  const Lock lock(m_Mutex);
  m_InsectListForReInitTask.erase(insect.Get());
}

// Start-up and shutdown

Ref<Entity> AutomationTaskManager::GetEntity() const {
  // A mutex apart from m_Mutex, so that reading the entity does not wait for a whole pass.
  const std::lock_guard lock(m_StateMutex);
  return m_Entity;
}

void AutomationTaskManager::Initialize() {
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  const Ptr<DataSyncManager> sync = DataSyncManager::Instance();
  if (!logic || !logic->Initialized() || !sync || !sync->DataSyncComplete() || logic->GetEntities()->Count() == 0) {
    // Tries again next frame until the data is there. Shutdown raises m_Session, so a retry queued
    // under session 3 does nothing once the session is 4, and a restart does not leave two chains
    // of retries.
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
    OnOfflineCalcStateChanged(false);
    return;
  }
  {
    const std::lock_guard lock(m_StateMutex);
    m_Entity = entity;
  }
  const Ptr<FlowOfflineCalcProcessor> processor = FlowOfflineCalcProcessor::Instance();
  // Shutdown leaves m_ProcessorHandlers alone, so after a restart the subscription is made only if
  // AddProcessor accepts the processor again.
  if (AddProcessor(processor)) m_ProcessorHandlers.push_back(processor->OnBreak.Subscribe(this, &Self::OnBreak));
  s_LogState = Preferences::GetInt(kLogPreference) > 0;
  // Kinds come before any task is made: AutomationTask::New gives none for a kind that is not
  // registered.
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
  const Ref<Boolean> state = logic->GetDynamicProperty<Boolean>(DynamicPropertyCode::G_OFFLINE_CALCULATION_STATE);
  // During a replay the game's own property is kept and watched. Otherwise a local Boolean takes
  // its place, and since no change event will come from it, the handler is called directly.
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

  // The later of the two times wins: with a last execution at 9000 and a start at 7000, a task due
  // at 8000 is moved to 9000. This comes after InitializeForAutomation because RaiseListTo affects
  // only tasks already listed.
  const int64_t floor =
      std::max(ValueOf(logic->GetDynamicProperty<Int64>(DynamicPropertyCode::G_AUTOMATION_LAST_TASK_EXECUTE_TIME)),
               ValueOf(m_AutomationCalcStartTime));
  RaiseListTo(floor);
  StartOfflineCalc();
}

void AutomationTaskManager::RegisterTaskInfos() {
  const Lock lock(m_Mutex);
  // Does nothing while kinds are registered; Shutdown empties the map so that the next start
  // builds them afresh.
  if (!m_AutomationTaskInfoMap.Empty()) return;
  for (AutomationTaskInfo::Kind& kind : AutomationTaskInfo::Kinds()) {
    // Kinds returns a copy, so moving out of its rows leaves the table intact.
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
    // Added only once its lists are built, so a row that failed leaves its tid free for a later
    // row.
    m_AutomationTaskInfoMap.Add(info->GetTid(), info);
  }
}

// Runs once per start. The subscriptions live in m_Handlers until Shutdown clears it; a second
// call without that would deliver the events twice.
void AutomationTaskManager::AttachChangeHandlers() {
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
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
  // Comes first, so that a queued Initialize retry finds itself outdated.
  ++m_Session;
  m_NormalUpdate = false;
  std::vector<Ref<AutomationTask>> listed;
  {
    const Lock lock(m_Mutex);
    m_InsectListForReInitTask.clear();
    for (const auto& [time, task] : m_TaskList) listed.push_back(task);
    // Walks the copy, because Unlink erases from m_TaskList. The copy also keeps the tasks alive
    // until they are recycled below, after the lock is released.
    for (const Ref<AutomationTask>& task : listed) Unlink(*task);
  }
  const Ptr<FightPersistenceDataManager> scenes = FightPersistenceDataManager::Instance();
  for (const Ref<AutomationTask>& task : listed) {
    // A recycled task comes back as another: its range collection is not its successor's.
    if (scenes) scenes->AutomationTaskManagerOnOnInsectTaskStop(task.Get());
    task->Recycle();
  }
  m_Updating = m_UpdatingInternal = false;
  // Detached before the maps are emptied, so that these events do not reach a half-cleared
  // scheduler.
  m_Handlers.clear();
  {
    const Lock lock(m_Mutex);
    m_AutomationTaskInfoMap.Clear();
    m_FreezeTaskInfoMap.clear();
    for (auto& map : m_TempFreezeTaskInfoMaps) map.clear();
    m_InsectTaskMap.clear();
    m_TaskList.clear();
    m_GlobalDynamicPropValueChangeCallBackMap.clear();
    m_OfflineCalcDone = false;
    m_AutomationCalcStartTime = nullptr;
    // The subscription goes before the property it listens to.
    m_AvailableTimeHandler = {};
    m_AvailableTimeOneTime = nullptr;
  }
  {
    const std::lock_guard lock(m_StateMutex);
    m_Entity = nullptr;
    m_OfflineCalcStateHandler = {};
    m_OfflineCalcState = nullptr;
  }
  m_BreakUpdate = false;
  m_IsPausing = false;
  m_ProcessingCount = 0;
}

}  // namespace project
