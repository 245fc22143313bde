// Reminders: while a task runs, a character's talk starts after a delay, and again at an interval.
#pragma once

#include "binding/provider/storage/storage.h"
#include "engine/frame/routine.h"
#include "orvanta/task/task.h"
#include "project/common.h"

namespace project {

/// A resident guide's global variable holds the server time of its last trigger, in milliseconds; 0 is never.
class GuideResidentManager : public Component {
  REFLECTED(GuideResidentManager);

 public:
  /// A talk starts by this being set to 0 and then to the talk's id.
  Weak<DPStorageForInt64> talkIdProvider;

  /// The guide whose talk ended last, for the binding layer to take and clear; 0 for none.
  static inline int64_t TriggeredGuideId = 0;
  static inline Event<int64_t> TriggerEvent;

  bool IsArmed(int64_t guideTid) const { return m_GuideTimerMap.Contains(guideTid); }

 protected:
  void OnFirstFrame() override;
  void OnDestroyed() override;

 private:
  static Routine Start(Weak<GuideResidentManager> self);
  /// Arms the guides of the running tasks, and follows the tasks from then on.
  void Load();
  static Routine WaitForTalk(Weak<GuideResidentManager> self, int64_t guideTid, int64_t talk);
  void OnTaskStateChange(Ptr<Task> task, TaskState previous, TaskState now);
  void Arm(int64_t guideTid);
  void Disarm(int64_t guideTid);
  void OnTimer(int64_t guideTid);
  void DoTalk(int64_t guideTid);
  bool TaskRunning(int64_t guideTid) const;

  OrderedMap<int64_t, std::vector<int64_t>> m_TaskGuideMap;
  OrderedMap<int64_t, uint32_t> m_GuideTimerMap;
  Subscription m_TaskState;
};

}  // namespace project
