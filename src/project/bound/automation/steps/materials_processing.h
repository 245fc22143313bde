// The production queue of an automated processing machine, as its work selector and steps see it. Any thread: each
// read is locked by the value read.
#pragma once

#include "project/bound/automation/automation_task.h"
#include "tarnwick/data_structure/entity.h"

namespace project {

struct MaterialsProcessing {
  /// The machine's configured queue size: its level's static property named by the scene's
  /// MaterialsProcessingStaticProps. False, and 0, without the component, the row, the variant or the value.
  static bool TryGetStaticQueueCount(Ptr<const Entity> machine, int64_t& count);
  /// Whether the queue has a free place: capacity less the waiting, the finished and the one in process. False when
  /// the size cannot be read.
  static bool AnyQueueFree(Ptr<const Entity> machine);
  /// Whether a finished entry waits to be collected.
  static bool AnyCompleted(Ptr<const Entity> machine);

  /// Process while there is room, else collect what is finished, else (only in the replay) refresh. False, and 0,
  /// when none of them is possible.
  static bool TryGetTaskInfoTid(AutomationTask& task, Tid& tid);
};

}  // namespace project
