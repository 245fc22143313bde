#pragma once

#include <map>
#include <mutex>

#include "orvanta/base/deferred_call.h"
#include "orvanta/base/singleton.h"
#include "project/bound/automation/automation_task.h"
#include "rules/base/offline_calc.h"
#include "tarnwick/data_structure/entity.h"

namespace orvanta {
class Resource;
}  // namespace orvanta

namespace project {

class IOfflineCalcProcessor;

/// The scheduler of automated work: one list of tasks ordered by when each is next due, run on the worker thread, a
/// few a frame in live play and all that fell due in one pass when an absence is replayed after login.
///
/// Threads: one recursive mutex, held through a pass and the whole replay, guards the list, the freezes, the insect
/// maps and the registry. Events go out with no lock of this class's own held by the raiser; OnTaskFrozen and
/// OnTaskUnfrozen always reach their handlers on the main thread.
class AutomationTaskManager : public SingletonOf<AutomationTaskManager>, public Singleton::IUpdate {
  REFLECTED(AutomationTaskManager);

 public:
  using FreezeType = project::FreezeType;

  /// A frozen task's conditions, and when it was frozen.
  struct TaskFreezeInfo {
    FreezeData FreezeTypeDataList;
    int64_t FreezeTime = 0;
    int64_t Period = 0;
    void Clear() {
      FreezeTypeDataList.clear();
      FreezeTime = Period = 0;
    }
  };

  /// The budget of one pass in live play; each due task costs 2.
  static constexpr int32_t k_MaxTaskCountPerFrame = 10;

  ~AutomationTaskManager() override;

  int32_t Priority() const override { return kLastPriority; }
  void Update(float elapseSeconds, float realElapseSeconds) override;

  // The list. Any thread.

  /// `delayMs` after the task's ExecuteTime; behind every task due at the same time.
  void InsertTaskToList(Ptr<AutomationTask> task, int64_t delayMs);
  void StartTask(Ptr<AutomationTask> task) { InsertTaskToList(task, 0); }
  void StopTask(Ptr<AutomationTask> task);
  /// From its first step: at once, or frozen by the result's freeze data.
  void RestartTask(Ptr<AutomationTask> task, Ptr<StepResultInfo> resultInfo);
  /// False when the task cannot be re-initialised; it is then in no list.
  bool ReInitTask(Ptr<AutomationTask> task, Ptr<AutomationTaskInfo> overrideTaskInfo);
  /// The same, due at `executeTime`, which is set under the list's lock: a pass may be running the task.
  bool ReInitTask(Ptr<AutomationTask> task, Ptr<AutomationTaskInfo> overrideTaskInfo, int64_t executeTime);
  Ref<AutomationTaskInfo> GetTaskInfoByTid(Tid tid) const;
  /// Listed tasks, in the order they will run.
  std::vector<Ref<AutomationTask>> ListedTasks() const;
  bool IsTaskListed(Ptr<AutomationTask> task) const;

  /// One pass over the due tasks. Worker thread.
  void UpdateInternal(int32_t maxTaskCountPerFrame);

  bool IsPausing() const { return m_IsPausing; }
  void SetIsPausing(bool pausing);

  // Insects.

  Ref<AutomationTask> GetTaskByInsect(Ptr<orvanta::Resource> insect) const;
  void MarkInsectTaskNeedReInit(Ptr<orvanta::Resource> insect);
  void MarkInsectTaskNoNeedReInit(Ptr<orvanta::Resource> insect);

  // Freezing.

  bool IsTaskFreezing(Ptr<AutomationTask> task) const;
  /// Throws for a type outside the four.
  std::vector<Ref<AutomationTask>>* GetFreezeTaskList(FreezeType type, int64_t id, bool createList);
  /// Wakes every task that waits on that condition.
  void UnfreezeTasks(FreezeType type, int64_t id);
  void UnfreezeTask(Ptr<AutomationTask> task, int64_t freezeTime, int64_t period, int64_t unfreezeTime);
  void ListenGlobalDynamicProp(Ptr<Object> prop, Tid propTid);

  // The replay of an absence.

  /// Whether work that fell due while the player was away is being replayed: true while the scheduler has not bound
  /// the global property, before start-up and for good without an automation entity. Any thread.
  static bool OfflineCalcState();
  /// Where there is no scheduler (tools, tests of other areas): sets what OfflineCalcState reads, and announces a
  /// change.
  static void SetOfflineCalcState(bool replaying);
  /// Where the replay ends, in ms.
  int64_t OfflineCalcEndTime() const { return m_OfflineCalcEndTime; }
  int64_t ExecuteTimeLastTask() const { return m_ExecuteTimeLastTask; }
  bool AddProcessor(Ptr<IOfflineCalcProcessor> processor);
  void StartOfflineCalc();
  void OfflineCalculationPostProcessing();
  void StartOnlineCalc();
  void OnBreak(Ptr<IOfflineCalcProcessor> processor);
  bool NormalUpdate() const { return m_NormalUpdate; }

  /// The automation entity; none before start-up and without one.
  Ref<Entity> GetEntity() const;

  /// Starts everything again, as after a logout.
  void Restart();

  // Events. OnTaskStop is raised on the thread that stops the task.

