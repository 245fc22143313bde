#pragma once

#include "project/common.h"

namespace project::zendik_sdk {

/// The player's profile that every analytics event carries. Main thread.
// TODO(zendik_sdk): Login(), which sends the profile after each game login and then follows its sources.
class InitializerForZendikSdk {
 public:
  /// Set once the player has accepted the agreement; until then nothing goes to the services.
  static inline bool Initialized = false;

  static void Initialize() { Initialized = true; }
};

}  // namespace project::zendik_sdk
