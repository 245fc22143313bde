// Code on animator states, for the rest of the game and for tests.
#pragma once

#include "project/common.h"

namespace project {

/// Seconds to step a state of `length` seconds into the phase of a clock at `nowMilliseconds`: the phase as a fraction
/// of 1, not of the state's length.
float AnimatorStartSyncStep(float length, int64_t nowMilliseconds);

/// Whether the first sprite box on the object or below it is alive; none without a box. The fight sprites install it,
/// and until then no state reads a box.
inline std::function<std::optional<bool>(Ptr<SceneObject>)> SpriteBoxActive;

}  // namespace project
