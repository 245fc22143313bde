#pragma once

#include "project/singletons/state_singleton.h"

namespace project {

/// Follows the guide chain: one line of tasks from the guide table's head, each leading to the first of its task's next
/// tasks when that has a guide row. The entry shows while DisplayState is true and TaskCompleted false.
class GuideTask : public StateSingletonOf<GuideTask> {
  REFLECTED(GuideTask);

 public:
  /// The current guide task changed, also to none.
  static inline Event<> OnCurrentTaskChanged;
  /// DisplayState or TaskCompleted changed.
  static inline Event<> OnTaskActiveChanged;

  /// 0 for none.
  static Tid CurrentTask() { return s_CurrentTask; }
  static Tid CurrentTaskGuideType() { return s_CurrentTaskGuideType; }
  /// The task has no display task, or it is over.
  static bool DisplayState() { return s_DisplayState; }
  /// The task's goal is met.
  static bool TaskCompleted() { return s_TaskCompleted; }

 protected:
  Preconditions Ready() const override;
  void Derive() override;
  void Release() override;

 private:
  static void SetCurrentTask(Tid guideTid);
  static void OnGuideTaskStateChange(Ptr<Task> task, TaskState oldState, TaskState newState);
  static void OnDisplayTaskStateChange(Ptr<Task> task, TaskState oldState, TaskState newState);

  static inline Tid s_CurrentTask = 0;
  static inline Tid s_CurrentTaskGuideType = 0;
  static inline bool s_DisplayState = false;
  static inline bool s_TaskCompleted = false;
  static inline Tid m_DisplayTask = 0;
};

}  // namespace project
