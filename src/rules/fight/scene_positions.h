#pragma once

#include "rules/common.h"

namespace rules {

/// A position of a scene whose coordinates all round to this means none: a drop there is made at the player's feet.
/// The server lays such drops, and the scenes' record reads them.
inline constexpr double kNoPosition = -16777216;

}  // namespace rules
