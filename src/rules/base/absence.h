#pragma once

#include "rules/common.h"

namespace rules {

/// The time between the player's last logout and the present login, in milliseconds. Whoever logs the role in sets it,
/// on the client and on the local server. For the thread that runs the flows.
struct Absence {
  /// How much of it lies after a moment at which the player was in the game.
  int64_t After(int64_t moment) const { return moment <= logoutTime ? loginTime - logoutTime : 0; }

  int64_t logoutTime = 0;
  int64_t loginTime = 0;

  static Absence s_Last;
};

inline Absence Absence::s_Last;

}  // namespace rules
