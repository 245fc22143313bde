/*
 * Finds where infinite lines and segments meet, and how far points lie from them. Meeting points
 * come from solving two line equations; the segment functions then hold the result against the
 * segments' extents on x and y. They differ in how they treat rounding and shared ends, so one
 * cannot stand in for another.
 */
#include "project/utility/line_utility.h"

namespace project {
namespace {

/// The line a·x + b·y + c = 0. In doubles, in which products of floats are exact.
struct LineEquation {
  LineEquation(Vec2 p, Vec2 q) : a(double{q.y} - p.y), b(double{p.x} - q.x), c(double{p.y} * q.x - double{p.x} * q.y) {}

  // Solves the two equations by Cramer's rule. The diagonals (0,0)-(2,2) and (0,2)-(2,0) have a,
  // b, c of 2, -2, 0 and -2, -2, 4, so `det` is -8 and the point is (1,1). A line of no length has
  // a and b zero, which makes `det` zero too.
  std::optional<Vec2> Meet(const LineEquation& other) const {
    const double det = a * other.b - b * other.a;
    if (det == 0) return std::nullopt;
    return Vec2{static_cast<float>((b * other.c - c * other.b) / det),
                static_cast<float>((c * other.a - a * other.c) / det)};
  }

  double a, b, c;
};

/// What a segment covers on one axis.
struct SegmentExtent {
  SegmentExtent(float p, float q) : min(std::min(p, q)), max(std::max(p, q)) {}

  bool IsFlat() const { return Approximately(min, max); }
  bool Holds(float value, float deviation = 0) const { return value - min >= -deviation && value - max <= deviation; }
  bool NearlyHolds(float value) const { return Holds(value) || Approximately(value, min) || Approximately(value, max); }
  bool StrictlyHolds(float value) const { return !IsFlat() && min < value && value < max; }

  float min, max;
};

/// A flat extent knows the meeting point's coordinate better than the rounded `computed` does.
bool MeetWithin(SegmentExtent a, SegmentExtent b, float computed) {
  const float value = a.IsFlat() ? a.min : b.IsFlat() ? b.min : computed;
  return a.NearlyHolds(value) && b.NearlyHolds(value);
}

bool NearlySamePoint(Vec2 p, Vec2 q) { return Approximately(p.x, q.x) && Approximately(p.y, q.y); }

}  // namespace

std::optional<Vec2> LineUtility::LineCrossPoint(Vec2 a1, Vec2 a2, Vec2 b1, Vec2 b2) {
  if (a1 == a2 && a2 == b1 && b1 == b2) return a1;
  return LineEquation(a1, a2).Meet({b1, b2});
}

std::optional<Vec2> LineUtility::LineSegmentCrossPoint(Vec2 lineA, Vec2 lineB, Vec2 segmentA, Vec2 segmentB,
                                                       float deviation) {
  const std::optional<Vec2> point = LineCrossPoint(lineA, lineB, segmentA, segmentB);
  const bool onSegment = point && SegmentExtent(segmentA.x, segmentB.x).Holds(point->x, deviation) &&
                         SegmentExtent(segmentA.y, segmentB.y).Holds(point->y, deviation);
  return onSegment ? point : std::nullopt;
}

std::optional<Vec2> LineUtility::SegmentCrossPoint(Vec2 a1, Vec2 a2, Vec2 b1, Vec2 b2) {
  // An upright or level segment leaves a rounded coordinate no room on one axis, so that axis is
  // passed over and the other decides.
  const auto fits = [](SegmentExtent extent, float value) { return extent.IsFlat() || extent.Holds(value); };
  const std::optional<Vec2> point = LineCrossPoint(a1, a2, b1, b2);
  const bool onBoth = point && fits({a1.x, a2.x}, point->x) && fits({b1.x, b2.x}, point->x) &&
                      fits({a1.y, a2.y}, point->y) && fits({b1.y, b2.y}, point->y);
  return onBoth ? point : std::nullopt;
}

bool LineUtility::IsCross(Vec2 a1, Vec2 a2, Vec2 b1, Vec2 b2) {
  if (NearlySamePoint(a1, a2) || NearlySamePoint(b1, b2)) return false;
  if (NearlySamePoint(a1, b1) || NearlySamePoint(a1, b2) || NearlySamePoint(a2, b1) || NearlySamePoint(a2, b2)) {
    return false;
  }
  const std::optional<Vec2> point = LineEquation(a1, a2).Meet({b1, b2});
  if (!point) return false;

  const SegmentExtent ax(a1.x, a2.x), bx(b1.x, b2.x), ay(a1.y, a2.y), by(b1.y, b2.y);
  // The point is already on both lines, so lying strictly inside both segments on one axis proves
  // a crossing. Touching ends, and an upright segment against a level one, fall through to the
  // tolerant test below.
  if (ax.StrictlyHolds(point->x) && bx.StrictlyHolds(point->x)) return true;
  if (ay.StrictlyHolds(point->y) && by.StrictlyHolds(point->y)) return true;
  return MeetWithin(ax, bx, point->x) && MeetWithin(ay, by, point->y);
}

Vec2 LineUtility::NearestPoint(Vec2 point, Vec2 lineA, Vec2 lineB) {
  const Vec2 along = lineB - lineA;
  const double reach = double{point.x - lineA.x} * along.x + double{point.y - lineA.y} * along.y;
  // A segment of no length has a reach of 0 and returns here, before the division. For (0,0)-(4,0)
  // and the point (1,3), `reach` is 4 of 16, so t is 0.25 and the result (1,0).
  if (reach <= 0) return lineA;
  if (reach >= along.LengthSquared()) return lineB;
  const double t = reach / along.LengthSquared();
  return {static_cast<float>(lineA.x + t * along.x), static_cast<float>(lineA.y + t * along.y)};
}

float LineUtility::Distance(Vec2 point, Vec2 lineA, Vec2 lineB) {
  const LineEquation line(lineA, lineB);
  return static_cast<float>(std::abs(line.c + line.a * point.x + line.b * point.y) / base::Distance(lineA, lineB));
}

}  // namespace project
