/*
 * Turns polylines and Bézier curves into quads in a mesh. Solid lines, curves and lines dashed
 * anew from each corner are built from ribs, pairs of points on either side of the line, with a
 * quad between one rib and the next. DrawDummyLine2 instead places each dash as a free rectangle.
 * LinePen adds the quads of solid and dashed lines and reports a full mesh, at which the drawing
 * stops.
 */
#include "project/utility/line_vertex_utility.h"

#include "project/utility/line_utility.h"

namespace project {
namespace {

/// The two sides of a line at one place along it.
struct LineRib {
  Vec2 first, second;
};

struct LinePen {
  /// These give false, and draw nothing, once the mesh is full.
  bool Quad(const std::array<Vec2, 4>& corners) const {
    if (mesh.vertices.size() >= LineVertexUtility::kMaxVertices) return false;
    mesh.AddQuad(LineVertexUtility::GetQuad(color, corners));
    return true;
  }
  bool Between(LineRib from, LineRib to) const { return Quad({from.first, to.first, to.second, from.second}); }
  // `direction` must have length 1, since it sets both the length and the width of the dash.
  bool Dash(Vec2 start, Vec2 direction, float length) const {
    const Vec2 end = start + direction * length;
    const Vec2 side = LineVertexUtility::Rotate90(direction, 1) * (width / 2);
    return Quad({start + side, start - side, end - side, end + side});
  }

  Mesh& mesh;
  float width;
  Rgba color;
};

/// The line's ends, and places where it turns straight back, are square.
LineRib MitreAt(LineVertexUtility::Points points, size_t index, float width) {
  const Vec2 point = points[index];
  const Vec2 back = index > 0 ? points[index - 1] - point : point - points[1];
  const Vec2 ahead = index + 1 < points.size() ? points[index + 1] - point : -back;
  const float opening = SignedAngle(back, ahead);
  const float halfAngle = opening == 0 ? 90 : opening / 2;
  const float length = width / 2 / std::sin(std::abs(halfAngle) * kRadiansPerDegree);
  const Vec2 mitre = back.Rotated(halfAngle).Normalized() * length;
  return {point + mitre, point - mitre};
}

/// A rib for each point; each side of the line keeps to one end of them.
std::vector<LineRib> MitredOutline(LineVertexUtility::Points points, float width) {
  std::vector<LineRib> ribs;
  for (size_t i = 0; i < points.size(); ++i) {
    LineRib rib = MitreAt(points, i, width);
    // A mitre points into its bend, so `first` changes sides between a left and a right turn.
    // Without the swap the quad between two such ribs would be twisted.
    if (i > 0 && LineUtility::IsCross(rib.first, ribs.back().first, rib.second, ribs.back().second)) {
      std::swap(rib.first, rib.second);
    }
    ribs.push_back(rib);
  }
  return ribs;
}

/// The ends, and the corners that are at least `spacing` apart and stick out of the line.
std::vector<Vec2> VisibleCorners(LineVertexUtility::Points points, float spacing, float width) {
  std::vector<Vec2> kept{points.front()};
  for (Vec2 point : points.subspan(1, points.size() - 2)) {
    if (Distance(point, kept.back()) >= spacing) kept.push_back(point);
  }
  kept.push_back(points.back());
  // Runs backwards so that erasing does not shift the corners still to be tested. Where both
  // neighbours coincide the distance is not a number, the comparison fails, and the corner stays.
  for (size_t i = kept.size() - 2; i > 0; --i) {
    if (LineUtility::Distance(kept[i], kept[i - 1], kept[i + 1]) < width / 2) kept.erase(kept.begin() + i);
  }
  return kept;
}

/// The outline of one straight stretch.
struct LineStretch {
  /// Across the stretch at a point of its first side, within the ends of the second.
  LineRib RibAt(float distance) const {
    const Vec2 first = LineUtility::LinePoint(start.first, end.first - start.first, distance);
    return {first, LineUtility::NearestPoint(first, start.second, end.second)};
  }

