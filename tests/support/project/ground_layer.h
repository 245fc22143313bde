// A tilemap layer of ground made of outlines, as a scene's ground is authored.
#pragma once

#include "project/common.h"
#include "project/tilemap/tilemap_collider_combine.h"

namespace project {

/// A polygon layer, initialised, whose ground (physics layer 8) is the given outlines; the first holds the others as
/// holes. Behind `front`, its index is one more than that layer's, as a scene authors a layer above another.
Ptr<TilemapColliderCombineForPolygonCollider2D> AddGroundLayer(
    std::vector<std::vector<Vec2>> paths, Ptr<TilemapColliderCombineForPolygonCollider2D> front = nullptr);

}  // namespace project
