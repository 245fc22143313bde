// How the targets of a play script are found in the scene and on the screen.
#pragma once

#include "engine/play/play_script.h"

namespace engine {

/// Whether the target is active, and on no hidden canvas.
bool IsShown(const PlayTarget& target);

/// Where to point for a target, or else why that cannot be done now.
struct Aim {
  std::optional<Vec2> point;
  std::string obstacle;
};
Aim AimAt(const PlayTarget& target);

}  // namespace engine
