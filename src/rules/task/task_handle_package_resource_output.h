#pragma once

#include "orvanta/task/handle/task_handle.h"
#include "rules/common.h"

namespace rules {

/// The game's grant of a finished task's output package, in the framework's place: boxes in the package are opened,
/// and what does not fit is left out (the inventory keeps it aside) instead of refusing the task's end.
class TaskHandlePackageResourceOutput : public TaskHandle {
  REFLECTED(TaskHandlePackageResourceOutput);

 public:
  int32_t Priority() const override;
  /// Takes the framework's grant out of the chain, so that a package is never granted twice.
  void Initialize() override;

  /// Puts it in the task manager's chain in place of the framework's grant.
  static void Install();

 protected:
  bool OnOver(TaskChange& change) override;
};

}  // namespace rules
