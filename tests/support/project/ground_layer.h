// A tilemap layer of ground made of outlines, as a scene's ground is authored.
#pragma once

#include "project/common.h"
#include "project/tilemap/tilemap_collider_combine.h"

namespace project {

/// A polygon layer of that index, initialised, whose ground (physics layer 8) is the given outlines; the first holds
/// the others as holes.
Ptr<TilemapColliderCombineForPolygonCollider2D> AddGroundLayer(uint32_t index, std::vector<std::vector<Vec2>> paths);

}  // namespace project
