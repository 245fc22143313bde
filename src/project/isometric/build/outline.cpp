/*
 * Turns lattice segments into polylines by trimming each one to vertices that touch a cell and
 * drawing them in a zigzag. CreateXLine and CreateYLine share Create and differ just in the
 * Direction they pass. Create carries the last point drawn and the number of segments drawn from
 * one segment to the next, so the order of the input decides what can chain.
 */
#include "project/isometric/build/outline.h"

namespace project {
namespace {

using Outline = IsometricOutline;

struct Direction {
  /// From a segment's start towards its end.
  Vec2i step;
  /// The jumps between segments that may run along a cell edge.
  Vec2i chainA, chainB;
  // Selects the X forms of the length, same-line and chain-cell formulas.
  bool x;
};

constexpr Direction kX{{1, 1}, {-1, 1}, {1, -1}, true};
constexpr Direction kY{{-1, 1}, {-1, -1}, {1, 1}, false};

Vec3 OutlinePoint(Vec2 cellSize, Vec2i point) {
  return {static_cast<float>(point.x) * cellSize.x, static_cast<float>(point.y) * cellSize.y, 0};
}

/// The cell beside the edge from the last point drawn to the next first point.
Vec2i ChainCell(const Direction& direction, bool even, Vec2i last, Vec2i first) {
  // Picks the cell on the side where the segments lie. For X, going from the upper end (2, 2) to
  // the upper end (3, 1), below is 1 and the cell is (2, 1), under that edge.
  const int below = last.x < first.x ? 1 : 0, above = 1 - below;
  const int a = last.x, b = last.y;
  if (direction.x) return even ? Vec2i{a + below, b + above} : Vec2i{a - above, b - below};
  return even ? Vec2i{a - above, b + below} : Vec2i{a + below, b - above};
}

void Create(const Direction& direction, std::span<const Outline::Segment> segments, Vec2 cellSize,
            const Outline::HasCell& hasCell, bool optimizing, std::vector<Outline::Polyline>& polylines) {
  if (segments.empty()) return;
  polylines.emplace_back();
  Vec2i last{};
  int drawn = 0;
  for (size_t k = 0; k < segments.size(); ++k) {
    Vec2i start = segments[k].start, end = segments[k].end;
    // A segment off its diagonal, or reversed, has no length to walk.
    const int length = direction.x ? end.x - start.x : start.x - end.x;
    if (length <= 0 || end.y - start.y != length) continue;
    int trimmed = 0;
    while (trimmed < length && !Outline::PointIsValid(start, hasCell)) {
      start += direction.step;
      ++trimmed;
    }
    // No vertex before the end is valid, and the end alone makes no line.
    if (trimmed == length) continue;
    std::optional<Vec2i> newEnd;
    // Only the ends are trimmed: with (1, 1) and (3, 3) valid on (0, 0) to (4, 4), the line runs
    // from (1, 1) to (3, 3) whatever (2, 2) is.
    for (Vec2i at = end; at != start; at += Vec2i{-direction.step.x, -direction.step.y}) {
      if (Outline::PointIsValid(at, hasCell)) {
        newEnd = at;
        break;
      }
    }
    if (!newEnd) continue;
    end = *newEnd;
    // Counts drawn segments, not k, so a skipped segment does not upset the alternation that puts
    // neighbouring ends together.
    const bool even = drawn % 2 == 0;
    const Vec2i first = even ? start : end, second = even ? end : start;
    if (optimizing) {
      bool fresh;
      const Vec2i jump{last.x - first.x, last.y - first.y};
      // An X diagonal keeps x - y constant, a Y diagonal x + y. Two segments on one diagonal have
      // a gap between them that must not be bridged.
      const bool sameLine = direction.x ? last.x - last.y == first.x - first.y : last.x + last.y == first.x + first.y;
      if (k != 0 && (sameLine || (jump != direction.chainA && jump != direction.chainB))) {
        fresh = true;
      } else {
        fresh = !hasCell(ChainCell(direction, even, last, first));
      }
      if (fresh) polylines.emplace_back();
    }
    polylines.back().push_back(OutlinePoint(cellSize, first));
    polylines.back().push_back(OutlinePoint(cellSize, second));
    last = second;
    ++drawn;
  }
}

}  // namespace

bool IsometricOutline::PointIsValid(Vec2i v, const HasCell& hasCell) {
  return hasCell({v.x, v.y + 1}) || hasCell({v.x, v.y - 1}) || hasCell({v.x + 1, v.y}) || hasCell({v.x - 1, v.y});
}

void IsometricOutline::CreateXLine(std::span<const Segment> segments, Vec2 cellSize, const HasCell& hasCell,
                                   bool optimizing, std::vector<Polyline>& polylines) {
  Create(kX, segments, cellSize, hasCell, optimizing, polylines);
}

void IsometricOutline::CreateYLine(std::span<const Segment> segments, Vec2 cellSize, const HasCell& hasCell,
                                   bool optimizing, std::vector<Polyline>& polylines) {
  Create(kY, segments, cellSize, hasCell, optimizing, polylines);
}

}  // namespace project
