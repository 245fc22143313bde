#pragma once

#include "rules/common.h"

namespace rules {

/// Starts the store's SDK, and keeps whether it is up and whether it lets the player play. Main thread; only
/// `Initialize` and the compliance results write this state.
class InitializerForZendikSdk {
 public:
  /// Once a process: starts the SDK with its compliance module, then reports the first two loading steps.
  static void Initialize();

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

  /// Signs the store account out, and tells everyone who keeps something of it.
  static void Logout();
  static inline Event<> OnLogout;
};

}  // namespace rules
