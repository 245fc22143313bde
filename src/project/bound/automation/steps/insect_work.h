// The wait of an insect's task before its work's flow: sleep, walk, then work, alone or with helpers. Times in ms.
#pragma once

#include "project/bound/automation/automation_task.h"

namespace project {

/// Prices the wait, and keeps for each task how it is made up, for the insect screens.
///
/// Threads: priced on the worker; OnTaskDelayChanged goes out on the main thread, whose handlers read the records
/// there. The records are behind a short lock of their own.
class AutomationStepWaitForInsectWork : public AutomationStepInfo {
  REFLECTED(AutomationStepWaitForInsectWork);

 public:
  /// How one task's wait is made up, in ms.
  struct DelayRecord {
    /// When the insect sets off: the task's ExecuteTime and its SleepTime.
    int64_t StartTimePoint = 0;
    int64_t SleepTime = 0;
    int64_t MoveTime = 0;
    /// Helpers included.
    int64_t WorkTime = 0;
    int32_t CollaboratorCount = 0;
    int64_t WorkTimeWithoutCollaborator = 0;
    bool operator==(const DelayRecord&) const = default;
  };

  /// After a task's record changed or went away. Main thread.
  [[clang::no_destroy]] static inline Event<Ptr<AutomationTask>> OnTaskDelayChanged;

  /// A snapshot of the records, in the order they were first made.
  static OrderedMap<const AutomationTask*, DelayRecord> TaskTimeRecordMap();
  static std::optional<DelayRecord> TryGetDelayRecord(Ptr<const AutomationTask> task);

  Ref<StepResultInfo> Run(AutomationTask& task, const Step& step) override;
  /// False stops the task: a missing record, box row or helper, an insect that cannot move, no work point, or a
  /// rate that leaves the time unbounded.
  bool TryCalculateDelay(AutomationTask& task, int64_t& delayMs) override;
  /// The work points of the task's work; false when there are none.
  virtual bool TryGetWorkPoint(const AutomationTask& task, double& workPoint) = 0;

  /// Raises OnTaskDelayChanged on the main thread: at once there, else posted.
  static void OnTaskDelayChange(Ptr<AutomationTask> task);
  /// Forgets the task's record and says so, whether or not it had one.
  static void OnAutomationTaskStop(Ptr<AutomationTask> task);

  /// Whether this step object follows the scheduler's stops and freezes.
  bool EventListened() const { return eventListened.load(std::memory_order_acquire); }

 private:
  void ListenOnce();

  std::once_flag m_ListenOnce;
  std::atomic<bool> eventListened = false;
  Subscription m_OnStop, m_OnFrozen;
};

}  // namespace project
