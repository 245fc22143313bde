#pragma once

#include "display/common.h"
#include "display/physics/collider.h"

namespace display {

/// Merges the colliders of its body that are "used by composite" into outlines. These are walls, solid from both sides,
/// with nothing between them. The paths of one polygon are merged as well; only a path that lies inside another and
/// runs the other way round makes a hole.
class CompositeCollider : public Collider {
  REFLECTED(CompositeCollider);

 public:
  /// In its own space, without the offset: counter-clockwise around areas, clockwise around holes. They are also there
  /// while its object is inactive.
  const Contours& GetPaths() const;

  /// When off, the outlines change only by Generate.
  void SetAutomatic(bool automatic) {
    if (Change(m_Automatic, automatic)) Invalidate();
  }
  void Generate() { Merge(); }

  /// Points of an outline that are closer than this become one.
  void SetVertexDistance(float distance) {
    if (Change(m_VertexDistance, UsableMeasure(distance, "distance"))) Invalidate();
  }
  /// How far the outlines are moved outwards.
  void SetOffsetDistance(float distance) {
    if (Change(m_OffsetDistance, UsableMeasure(distance, "distance"))) Invalidate();
  }

 private:
  /// All that the outlines depend on.
  struct Input {
    std::vector<Contours> areas;
    float vertexDistance = 0;
    float offsetDistance = 0;

    friend bool operator==(const Input&, const Input&) = default;
  };

  ColliderShape MakeShape(const Affine& space) const override { return {.walls = Mapped(GetPaths(), space)}; }
  void OnEnabled() override;

  void Merge() const;
  void GatherAreas(const SceneObject& object, const Affine& space, std::vector<Contours>& areas) const;

  bool m_Automatic = true;
  float m_VertexDistance = 0.0005f;
  float m_OffsetDistance = 0.00005f;

  mutable Input m_Merged;
  mutable Contours m_Outlines;
};

}  // namespace display
