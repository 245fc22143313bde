#pragma once

#include "project/common.h"

namespace project {

/// Whether the store's SDK is up, and whether it lets the player play. Main thread.
// TODO(zendik_sdk): the operations that start the SDK and handle the compliance results, which alone write all this.
class InitializerForZendikSdk {
 public:
  /// Until then, analytics events are dropped. Any thread may read it.
  static inline std::atomic<bool> Initialized = false;
  /// There is a compliance result that still holds.
  static inline bool ComplianceInitialized = false;
  /// The last one was a pass.
  static inline bool ComplianceResult = false;
  /// False once the player has been refused for their age.
  static inline bool ComplianceAgeState = true;

  /// After every compliance result.
  static inline Event<> ComplianceOverEvent;
  static inline Event<> OnAccountChanged;
  static inline Event<> OnInitialized;
};

}  // namespace project
