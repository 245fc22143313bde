#pragma once

#include "display/common.h"
#include "engine/scene/scene_object.h"

namespace display {

enum class GridLayout {
  /// Cell (x, y) spans (x, y) to (x + 1, y + 1) times the cell size.
  Rectangle,
  /// Diamonds: x runs up and right, y up and left. A cell's origin is its bottom corner; it is one cell size wide and
  /// high.
  Isometric,
};

/// The cells that the tilemaps under it lie in. Positions are in its object's space; z is a cell's height.
class Grid : public Component {
  REFLECTED(Grid);

 public:
  Vec3 cellSize{1, 1, 0};
  GridLayout cellLayout = GridLayout::Rectangle;

  /// The cell's origin.
  Vec3 CellToLocal(Vec3i cell) const;
  /// The cell's origin plus `fraction` of its size: (0.5, 0.5) is its centre in either layout.
  Vec3 CellToLocal(Vec3i cell, Vec3 fraction) const;
  /// The cell that holds the point. z is rounded down in steps of the cell height, and 0 when that is 0.
  Vec3i LocalToCell(Vec3 point) const;
  Vec3 CellToWorld(Vec3i cell) const { return GetTransform()->ToWorld(CellToLocal(cell)); }
  Vec3i WorldToCell(Vec3 point) const { return LocalToCell(GetTransform()->ToLocal(point)); }
  /// The cell's outline in local space, counter-clockwise.
  std::array<Vec2, 4> CellCorners(Vec3i cell) const;
};

}  // namespace display
