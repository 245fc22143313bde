#pragma once

#include "orvanta/task/handle/task_handle.h"
#include "rules/common.h"

namespace rules {

/// Starts the next tasks of an encourager task that ends with a counter past its upper range.
class TaskHandleEncourager final : public TaskHandleByType {
  REFLECTED(TaskHandleEncourager);

 public:
  int32_t TaskType() const override;

  /// Whether a counter of the task went past the highest value that its encourager row allows. A row whose two lists
  /// differ in length is logged, and counts as past.
  static bool CheckUpperRange(Ptr<const Task> task);

 protected:
  bool OnOver(TaskChange& change) override;
};

}  // namespace rules
