#pragma once

#include "project/common.h"

namespace project {

/// The player control's eight-way direction bits (Up 1, Down 2, Left 4, Right 8) of a move direction.
uint32_t DirectionBits(Vec2 v);

}  // namespace project
