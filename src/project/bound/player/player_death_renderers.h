// The player's revival, for what holds it back from below.
#pragma once

#include <functional>

#include "project/common.h"

namespace project {

/// What keeps a revival waiting besides the renderer's own checks. Set once, at load, by the areas that know.
struct PlayerRevivalHolds {
  /// Whether a timeline that the story started still plays; none counts as no.
  static inline std::function<bool()> storyTimelinePlaying;
};

}  // namespace project
