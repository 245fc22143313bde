/*
 * Converts world points to lattice points, lists the cells a footprint covers, and picks a free
 * place near the screen centre. CalcAlignment takes the nearest answer of GetCellPosition and
 * turns it back into a world point with Anchor. Overlap and CenterCell both build on the
 * enumeration in FootprintCells, and Covers is its inverse. Nothing is kept between calls.
 * CenterCell takes no parity origin and works with absolute parity, so its sets must hold cells of
 * odd x + y.
 */
#include "project/isometric/build/lattice.h"

namespace project {
namespace {

float Squared(Vec2 a, Vec2 b) { return (a - b).LengthSquared(); }

Vec2 World(Vec2 cellSize, Vec2i point) {
  return {static_cast<float>(point.x) * cellSize.x, static_cast<float>(point.y) * cellSize.y};
}

bool Covers(Vec2i cell, Vec2i position, Vec2i size) {
  // cell - position = (l - m, l + m) with 0 <= l < w and 0 <= m < h.
  const int dx = cell.x - position.x, dy = cell.y - position.y;
  // Must come before the halving, which truncates: an offset of (1, 0) would give l = 0 and m = 0
  // and pass as covered. An offset of (-1, 3) gives l = 1, m = 2.
  if (((dx + dy) & 1) != 0) return false;
  const int l = (dy + dx) / 2, m = (dy - dx) / 2;
  return l >= 0 && l < size.x && m >= 0 && m < size.y;
}

}  // namespace

Vec2i IsometricLattice::RoundPoint(Vec2 cellSize, Vec2 point) {
  return {Round(point.x / cellSize.x), Round(point.y / cellSize.y)};
}

IsometricLattice::Cell IsometricLattice::GetCellPosition(Vec2 cellSize, Vec2 point, bool nearest, Vec2i origin) {
  const float fy = point.y / cellSize.y, fx = point.x / cellSize.x;
  int32_t y = Round(fy), x = Round(fx);
  bool offVertex = true;
  if (!IsCell({x, y}, origin)) {
    // The rounded point is a vertex, so the point lies in one of the four cells around it. The
    // axis with the larger remainder decides, towards the side the point is on: quotients (0.1,
    // 0.3) round to (0, 0), and 0 is the floor of 0.3, so the cell is (0, 1); (0.1, -0.3) gives
    // (0, -1).
    const double dy = std::abs(y - static_cast<double>(fy)), dx = std::abs(x - static_cast<double>(fx));
    if (dy < 0.01 && dx < 0.01) {
      y += 1;
      offVertex = false;
    } else if (dx <= dy) {
      y += y == FloorToInt32(fy) ? 1 : -1;
    } else {
      x += x == FloorToInt32(fx) ? 1 : -1;
    }
  }
  if (!nearest) return {offVertex, {x, y}};
  const Vec2i left{x - 1, y}, right{x + 1, y}, top{x, y + 1}, bottom{x, y - 1};
  const float l = Squared(point, World(cellSize, left)), r = Squared(point, World(cellSize, right));
  const float t = Squared(point, World(cellSize, top)), b = Squared(point, World(cellSize, bottom));
  // Ties go to left, then right, then top; bottom is what remains. Distances are taken in the
  // world because the two cell sides may differ.
  Vec2i winner = bottom;
  if (l <= r && l <= t && l <= b) {
    winner = left;
  } else if (r <= l && r <= t && r <= b) {
    winner = right;
  } else if (t <= l && t <= r && t <= b) {
    winner = top;
  }
  // One row up from the vertex, which Anchor takes off again.
  return {offVertex, {winner.x, winner.y + 1}};
}

Vec2 IsometricLattice::CalcAlignment(Vec2 point, Vec2 cellSize, Vec2i origin) {
  return Anchor(cellSize, GetCellPosition(cellSize, point, true, origin).cell);
}

std::vector<Vec2i> IsometricLattice::FootprintCells(Vec2i position, Vec2i size) {
  std::vector<Vec2i> cells;
  // A negative side would become a huge size_t in the reserve below.
  if (size.x < 1 || size.y < 1) return cells;
  cells.reserve(static_cast<size_t>(size.x) * static_cast<size_t>(size.y));
  for (int i = 0; i < size.x; ++i) {
    for (int j = 0; j < size.y; ++j) cells.push_back({position.x + i - j, position.y + i + j});
  }
  return cells;
}

std::vector<Vec2i> IsometricLattice::Overlap(Vec2i a, Vec2i sizeA, Vec2i b, Vec2i sizeB) {
  // Bounding boxes one step wider than the footprints, so this drops distant pairs early but no
  // real overlap.
  if (!(a.x + sizeA.x >= b.x - sizeB.y && b.x + sizeB.x >= a.x - sizeA.y && a.y + sizeA.x + sizeA.y >= b.y &&
        b.y + sizeB.x + sizeB.y >= a.y)) {
    return {};
  }
  std::vector<Vec2i> shared;
  for (const Vec2i cell : FootprintCells(a, sizeA)) {
    if (Covers(cell, b, sizeB)) shared.push_back(cell);
  }
  return shared;
}

Vec3 IsometricLattice::CenterCell(Vec2 cs, Vec2 c, Vec2i size, const OrderedSet<Vec2i>& free,
                                  std::span<const Placed> placed, const std::function<bool(Vec3)>& onScreen) {
  const int w = size.x, h = size.y;
  // The half-offsets mix the two cell sides on purpose: (cs.x - cs.y) * w and (cs.x + cs.y) * h.
  const int32_t g = Round((c.x - (cs.x - cs.y) * static_cast<float>(w) * 0.5f) / cs.x);
  const int32_t f = Round((c.y - (cs.x + cs.y) * static_cast<float>(h) * 0.5f) / cs.y);
  const Vec2i reference{g, f + 1};

  OrderedSet<Vec2i> open = free;
  for (const Placed& each : placed) {
    const Vec2i q = RoundPoint(cs, each.position);
    // Absolute parity: an object on a vertex covers its footprint above it, one off the vertices a row and a column
    // more.
    if (((q.x + q.y) & 1) == 0) {
      for (int i = 0; i < each.size.x; ++i) {
        for (int j = 0; j < each.size.y; ++j) open.Remove({q.x + i - j, q.y + 1 + i + j});
      }
    } else {
      for (int i = 0; i <= each.size.x; ++i) {
        for (int j = 0; j <= each.size.y; ++j) open.Remove({q.x + i - j, q.y + i + j});
      }
    }
  }

  std::optional<Vec2i> best;
  double bestDistance = 0;
  for (const Vec2i cell : open) {
    if (((cell.x + cell.y) & 1) == 0) continue;
    const std::vector<Vec2i> cells = FootprintCells(cell, size);
    if (!std::ranges::all_of(cells, [&](Vec2i each) { return open.Contains(each); })) continue;
    const double dx = cell.x - reference.x, dy = cell.y - reference.y;
    const double distance = std::sqrt(dx * dx + dy * dy);
    // Strictly less, so the first of equally near cells in the set's order wins. Distance counts
    // lattice steps, not world units.
    if (!best || distance < bestDistance) {
      best = cell;
      bestDistance = distance;
    }
  }

  Vec2i chosen = best.value_or(reference);
  const float bx = static_cast<float>(chosen.x), by = static_cast<float>(chosen.y);
  // Halfway between the first cell and the last, (x + w - h, y + w + h - 2): for 2 by 1 at (0, 1),
  // between (0, 1) and (1, 2).
  const Vec3 middle = w <= 1 && h <= 1 ? Vec3{bx * cs.x, by * cs.y, 0}
                                       : Vec3{(bx * cs.x + static_cast<float>(w - h + chosen.x) * cs.x) / 2,
                                              (by * cs.y + static_cast<float>(w + h + chosen.y - 2) * cs.y) / 2, 0};
  // The fallback is not tested against the open cells, so the answer may overlap something.
  if (onScreen && !onScreen(middle)) chosen = reference;
  const Vec2 anchor = Anchor(cs, chosen);
  return {anchor.x, anchor.y, 0};
}

}  // namespace project
