#pragma once

#include "display/common.h"
#include "display/physics/collider.h"
#include "display/tilemap/tilemap.h"

namespace display {

/// The area of the Tilemap on its object: each tile lends a shape by its collider type, and the shapes are merged into
/// outlines, so that a composite collider takes a whole map as one area.
class TilemapCollider : public Collider {
  REFLECTED(TilemapCollider);

 public:
  Ptr<Tilemap> GetTilemap() const { return FindComponent<Tilemap>(); }
  /// The merged shapes of the tiles in the tilemap's space: counter-clockwise around areas, clockwise around holes.
  const Contours& GetOutlines() const;

  /// Called by the tilemap.
  void TilesChanged() const { Invalidate(); }

 private:
  ColliderShape MakeShape(const Affine& space) const override { return {.area = Mapped(GetOutlines(), space)}; }
  bool CanMerge() const override { return true; }

  mutable uint64_t m_SeenVersion = 0;
  mutable const Tilemap* m_SeenTilemap = nullptr;
  mutable Contours m_Outlines;
};

}  // namespace display
