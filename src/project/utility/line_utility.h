#pragma once

#include "project/common.h"

namespace project {

/// Infinite lines and segments, each given by two points. Any thread.
struct LineUtility {
  /// None for parallel lines and lines of no length, unless all four points coincide.
  static std::optional<Vec2> LineCrossPoint(Vec2 a1, Vec2 a2, Vec2 b1, Vec2 b2);
  /// The point may lie up to `deviation` outside the segment's box.
  static std::optional<Vec2> LineSegmentCrossPoint(Vec2 lineA, Vec2 lineB, Vec2 segmentA, Vec2 segmentB,
                                                   float deviation = 0);
  /// Ends included.
  static std::optional<Vec2> SegmentCrossPoint(Vec2 a1, Vec2 a2, Vec2 b1, Vec2 b2);
  /// Segments that share an end, lie along each other or have no length never cross. An end that rests on the inside of
  /// the other segment does.
  static bool IsCross(Vec2 a1, Vec2 a2, Vec2 b1, Vec2 b2);

  /// `point`, moved by `distance` in the direction of `vector`.
  static Vec2 LinePoint(Vec2 point, Vec2 vector, float distance) { return point + vector.Normalized() * distance; }
  /// Of the segment.
  static Vec2 NearestPoint(Vec2 point, Vec2 lineA, Vec2 lineB);
  /// From the infinite line. Not a number when the line has no length.
  static float Distance(Vec2 point, Vec2 lineA, Vec2 lineB);
};

}  // namespace project
