/*
 * Measures a collider's shape by walking the points of its areas and walls and the centers of its
 * discs, each with the radius around it.
 */
#include "display/physics/shape.h"

namespace display {
namespace {

/// Calls `visit(point, radius)` for everything that bounds the shape.
void ForEachExtremity(const ColliderShape& shape, const std::function<void(Vec2, float)>& visit) {
  for (const Contours* paths : {&shape.area, &shape.walls}) {
    for (const Contour& path : *paths) {
      for (Vec2 point : path) visit(point, shape.rounding);
    }
  }
  for (const ColliderShape::Disc& disc : shape.discs) visit(disc.center, disc.radius);
}

}  // namespace

Rect ColliderShape::Extent() const {
  // Starts inside out, so the first point sets both corners. With nothing visited `min` stays
  // above `max`, and the extent is empty.
  Vec2 min = Vec2::One() * std::numeric_limits<float>::infinity();
  Vec2 max = -min;
  ForEachExtremity(*this, [&](Vec2 point, float radius) {
    min = Min(min, point - Vec2{radius, radius});
    max = Max(max, point + Vec2{radius, radius});
  });
  return min.x <= max.x ? Rect::FromMinMax(min, max) : Rect();
}

bool ColliderShape::IsUsable() const {
  bool usable = true;
  // A value that is not a number fails the comparison in IsUsableMeasure, so it counts as unusable
  // too.
  ForEachExtremity(*this,
                   [&](Vec2 point, float radius) { usable &= IsUsableMeasure(point) && IsUsableMeasure(radius); });
  return usable;
}

}  // namespace display
