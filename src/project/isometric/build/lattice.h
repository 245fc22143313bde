// The isometric diamond lattice that buildings, decorations and ship modules stand on.
//
// A lattice point (x, y) lies at (x * cellSize.x, y * cellSize.y) in the world, cellSize being the half-width and
// half-height of one diamond. Relative to the parity origin, points of odd x + y are cells and those of even x + y are
// vertices; cell (x, y) has its vertices at (x -/+ 1, y) and (x, y -/+ 1). Every quotient of a coordinate by a cell
// size is taken in single precision and rounded in double, halves to even, axis by axis.
#pragma once

#include "project/common.h"

namespace project {

/// Pure functions over a cell size and the parity origin. Any thread.
class IsometricLattice {
 public:
  struct Cell {
    /// The point lies off the lattice's vertices: a footprint tested there covers one more row and column.
    bool offVertex = false;
    Vec2i cell;
  };
  /// A footprint that stands in the way.
  struct Placed {
    /// Its world position.
    Vec2 position;
    Vec2i size;
  };

  /// The quotient rounded to the nearest whole number, halves to even.
  static int32_t Round(float quotient) { return RoundToInt32(static_cast<double>(quotient)); }
  /// A world point rounded to the nearest lattice point.
  static Vec2i RoundPoint(Vec2 cellSize, Vec2 point);
  /// The cell that a footprint standing at that world position is taken to begin with: the lattice point nearest to
  /// it, one row up.
  static Vec2i StandingCell(Vec2 cellSize, Vec2 position) {
    const Vec2i point = RoundPoint(cellSize, position);
    return {point.x, point.y + 1};
  }
  /// Whether the lattice point is a cell, for that parity origin.
  static bool IsCell(Vec2i point, Vec2i origin) { return ((point.x + point.y - origin.x - origin.y) & 1) != 0; }

  /// The cell that the point falls in; with `nearest`, the cell above the vertex nearest to the point, of the four of
  /// that cell. A point on a vertex falls in the cell above it.
  static Cell GetCellPosition(Vec2 cellSize, Vec2 point, bool nearest, Vec2i origin);
  /// The world position of the vertex nearest to the point.
  static Vec2 CalcAlignment(Vec2 point, Vec2 cellSize, Vec2i origin);
  /// The world position of a footprint's anchor: the bottom vertex of its first cell.
  static Vec2 Anchor(Vec2 cellSize, Vec2i position) {
    return {static_cast<float>(position.x) * cellSize.x, static_cast<float>(position.y - 1) * cellSize.y};
  }

  /// The cells of a footprint: (p.x + i - j, p.y + i + j), i outer and j inner. None for a size below 1.
  static std::vector<Vec2i> FootprintCells(Vec2i position, Vec2i size);
  /// The cells of footprint A that footprint B covers too, in A's order.
  static std::vector<Vec2i> Overlap(Vec2i positionA, Vec2i sizeA, Vec2i positionB, Vec2i sizeB);

  /// Where to put a new footprint of `size`: the free place nearest to the cell under the screen centre `centre`,
  /// or, with none, or one whose middle `onScreen` refuses, that cell itself. `free` is every buildable cell, in the
  /// order the area found them; `placed` are the footprints that take cells from it. Answers the footprint's anchor.
  static Vec3 CenterCell(Vec2 cellSize, Vec2 centre, Vec2i size, const OrderedSet<Vec2i>& free,
                         std::span<const Placed> placed, const std::function<bool(Vec3)>& onScreen);
};

}  // namespace project
