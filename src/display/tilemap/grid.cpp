/*
 * Converts between cells and local positions for both layouts. CellToLocal and LocalToCell are
 * each other's inverse, so a change to one formula needs the same change in the other.
 */
#include "display/tilemap/grid.h"

namespace display {

DESCRIBE_ENUM(GridLayout, "Engine", Rectangle, Isometric);
DESCRIBE(Grid, "Engine").With(OnePerObject{}).Field(FIELD(cellSize)).Field(FIELD(cellLayout));

Vec3 Grid::CellToLocal(Vec3i cell) const { return CellToLocal(cell, {}); }

Vec3 Grid::CellToLocal(Vec3i cell, Vec3 fraction) const {
  const float x = static_cast<float>(cell.x) + fraction.x;
  const float y = static_cast<float>(cell.y) + fraction.y;
  const float z = (static_cast<float>(cell.z) + fraction.z) * cellSize.z;
  // With a size of (1, 0.5), cell (2, 1) starts at (0.5, 0.75). LocalToCell gets a = 1 and b = 3
  // from that, and so (2, 1) again.
  if (cellLayout == GridLayout::Isometric) return {(x - y) * cellSize.x / 2, (x + y) * cellSize.y / 2, z};
  return {x * cellSize.x, y * cellSize.y, z};
}

Vec3i Grid::LocalToCell(Vec3 point) const {
  // An axis without size has only cell 0, which also avoids a division by zero.
  const auto across = [](float value, float size) { return size == 0 ? 0.0f : value / size; };
  const int32_t z = cellSize.z == 0 ? 0 : FloorToInt32(point.z / cellSize.z);
  if (cellLayout == GridLayout::Isometric) {
    const float a = across(point.x, cellSize.x / 2);  // x - y
    const float b = across(point.y, cellSize.y / 2);  // x + y
    return {FloorToInt32((a + b) / 2), FloorToInt32((b - a) / 2), z};
  }
  return {FloorToInt32(across(point.x, cellSize.x)), FloorToInt32(across(point.y, cellSize.y)), z};
}

std::array<Vec2, 4> Grid::CellCorners(Vec3i cell) const {
  const auto at = [&](float x, float y) { return CellToLocal(cell, {x, y, 0}).XY(); };
  return {at(0, 0), at(1, 0), at(1, 1), at(0, 1)};
}

}  // namespace display
