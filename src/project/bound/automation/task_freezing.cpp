// Freezing: a task that has nothing to do sleeps on what it waits for (an entity, a global property, a container, a
// scene's drops) and wakes when that changes.
#include "project/bound/automation/automation_task_manager.h"

#include "orvanta/resource/resource.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/time/time.h"
#include "project/scene/other_player_display_manager.h"
#include "rules/logic/properties.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

using logic::DynamicPropertyCode;

// Profiler labels for the work this file hands to other threads. kRestartTaskTag goes with
// OnTaskFrozen, raised from Freeze.
constexpr ProfilerTag kRestartTaskTag = "AutomationTaskManager.RestartTask";
constexpr ProfilerTag kUnfreezeTasksTag = "AutomationTaskManager.UnfreezeTasks";
constexpr ProfilerTag kContainerTag = "AutomationTaskManager.OnContainerResourcesChanged";
constexpr ProfilerTag kSceneDropTag = "AutomationTaskManager.OnSceneResDrop";

// Without a ThreadManager this answers true, so RaiseOnMainThread raises in place and never uses a
// null instance.
bool OnMainThread() {
  const Ptr<ThreadManager> threads = ThreadManager::Instance();
  return !threads || threads->IsMainThread();
}

}  // namespace

bool AutomationTaskManager::IsTaskFreezing(Ptr<AutomationTask> task) const {
  const Lock lock(m_Mutex);
  return task && m_FreezeTaskInfoMap.contains(task.Get());
}

// The pointer leads into the map and outlives the lock taken here, so a caller must hold m_Mutex
// while using it. Callers therefore lock twice on one thread. A woken list stays in the map,
// empty.
std::vector<Ref<AutomationTask>>* AutomationTaskManager::GetFreezeTaskList(FreezeType type, int64_t id,
                                                                           bool createList) {
  const auto index = static_cast<int32_t>(type);
  if (index < 0 || index >= static_cast<int32_t>(m_TempFreezeTaskInfoMaps.size()))
    throw std::out_of_range(Format("fType [{0}]", index));
  const Lock lock(m_Mutex);
  auto& map = m_TempFreezeTaskInfoMaps[index];
  if (const auto found = map.find(id); found != map.end()) return &found->second;
  if (!createList) return nullptr;
  std::vector<Ref<AutomationTask>>* list = &map[id];
  // Global properties are subscribed to one by one, when their list is first made. If the property
  // does not exist yet, OnGlobalDynamicPropAdd subscribes later.
  if (type == FreezeType::GlobalDynamicProp) {
    const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
    if (const Ref<Object> prop = logic ? logic->GetDynamicProperty(id) : nullptr) ListenGlobalDynamicProp(prop, id);
  }
  return list;
}

void AutomationTaskManager::ListenGlobalDynamicProp(Ptr<Object> prop, Tid propTid) {
  const Lock lock(m_Mutex);
  // A second subscription to one property is an error, so callers subscribe on creating the list
  // or after checking this map.
  if (m_GlobalDynamicPropValueChangeCallBackMap.contains(propTid))
    throw KeyError(Format("已监听全局属性[{0}]", propTid));
  Subscription handler =
      prop->OnValueChanged.Subscribe(this, [this, propTid] { UnfreezeTasks(FreezeType::GlobalDynamicProp, propTid); });
  m_GlobalDynamicPropValueChangeCallBackMap.emplace(propTid, std::pair(Ref<Object>(prop), std::move(handler)));
}