  [[clang::no_destroy]] static inline Event<Ptr<AutomationTask>> OnTaskStop;
  [[clang::no_destroy]] static inline Event<Ptr<AutomationTask>> OnTaskFrozen;
  [[clang::no_destroy]] static inline Event<Ptr<AutomationTask>> OnTaskUnfrozen;
  [[clang::no_destroy]] static inline Event<Ptr<AutomationTask>> OnTaskInitialized;
  /// False when no replay is owed, or when the owed one is settled. On the thread of the change.
  static inline Event<bool>& OnOfflineCalcStateChanged = OfflineCalc::StateChanged;

  // Logging, only while LogState is on.

  static bool LogState() { return s_LogState; }
  static void SetLogState(bool on) { s_LogState = on; }
  static void Log(std::string_view message);
  static void LoggerLog(std::string_view tag, std::string_view message);
  static void LogError(std::string_view message);

  /// For tests: whether the current state was bound to the global property.
  bool IsOfflineCalcStateBound() const {
    const std::lock_guard lock(m_StateMutex);
    return static_cast<bool>(m_OfflineCalcState);
  }
  bool Updating() const { return m_Updating; }
  bool UpdatingInternal() const { return m_UpdatingInternal; }

 protected:
  void Initialize() override;
  void Shutdown() override;

 private:
  using Lock = std::unique_lock<std::recursive_mutex>;
  struct Frozen {
    Ref<AutomationTask> task;
    TaskFreezeInfo info;
  };

  void Unlink(AutomationTask& task);
  void Freeze(Ptr<AutomationTask> task, const FreezeData& freezeData);
  /// Moves every listed task due before `time` to it, keeping the order.
  void RaiseListTo(int64_t time);
  void RecycleTask(Ptr<AutomationTask> task);
  void RegisterTaskInfos();
  void AttachChangeHandlers();
  void DetachChangeHandlers();
  void RaiseOnMainThread(const Event<Ptr<AutomationTask>>& event, Ptr<AutomationTask> task, ProfilerTag tag);
  void ComputeOfflineCalcEndTime();
  void RunReplayPass();

  void OnStartProcessComplete(Ptr<IOfflineCalcProcessor> processor);
  void OnEndProcessComplete(Ptr<IOfflineCalcProcessor> processor);
  void OnOfflineCalcStateChange(Ptr<Object> value, const bool& oldValue, const bool& newValue);
  void OnAvailableTimeOneTimeChanged(Ptr<Object> value, const int64_t& oldValue, const int64_t& newValue);

  void OnGlobalDynamicPropAdd(Ptr<Object> map, const int64_t& propTid, const Ref<Object>& prop);
  void OnGlobalDynamicPropRemoved(Ptr<Object> map, const int64_t& propTid, const Ref<Object>& prop);
  void OnEntityDynamicPropertyChange(Ptr<Entity> entity, Tid propertyId, const Any& value, bool isServer);
  void OnSceneResDrop(int64_t sceneId);
  void OnResourceAddOrDel(Tid containerTid, Ptr<orvanta::Resource> resource);
  void OnResourceCountChanged(Tid containerTid, Ptr<orvanta::Resource> resource, int64_t oldCount, int64_t newCount);
  void OnContainerResourcesChanged(Tid containerTid);

  mutable std::recursive_mutex m_Mutex;
  std::multimap<int64_t, Ref<AutomationTask>> m_TaskList;
  OrderedMap<Tid, Ref<AutomationTaskInfo>> m_AutomationTaskInfoMap;
  std::unordered_map<const AutomationTask*, Frozen> m_FreezeTaskInfoMap;
  std::array<std::unordered_map<int64_t, std::vector<Ref<AutomationTask>>>, 4> m_TempFreezeTaskInfoMaps;
  std::unordered_map<Tid, std::pair<Ref<Object>, Subscription>> m_GlobalDynamicPropValueChangeCallBackMap;
  std::unordered_map<const orvanta::Resource*, Ref<AutomationTask>> m_InsectTaskMap;
  std::unordered_set<const orvanta::Resource*> m_InsectListForReInitTask;
  std::vector<Ref<IOfflineCalcProcessor>> m_OfflineCalcProcessorList;
  std::vector<Subscription> m_Handlers;
  std::vector<Subscription> m_ProcessorHandlers;

  std::atomic<bool> m_IsPausing = false;
  std::atomic<bool> m_NormalUpdate = false;
  std::atomic<bool> m_Updating = false;
  std::atomic<bool> m_UpdatingInternal = false;
  std::atomic<bool> m_BreakUpdate = false;
  std::atomic<int64_t> m_ExecuteTimeLastTask = 0;

  std::atomic<size_t> m_ListedCount = 0;

  /// A short lock for what any thread reads at any time, also while a replay holds m_Mutex.
  mutable std::mutex m_StateMutex;
  Ref<Boolean> m_OfflineCalcState;
  Subscription m_OfflineCalcStateHandler;
  Ref<Entity> m_Entity;

  // The replay.
  Ref<Int64> m_AutomationCalcStartTime;
  Ref<Int64> m_AvailableTimeOneTime;
  Subscription m_AvailableTimeHandler;
  std::atomic<int64_t> m_OfflineCalcEndTime = 0;
  std::atomic<bool> m_OfflineCalcDone = false;
  std::atomic<int32_t> m_ProcessingCount = 0;
  /// Counts Shutdowns: a retry or a posted item of an earlier session ends when it finds another.
  std::atomic<uint64_t> m_Session = 0;

  static inline std::atomic<bool> s_LogState = false;
  static inline std::atomic<bool> s_StateWithoutScheduler = false;
};

}  // namespace project