  /// Squares off `rib`, the end at `corner`, if it is sharper than a right angle. False if that cannot be done.
  bool Blunt(LineRib& rib, Vec2 corner, Vec2 inwards, float width) {
    // At a right angle the mitre is 0.7071 of the width, so nothing is cut. With width 10 and an
    // opening of 60 degrees it is 5 / sin 30° = 10, and the square cut lies 2.929 inwards from the
    // corner.
    const float excess = Distance(rib.first, corner) - width * 0.7071f;
    if (!(excess > 0)) return true;
    const Vec2 cut = LineUtility::LinePoint(corner, inwards, excess);
    const Vec2 across = cut + LineVertexUtility::Rotate90(inwards, 1);
    const std::optional<Vec2> first = LineUtility::LineCrossPoint(cut, across, start.first, end.first);
    const std::optional<Vec2> second = LineUtility::LineCrossPoint(cut, across, start.second, end.second);
    if (!first || !second) return false;
    rib = {*first, *second};
    return true;
  }

  bool DrawDashes(const LinePen& pen, float from, float solid, float gap) const {
    const float length = Distance(start.first, end.first);
    for (; length - from >= solid; from += solid + gap) {
      if (!pen.Between(RibAt(from), RibAt(from + solid))) return false;
    }
    // The rest becomes a shorter dash that ends on the end rib. With length 22, width 4, solid 10
    // and gap 5, one dash covers 0 to 10 and the last one 15 to 22.
    return !(length - from >= pen.width / 2) || pen.Between(RibAt(from), end);
  }

