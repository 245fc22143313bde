#pragma once

#include "tarnwick/compute_unit/base/family_unit.h"

namespace tarnwick {

/// The base of units that collect completed tasks from the production queue. A subclass takes the tasks out of
/// QUEUE_COMPLETED_TASK, and works out what they yield.
class CUResourceOutputByQueueCompleted : public FamilyUnit {
 public:
  /// The three parallel lists of completed tasks, for the declaration's Uses.
  static std::vector<Tid> QueueProperties();

 protected:
  /// Stages the resources, and removes the times and buffs at those positions. The run takes the buffs up, and its wait
  /// becomes the last millisecond of the task listed last; so the output is corrected as it would have been then.
  static Status Collect(ComputeUnitParam& param, std::vector<int32_t> taskIndex, const ResourceArray& resources);
};

}  // namespace tarnwick
