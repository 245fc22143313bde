// The simple shapes. Their measures are in the space of their transforms.
#pragma once

#include "display/common.h"
#include "display/physics/collider.h"

namespace display {

class BoxCollider : public Collider {
  REFLECTED(BoxCollider);

 public:
  Vec2 Size() const { return m_Size; }
  void SetSize(Vec2 size) {
    if (Change(m_Size, UsableMeasure(size, "size"))) Invalidate();
  }
  /// A rounded margin around the box, in world units.
  float EdgeRadius() const { return m_EdgeRadius; }
  void SetEdgeRadius(float radius) {
    if (Change(m_EdgeRadius, UsableMeasure(radius, "radius"))) Invalidate();
  }

 private:
  ColliderShape MakeShape(const Affine& space) const override;
  bool CanMerge() const override { return true; }

  Vec2 m_Size = Vec2::One();
  float m_EdgeRadius = 0;
};

/// Stays round: the larger of the two scales counts.
class CircleCollider : public Collider {
  REFLECTED(CircleCollider);

 public:
  float Radius() const { return m_Radius; }
  void SetRadius(float radius) {
    if (Change(m_Radius, UsableMeasure(radius, "radius"))) Invalidate();
  }

 private:
  ColliderShape MakeShape(const Affine& space) const override;

  float m_Radius = 0.5f;
};

/// A box whose two shorter sides are half circles.
class CapsuleCollider : public Collider {
  REFLECTED(CapsuleCollider);

 public:
  Vec2 Size() const { return m_Size; }
  void SetSize(Vec2 size) {
    if (Change(m_Size, UsableMeasure(size, "size"))) Invalidate();
  }

 private:
  ColliderShape MakeShape(const Affine& space) const override;

  Vec2 m_Size{0.5f, 1};
};

/// The area inside an odd number of its paths, which may be concave and run either way round.
class PolygonCollider : public Collider {
  REFLECTED(PolygonCollider);

 public:
  const Contours& GetPaths() const { return m_Paths; }
  void SetPaths(Contours paths);
  /// Adds empty paths when there are not that many yet.
  void SetPath(int index, Contour path);

 private:
  ColliderShape MakeShape(const Affine& space) const override { return {.area = Mapped(m_Paths, space)}; }
  bool CanMerge() const override { return true; }

  Contours m_Paths;
};

}  // namespace display
