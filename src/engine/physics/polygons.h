// Areas bounded by closed paths, and what the physics engine needs made of them.
#pragma once

#include "base/math/vec.h"
#include "engine/common.h"

namespace engine {

/// A closed path; the last point joins the first.
using Path = std::vector<Vec2>;
using Paths = std::vector<Path>;

/// Positive when the path runs counter-clockwise.
float SignedArea(const Path& path);
/// Whether a path without crossings bounds a convex area.
bool IsConvex(const Path& path);

/// The outlines of the area that lies inside an odd number of the paths. They do not cross; those around the area run
/// counter-clockwise and those around holes clockwise.
Paths Outlines(const Paths& paths);
/// The outlines of the union of areas, each given by its own outlines. The union is grown by `offset`, which closes
/// hairline gaps between neighbours, and points closer than `vertexDistance` are merged.
Paths MergeOutlines(const Paths& outlines, float offset, float vertexDistance);
/// Without the points that lie within `distance` of the one kept before them. Empty when fewer than three remain.
Path WithoutClosePoints(const Path& path, float distance);
/// Cuts an area, given by its outlines, into counter-clockwise triangles and trapezoids.
Paths ConvexPieces(const Paths& outlines);

}  // namespace engine