void AutomationTaskManager::Freeze(Ptr<AutomationTask> task, const FreezeData& freezeData) {
  {
    // The task's record and its list entries are written under one lock, so a wake-up sees both or
    // neither.
    const Lock lock(m_Mutex);
    Frozen frozen{task, {}};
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
  if (OnMainThread()) return event.RaiseGuarded(task);
  // The event is captured by reference and must outlive the queued call; the task is held by a Ref
  // until then.
  ThreadManager::Instance()->DoInMainThread(
      nullptr, [&event, held = Ref<AutomationTask>(task)] { event.RaiseGuarded(held); }, tag);
}

// Wakes the tasks of one list, the last frozen first. A task frozen on entity 5 and container 7
// wakes when entity 5 changes and also leaves the list of 7, so a later change there does not wake
// it again.
void AutomationTaskManager::UnfreezeTasks(FreezeType type, int64_t id) {
  std::vector<Ref<AutomationTask>> waiting;
  int64_t wakeTime = 0;
  {
    const Lock lock(m_Mutex);
    std::vector<Ref<AutomationTask>>* list = GetFreezeTaskList(type, id, false);
    if (!list || list->empty()) return;
    // In the offline calculation the wake-up time is the last task's execute time, not the
    // clock's, which keeps woken tasks on the replayed timeline.
    wakeTime = OfflineCalcState() ? m_ExecuteTimeLastTask.load() : Time::NowMillisecond();
    // A wake-up may freeze a task on this very list again: walk a copy.
    waiting = std::exchange(*list, {});
  }
  // Each task is heard of as it wakes, before the next one does; the event goes out with the lock let go.
  for (auto each = waiting.rbegin(); each != waiting.rend(); ++each) {
    const Ref<AutomationTask>& task = *each;
    {
      const Lock lock(m_Mutex);
      const auto found = m_FreezeTaskInfoMap.find(task.Get());
      // No record means the task has already woken, for instance because its freeze data named
      // this list twice.
      if (found == m_FreezeTaskInfoMap.end()) continue;
      TaskFreezeInfo info = std::move(found->second.info);
      m_FreezeTaskInfoMap.erase(found);
      UnfreezeTask(task, info.FreezeTime, info.Period, wakeTime);
      for (const auto& [otherType, otherId] : info.FreezeTypeDataList) {
        if (std::vector<Ref<AutomationTask>>* other = GetFreezeTaskList(otherType, otherId, false))
          std::erase_if(*other, [&](const Ref<AutomationTask>& each) { return each.Get() == task.Get(); });
      }
    }
    RaiseOnMainThread(OnTaskUnfrozen, task, kUnfreezeTasksTag);
  }
}

void AutomationTaskManager::UnfreezeTask(Ptr<AutomationTask> task, int64_t, int64_t, int64_t unfreezeTime) {
  const Lock lock(m_Mutex);
  // The kind's hook runs before the task is queued, so the queue sees the execute time the hook
  // has set. A stopped task is recycled instead.
  if (const Ptr<AutomationTaskInfo> info = task->TaskInfo()) info->OnUnfreeze(*task, unfreezeTime);
  if (task->IsStopped) return RecycleTask(task);
  InsertTaskToList(task, 0);
}

void AutomationTaskManager::OnEntityDynamicPropertyChange(Ptr<Entity> entity, Tid, const Any&, bool) {
  if (!entity || OtherPlayerDisplayManager::EntityUidSet.Contains(entity->Uid())) return;
  // Whichever property changed, the entity's tasks wake. Uid 0 and an entity that is its own
  // parent are passed over.
  if (entity->Uid() != 0 && entity->Uid() != entity->Parent()) UnfreezeTasks(FreezeType::Entity, entity->Uid());
}

void AutomationTaskManager::OnGlobalDynamicPropAdd(Ptr<Object>, const int64_t& propTid, const Ref<Object>& prop) {
  {
    const Lock lock(m_Mutex);
    if (!GetFreezeTaskList(FreezeType::GlobalDynamicProp, propTid, false)) return;
    // The check keeps ListenGlobalDynamicProp from throwing when the property is already
    // subscribed to.
    if (prop && !m_GlobalDynamicPropValueChangeCallBackMap.contains(propTid)) ListenGlobalDynamicProp(prop, propTid);
  }
  if (m_NormalUpdate) UnfreezeTasks(FreezeType::GlobalDynamicProp, propTid);
}

void AutomationTaskManager::OnGlobalDynamicPropRemoved(Ptr<Object>, const int64_t& propTid, const Ref<Object>&) {
  {
    const Lock lock(m_Mutex);
    // The subscription goes first, so that adding the property again can subscribe anew; then the
    // sleepers wake to find it gone.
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
    // A container that no task has ever slept on costs a lookup and no queued job.
    if (!GetFreezeTaskList(FreezeType::ResContainer, containerTid, false)) return;
  }
  ThreadManager::Instance()->Do(
      this, [this, containerTid] { UnfreezeTasks(FreezeType::ResContainer, containerTid); }, kContainerTag);
}

void AutomationTaskManager::OnSceneResDrop(int64_t sceneId) {
  ThreadManager::Instance()->Do(
      this, [this, sceneId] { UnfreezeTasks(FreezeType::SceneResDrop, sceneId); }, kSceneDropTag);
}

}  // namespace project
