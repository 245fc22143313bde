#pragma once

#include <mutex>

#include "orvanta/base/singleton.h"
#include "orvanta/data_structure/object.h"
#include "project/bound/automation/automation_task.h"

namespace orvanta {
class Resource;
}  // namespace orvanta

namespace project {

/// What the game knows of the buildings that work by automation: which has a task, which work it does, the window
/// of the work under way, lockouts, execute counts and start times (kept on the device), the insects at each building
/// and the bubbles reserved for work under way. It also turns insects placed at buildings into tasks.
///
/// Threads: automation steps write it on the worker, handlers on the main thread; screens read it each frame. Each
/// map is behind a short lock, and events go out unlocked, on the thread of the change, except those of execute
/// counts and start times, which go out on the main thread.
class EntityAutomationState : public SingletonOf<EntityAutomationState> {
  REFLECTED(EntityAutomationState);

 public:
  struct BubblePreDeductInfo {
    int64_t Count = 0;
    /// When the reserved work begins, in ms.
    int64_t StartTime = 0;
    /// How long it lasts, in ms.
    int64_t Duration = 0;
    bool operator==(const BubblePreDeductInfo&) const = default;
  };
  using RunningTime = std::pair<int64_t, int64_t>;

  /// The device preferences that keep the execute counts and the start times.
  static constexpr std::string_view kExecuteCountPrefsKey = "EntityAutomationState-m_EntityTaskExecuteCountMap";
  static constexpr std::string_view kStartTimePrefsKey = "EntityAutomationState-m_EntityTaskStartTimeMap";

  // Events.

  [[clang::no_destroy]] static inline Event<Uid> OnTaskCreated;
  [[clang::no_destroy]] static inline Event<Uid> OnTaskStopped;
  [[clang::no_destroy]] static inline Event<Uid, BubblePreDeductInfo> OnPreDeductInfoAdded;
  [[clang::no_destroy]] static inline Event<Uid, BubblePreDeductInfo> OnPreDeductInfoRemoved;
  /// With the new value of BubbleNoEnough.
  [[clang::no_destroy]] static inline Event<bool> OnBubbleNoEnoughStateChanged;
  [[clang::no_destroy]] static inline Event<Uid> OnEntityLockoutStateChanged;
  /// (insect, old building uid, new building uid)
  [[clang::no_destroy]] static inline Event<Ptr<orvanta::Resource>, Uid, Uid> OnInsectEntityUidChanged;
  [[clang::no_destroy]] static inline Event<Uid, RunningTime> OnTaskRunningTimeChanged;
  [[clang::no_destroy]] static inline Event<Uid, Tid> OnEntityWorkChanged;
  // Main thread.
  [[clang::no_destroy]] static inline Event<Uid, Tid, int32_t> OnEntityWorkExecuteCountChanged;
  [[clang::no_destroy]] static inline Event<Uid> OnEntityWorkExecuteCountReset;
  /// 0 when it was removed.
  [[clang::no_destroy]] static inline Event<Uid, int64_t> OnTaskStartTimeChanged;

  // The store. Any thread.

  static bool Initialized() { return s_Initialized; }
  static void SetEntityWorkTid(Uid entityUid, Tid workTid);
  static bool IsEntityTaskExist(Uid entityUid, Ref<AutomationTask>* task = nullptr);
  static void SetTaskRunningTime(Uid entityUid, RunningTime time);
  static void RemoveRunningTime(Uid entityUid);
  static bool IsEntityLockout(Uid entityUid, Tid* stateCode = nullptr);
  /// False for a code that EntityLockoutTable lacks.
  static bool MarkEntityLockout(Uid entityUid, Tid stateCode);
  static bool RemoveEntityLockoutMark(Uid entityUid);

  static int32_t GetExecuteCount(Uid entityUid, Tid workTid);
  static void PlusExecuteCount(Uid entityUid, Tid workTid);
  static void ClearExecuteCount(Uid entityUid);
  static int64_t GetStartTime(Uid entityUid);
  static void SetStartTime(Uid entityUid, int64_t time);
  static void DelStartTime(Uid entityUid);
  /// Each stores its map at once; the changes above call them on the main thread.
  static void SaveExecuteCount();
  static void SaveStartTime();

  /// False when the bubbles do not cover it, which sets BubbleNoEnough.
  static bool AddBubblePreDeduct(Uid entityUid, int64_t count, int64_t startTime, int64_t duration);
  static void RemoveBubblePreDeduct(Uid entityUid);
  static int64_t PreDeductBubble();
  static bool BubbleNoEnough();

  /// Snapshots.
  static std::vector<Ref<orvanta::Resource>> GetInsectListByEntityUid(Uid entityUid);
  static OrderedMap<Uid, Ref<AutomationTask>> EntityTaskMap();
  static OrderedMap<Uid, BubblePreDeductInfo> BubblePreDeductMap();
  static OrderedMap<Uid, RunningTime> TaskRunningTimeMap();
  static OrderedMap<Uid, Tid> EntityWorkTidMap();

  // Tasks of buildings.

  /// Once the scheduler has read its offline state. Main thread.
  static void InitializeForAutomation();
  /// Once the replay is over; on the thread that ends it.
  static void StartOnlineCalc();
  /// Stops the task when it cannot be re-initialised. Any thread.
  static void ReInitTask(Ptr<AutomationTask> task, int64_t executeTime, Ptr<AutomationTaskInfo> overrideTaskInfo);
  /// Drops everything, as after a logout.
  static void ShutdownState();

 protected:
  void Shutdown() override { ShutdownState(); }

 private:
  static void CreateEntityTask(Uid entityUid);
  static void ListenEntityExecuteTimeChange(Uid entityUid);
  static void OnTaskStop(Ptr<AutomationTask> task);
  static void OnTaskStop(Ptr<AutomationTask> task, bool markError);
  static void OnInsectAdded(Ptr<orvanta::Resource> res);
  static void OnInsectRemoved(Ptr<orvanta::Resource> res);
  static void OnInsectEntityChanged(Ptr<orvanta::Resource> insect, Uid oldEntity, Uid newEntity);
  static void LoadPersistedMaps();
  static void BindCurrentBubble();
  static void OnPropAdd(Ptr<Object> map, const int64_t& propId, const Ref<Object>& prop);
  static void OnCurrentBubblePropValueChanged(int64_t oldCount, int64_t newCount);
  static void SetNoEnough(bool lacking);

  static inline std::atomic<bool> s_Initialized = false;
};

}  // namespace project
