#pragma once

#include "project/common.h"

namespace project {

// TODO(automation): this is the step of an automation task that runs a flow.
class AutomationStepInfoRunFlow {
 public:
  /// Set while the automation tries a flow in a transaction that it will roll back.
  static inline std::atomic<bool> m_CheckState = false;
};

}  // namespace project
