// The outline of a build area: its lattice segments turned into polylines of world points.
#pragma once

#include "project/common.h"

namespace project {

/// Turns the X and Y segments of one part of a build area into polylines, trimmed to vertices that touch a buildable
/// cell. With `optimizing`, consecutive segments chain into one polyline wherever the jump between them runs along an
/// edge of a buildable cell. Pure: any thread, the worker's build among them.
class IsometricOutline {
 public:
  /// From `start` to `end` along one diagonal: X segments run (+1, +1), Y segments (-1, +1), from their lower end.
  struct Segment {
    Vec2i start;
    Vec2i end;
  };
  using Polyline = std::vector<Vec3>;
  /// Whether the area holds the cell.
  using HasCell = std::function<bool(Vec2i)>;

  /// Appends this part's X polylines. A part always starts a polyline of its own, even one that stays empty.
  static void CreateXLine(std::span<const Segment> segments, Vec2 cellSize, const HasCell& hasCell, bool optimizing,
                          std::vector<Polyline>& polylines);
  static void CreateYLine(std::span<const Segment> segments, Vec2 cellSize, const HasCell& hasCell, bool optimizing,
                          std::vector<Polyline>& polylines);
  /// A vertex that touches one of the four cells around it.
  static bool PointIsValid(Vec2i vertex, const HasCell& hasCell);
};

}  // namespace project
