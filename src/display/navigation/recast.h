// The seam to Recast and Detour. Private to this folder's .cpp files.
#pragma once

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include "display/common.h"

namespace display {

// Our ground is x and y; theirs is x and z, with y up. The floor of every mesh is at this height.
inline constexpr float kNavigationFloor = 1;

inline void ToDetour(Vec2 point, float* out) {
  out[0] = point.x;
  out[1] = kNavigationFloor;
  out[2] = point.y;
}
inline Vec2 FromDetour(const float* point) { return {point[0], point[2]}; }

}  // namespace display
