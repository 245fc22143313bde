// Areas bounded by closed paths, and what the physics engine needs made of them.
#pragma once

#include "display/common.h"
#include "engine/scene/transform.h"

namespace display {

/// A closed path; the last point joins the first.
using Contour = std::vector<Vec2>;
using Contours = std::vector<Contour>;

/// Positive when the path runs counter-clockwise.
float SignedArea(const Contour& path);
/// Whether a path without crossings bounds a convex area.
bool IsConvex(const Contour& path);
Contours Mapped(Contours paths, const Affine& map);

/// Turns the paths so that their union can be taken. One that lies inside another and runs the other way round is a
/// hole in it, or an island in that hole; every other path bounds an area.
Contours OrientedByNesting(Contours paths);
/// The outlines of the area that lies inside an odd number of the paths. They do not cross; those around the area run
/// counter-clockwise and those around holes clockwise.
Contours Outlines(const Contours& paths);
/// The outlines of the union of areas, each given by its own outlines. The union is grown by `offset`, which closes
/// hairline gaps between neighbours, and points closer than `vertexDistance` are merged.
Contours MergeOutlines(const Contours& outlines, float offset, float vertexDistance);
/// Without the points that lie within `distance` of the one kept before them. Empty when fewer than three remain.
Contour WithoutClosePoints(const Contour& path, float distance);
/// Cuts an area, given by its outlines, into counter-clockwise triangles and trapezoids.
Contours ConvexPieces(const Contours& outlines);

}  // namespace display
