// What an automated field plot needs next, read from its state. Any thread.
#pragma once

#include "project/bound/automation/automation_task.h"

namespace project {

struct FieldPlot {
  /// Plant an empty plot, harvest a ripe one (trying every storage again), water or manure a suspended one by its
  /// kind, and refresh a growing one during the replay. False, and 0, otherwise.
  static bool TryGetTaskInfoTid(AutomationTask& task, Tid& tid);
};

}  // namespace project
