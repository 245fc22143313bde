#pragma once

#include "project/common.h"

namespace project {

// TODO(automation): the run-flow steps, one table of their flows, derive from AutomationStepInfo here; during a
// replay they run their flow on the client and hand it to FlowOfflineCalcProcessor::AddFlow.
class AutomationStepInfoRunFlow {
 public:
  /// Set while the automation tries a flow in a transaction that it will roll back.
  static inline std::atomic<bool> m_CheckState = false;
};

}  // namespace project