  LineRib start, end;
};

/// The control point that lets a curve leave `point` towards `next` in the direction in which the last one arrived.
Vec2 OutgoingControl(Vec2 point, Vec2 tangent, Vec2 next) {
  if (std::abs(tangent.x) < kDirectionlessLength) return point + Vec2{0, tangent.y};
  if (std::abs(tangent.y) < kDirectionlessLength) return point + Vec2{tangent.x, 0};
  const float run = 0.4f * (next.x - point.x);
  return point + Vec2{run, run * tangent.y / tangent.x};
}

}  // namespace

void LineVertexUtility::DrawLine(Mesh& vh, int startIndex, Points points, uint32_t width, Rgba color) {
  if (points.size() < 2 || startIndex >= std::ssize(points) - 1) return;
  const LinePen pen{vh, static_cast<float>(width), color};
  // Starting a point early gives the point at `startIndex` a mitre that fits both its neighbours.
  const std::vector<LineRib> ribs = MitredOutline(points.subspan(std::max(startIndex, 1) - 1), pen.width);
  for (size_t i = 1; i < ribs.size(); ++i) {
    if (!pen.Between(ribs[i - 1], ribs[i])) return;
  }
}

void LineVertexUtility::DrawDummyLine2(Mesh& vh, Points points, uint32_t width, uint32_t solidLength,
                                       uint32_t dummyLength, Rgba color) {
  const LinePen pen{vh, static_cast<float>(width), color};
  const float solid = static_cast<float>(solidLength), period = solid + static_cast<float>(dummyLength);
  Vec2 periodStart;
  // The way walked since `periodStart`, carried over corners. With period 10 and stretches of 25
  // and 10, the first stretch completes two periods and leaves 5; the second raises that to 15, so
  // the third period ends 5 past the corner.
  float covered = 0;
  for (size_t i = 1; i < points.size(); ++i) {
    const Vec2 corner = points[i - 1], direction = (points[i] - corner).Normalized();
    const float length = Distance(corner, points[i]);
    if (covered <= 0) periodStart = corner;
    // A dash that spans a corner cuts it.
    for (covered += length; covered >= period;) {
      covered -= period;
      const Vec2 periodEnd = corner + direction * (length - covered);
      if (!pen.Dash(periodStart, (periodEnd - periodStart).Normalized(), solid)) return;
      periodStart = periodEnd;
    }
  }
}

void LineVertexUtility::DrawDummyLine(Mesh& vh, Points points, uint32_t width, uint32_t solidLength,
                                      uint32_t dummyLength, Rgba color) {
  if (points.size() < 2) return;
  const LinePen pen{vh, static_cast<float>(width), color};
  const float solid = static_cast<float>(solidLength), gap = static_cast<float>(dummyLength);
  const std::vector<Vec2> corners = VisibleCorners(points, solid + gap, pen.width);
  if (corners.size() <= 3 && Distance(corners.front(), corners.back()) < (pen.width + gap) / 2) return;

  const std::vector<LineRib> ribs = MitredOutline(corners, pen.width);
  for (size_t i = 1; i < corners.size(); ++i) {
    const Vec2 along = corners[i] - corners[i - 1];
    LineStretch stretch{ribs[i - 1], ribs[i]};
    if (!stretch.Blunt(stretch.start, corners[i - 1], along, pen.width)) continue;
    if (!stretch.Blunt(stretch.end, corners[i], -along, pen.width)) continue;
    // After a corner the dashes wait half a gap, which keeps them apart from a dash that runs up
    // to that corner.
    if (!stretch.DrawDashes(pen, i == 1 ? 0 : gap / 2, solid, gap)) return;
  }
}

void LineVertexUtility::DrawBeziers(Mesh& vh, Points points, uint32_t segment, uint32_t width, Rgba color) {
  for (const BezierUtility& bezier : CreateBeziers(points)) DrawBezier(vh, bezier, segment, width, color);
}

std::vector<BezierUtility> LineVertexUtility::CreateBeziers(Points points) {
  if (points.size() < 2) return {};
  std::vector<BezierUtility> curves;
  Vec2 outgoing = points.front();
  for (size_t i = 0; i + 2 < points.size(); ++i) {
    const Vec2 from = points[i], to = points[i + 1], next = points[i + 2];
    // The height difference to `next` bends the arrival. For (0,0), (10,10), (20,0) this is (6,6)
    // + (0,5) = (6,11); the derivative at the end is then (12,-3), and the next curve leaves
    // through (14,9).
    const Vec2 incoming = Extrapolate(from, to, 0.6f) + Vec2{0, (to.y - next.y) / 2};
    curves.push_back({from, outgoing, incoming, to});
    outgoing = OutgoingControl(to, curves.back().BezierDerivative(1), next);
  }
  // With two points the loop is skipped, the controls lie on the ends, and the curve is straight.
  curves.push_back({points[points.size() - 2], outgoing, points.back(), points.back()});
  return curves;
}

void LineVertexUtility::DrawBezier(Mesh& vh, const BezierUtility& bezier, uint32_t segment, uint32_t width,
                                   Rgba color) {
  // Neighbouring quads ask for the same step and so share a rib, which leaves no gap between them.
  const auto ribAt = [&](uint32_t step) {
    const float t = static_cast<float>(step) / static_cast<float>(segment);
    const Vec2 side = Rotate90(bezier.BezierDerivative(t).Normalized(), 1) * (static_cast<float>(width) / 2);
    return LineRib{bezier.Bezier(t) + side, bezier.Bezier(t) - side};
  };
  for (uint32_t step = 0; step < segment; ++step) {
    const LineRib from = ribAt(step), to = ribAt(step + 1);
    vh.AddQuad(GetQuad(color, {from.first, to.first, to.second, from.second}));
  }
}

std::array<Vertex, 4> LineVertexUtility::GetQuad(Rgba color, const std::array<Vec2, 4>& vertPos) {
  const Rgba32 bytes = Rgba32::From(color);
  return {Vertex{ToVec3(vertPos[0]), {0, 0}, bytes}, Vertex{ToVec3(vertPos[1]), {0, 1}, bytes},
          Vertex{ToVec3(vertPos[2]), {1, 0}, bytes}, Vertex{ToVec3(vertPos[3]), {1, 1}, bytes}};
}

}  // namespace project
