#pragma once

#include "orvanta/base/singleton.h"
#include "orvanta/task/task.h"
#include "project/common.h"
#include "rules/zendik_sdk/reporter/progress_reporters.h"

namespace project {

/// Reports every change of a task's state, and the machines and dungeons that the finished tasks unlock. Main thread.
class TaskHandleForZendikSdk : public SingletonOf<TaskHandleForZendikSdk> {
  REFLECTED(TaskHandleForZendikSdk);

 public:
  int32_t Priority() const override { return kFirstPriority; }

  static void OnTaskStateChanged(Ptr<Task> task, TaskState oldValue, TaskState value);

  /// Main thread.
  static inline TaskEventReporter s_Reporter;

 protected:
  void Initialize() override;
  void Shutdown() override;
};

}  // namespace project
