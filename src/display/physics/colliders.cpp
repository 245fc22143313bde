/*
 * Turns the measures of boxes, circles, capsules and polygons into areas and discs in the space
 * that the caller hands to MakeShape. Nothing is cached here: the measures are read anew at each
 * call, and the methods that change them call Invalidate.
 */
#include "display/physics/colliders.h"

namespace display {
namespace {

// The corners follow each other round the outline. With center (0, 0) and half sides (1, 0) and
// (0, 2) they are (-1, -2), (1, -2), (1, 2) and (-1, 2).
Contour Parallelogram(Vec2 center, Vec2 halfSide, Vec2 otherHalfSide) {
  return {center - halfSide - otherHalfSide, center + halfSide - otherHalfSide, center + halfSide + otherHalfSide,
          center - halfSide + otherHalfSide};
}

void CheckPoints(const Contour& path) {
  for (Vec2 point : path) UsableMeasure(point, "point");
}

}  // namespace

DESCRIBE(BoxCollider, "Engine").Field(FIELD_AS(m_Size, "size")).Field(FIELD_AS(m_EdgeRadius, "edgeRadius"));
DESCRIBE(CircleCollider, "Engine").Field(FIELD_AS(m_Radius, "radius"));
DESCRIBE(CapsuleCollider, "Engine").Field(FIELD_AS(m_Size, "size"));
DESCRIBE(PolygonCollider, "Engine").Field(FIELD_AS(m_Paths, "paths"));

ColliderShape BoxCollider::MakeShape(const Affine& space) const {
  // The space scales the size but not the edge radius. A negative radius counts as 0.
  return {.area = {Parallelogram(space.origin.XY(), space.x.XY() * m_Size.x / 2, space.y.XY() * m_Size.y / 2)},
          .rounding = std::max(m_EdgeRadius, 0.f)};
}

ColliderShape CircleCollider::MakeShape(const Affine& space) const {
  // With radius 0.5 and scales 2 and 3, the disc has radius 1.5.
  return {.discs = {{space.origin.XY(), m_Radius * std::max(space.x.XY().Length(), space.y.XY().Length())}}};
}

ColliderShape CapsuleCollider::MakeShape(const Affine& space) const {
  Vec2 along = space.x.XY() * m_Size.x / 2;
  Vec2 across = space.y.XY() * m_Size.y / 2;
  // From here on `along` is the longer half. The default size (0.5, 1) at scale 1 swaps to along
  // (0, 0.5) and radius 0.25, which puts the discs at (0, -0.25) and (0, 0.25) and keeps the whole
  // length at 1.
  if (along.Length() < across.Length()) std::swap(along, across);

  const Vec2 center = space.origin.XY();
  const float radius = across.Length();
  const Vec2 direction = along.Normalized();
  const Vec2 toEnd = along - direction * radius;
  // The width is taken at right angles to the direction, not from `across`, so that the sides meet
  // the discs even in a skewed space.
  return {.area = {Parallelogram(center, toEnd, Vec2{-direction.y, direction.x} * radius)},
          .discs = {{center - toEnd, radius}, {center + toEnd, radius}}};
}

void PolygonCollider::SetPaths(Contours paths) {
  // Every point is checked before anything is stored, so a bad one leaves the old paths in place.
  std::ranges::for_each(paths, CheckPoints);
  m_Paths = std::move(paths);
  Invalidate();
}

void PolygonCollider::SetPath(int index, Contour path) {
  CheckPoints(path);
  // With one path there, index 3 grows the list to four, and paths 1 and 2 stay empty.
  if (index >= std::ssize(m_Paths)) m_Paths.resize(static_cast<size_t>(index) + 1);
  At(m_Paths, index) = std::move(path);
  Invalidate();
}

}  // namespace display
