/*
 * Tests, measures and reshapes polygons given as lists of vertices, in which the last vertex joins
 * the first. Most edge work goes through AnyEdge, which stops at the first hit, or ForEachEdge,
 * which does not stop. The crossing tests between shapes compare bounding ranges first and look at
 * edges only if those touch. Heights grow upwards, and several results depend on the order of the
 * vertices, so callers should not reorder them between calls that exchange indices.
 */
#include "project/utility/polygon_utility.h"

#include "display/physics/colliders.h"
#include "project/utility/line_utility.h"

namespace project {
namespace {

using PolygonView = PolygonUtility::Polygon;

// An empty polygon has no edges and gives false; a single vertex gives one edge from itself to
// itself.
template <class Point, class Test>
bool AnyEdge(std::span<const Point> polygon, Test test) {
  for (size_t i = 0; i < polygon.size(); ++i) {
    if (test(polygon[i], polygon[i + 1 == polygon.size() ? 0 : i + 1])) return true;
  }
  return false;
}

template <class Point, class Visit>
void ForEachEdge(std::span<const Point> polygon, Visit visit) {
  // The test never succeeds, so AnyEdge walks the whole outline.
  AnyEdge(polygon, [&](Point from, Point to) {
    visit(from, to);
    return false;
  });
}

/// Where the edge's line is at that height. None when the edge is level or does not reach so far.
std::optional<float> EdgeXAt(Vec2 from, Vec2 to, float y, float deviation) {
  const auto [low, high] = std::minmax(from.y, to.y);
  // Level edges must leave here, as the height difference is the divisor below. The edge
  // (0,0)-(4,2) at y = 1 gives 0 + 1 * 4 / 2 = 2.
  if (high - low <= deviation || low - y > deviation || y - high > deviation) return std::nullopt;
  return from.x + (y - from.y) * (to.x - from.x) / (to.y - from.y);
}

template <class Point, class Number>
Point RangeAlong(std::span<const Point> polygon, Number Point::* axis) {
  // `x` holds the minimum and `y` the maximum. The range starts inside out, so that the first
  // vertex sets both; an empty polygon keeps it that way, and RangesTouch is then false.
  Point range{std::numeric_limits<Number>::max(), std::numeric_limits<Number>::lowest()};
  for (const Point& vertex : polygon) range = {std::min(range.x, vertex.*axis), std::max(range.y, vertex.*axis)};
  return range;
}

bool RangesTouch(PolygonView a, PolygonView b, float Vec2::* axis) {
  const Vec2 rangeA = RangeAlong(a, axis), rangeB = RangeAlong(b, axis);
  return rangeA.y >= rangeB.x && rangeA.x <= rangeB.y;
}

bool BoxesTouch(PolygonView a, PolygonView b) { return RangesTouch(a, b, &Vec2::x) && RangesTouch(a, b, &Vec2::y); }

bool CrossesAnEdge(PolygonView polygon, Vec2 a, Vec2 b) {
  return AnyEdge(polygon, [&](Vec2 from, Vec2 to) { return LineUtility::IsCross(from, to, a, b); });
}

bool HoldsAVertex(PolygonView polygon, PolygonView other) {
  // Finds a polygon that lies wholly within another, where no edges cross.
  return std::ranges::any_of(other, [&](Vec2 vertex) { return PolygonUtility::IsInInner(polygon, vertex); });
}

/// `up` is 1 for the highest vertex, and -1 for the lowest.
int LeftmostExtreme(PolygonView polygon, float up) {
  if (polygon.empty()) return -1;
  // Pairs compare by height first and by x only on a tie. For (0,3), (2,5), (1,5) with `up` 1, the
  // ranks (-3,0), (-5,2), (-5,1) pick index 2.
  const auto rank = [up](Vec2 vertex) { return std::pair(-up * vertex.y, vertex.x); };
  return static_cast<int>(std::ranges::min_element(polygon, {}, rank) - polygon.begin());
}

/// `inwards` is 1 for the left corner, and -1 for the right.
int TopCorner(PolygonView polygon, float angle, float inwards) {
  if (polygon.empty()) return -1;
  int top = 0;
  for (int i = 1; i < std::ssize(polygon); ++i) {
    const Vec2 back = polygon[top] - polygon[i];
    // A vertex further out replaces `top`, and so does a higher one that directly follows it. In
    // the square (0,0), (0,4), (4,4), (4,0) with an angle of 45, the left corner moves from 0 to 1
    // by this rise, and the right one goes on to 2 because that vertex is further out.
    const bool risesSteeply = back.y < 0 && i == top + 1 && angle <= Angle(back, {inwards, 0});
    if (back.x * inwards > 0 || risesSteeply) top = i;
  }
  return top;
}

/// `keep` compares the limit with an edge's angle to the horizontal.
template <class Compare>
std::vector<PolygonUtility::Segment> EdgesBySlope(PolygonView polygon, float angle, Compare keep) {
  // Brings any angle, negative ones too, into the range from 0 up to but not including 90: -30
  // becomes 60, 100 becomes 10, and 90 itself becomes 0.
  const float limit = std::fmod(std::fmod(angle, 90.f) + 90, 90.f);
  std::vector<PolygonUtility::Segment> edges;
  ForEachEdge(polygon, [&](Vec2 from, Vec2 to) {
    // The heading runs from 0 to 180 degrees; taking the smaller of it and its supplement makes
    // the slope independent of the edge's direction.
    const float heading = Angle(from - to, {1, 0});
    if (keep(limit, std::min(heading, 180 - heading))) edges.push_back({from, to});
  });
  return edges;
}

/// Positive when the polygon runs counter-clockwise.
float DoubledArea(PolygonView polygon) {
  float sum = 0;
  ForEachEdge(polygon, [&](Vec2 from, Vec2 to) { sum += Cross(from, to); });
  return sum;
}

/// Points into the smaller angle at `corner`; as good as zero where the way is straight.
Vec2 CornerBisector(Vec2 previous, Vec2 corner, Vec2 next) {
  return ((previous - corner).Normalized() + (next - corner).Normalized()) / 2;
}

/// From the second vertex round to the first, without repeated vertices and those on a straight stretch.
Contour TrueCorners(PolygonView polygon) {
  Contour distinct, corners;
  ForEachEdge(polygon, [&](Vec2 from, Vec2 to) {
    if (Distance(from, to) > kDirectionlessLength) distinct.push_back(to);
  });
  // A vertex on a straight stretch has no bisector along which PolygonZoom could move it. In
  // (0,0), (2,0), (4,0), (4,4) the vertex (2,0) goes, and (4,0), (4,4), (0,0) remain, so indices
  // no longer match those of the input.
  for (size_t i = 0, count = distinct.size(); i < count; ++i) {
    const Vec2 bisector = CornerBisector(distinct[(i + count - 1) % count], distinct[i], distinct[(i + 1) % count]);
    if (bisector.Length() >= kDirectionlessLength) corners.push_back(distinct[i]);
  }
  return corners;
}

bool IsBetween(Vec2 point, Vec2 a, Vec2 b) { return Identical(Min(Max(point, Min(a, b)), Max(a, b)), point); }

}  // namespace

bool PolygonUtility::IsInInner(Polygon polygon, Vec2 point, float deviation) {
  // Counts the edges to the right of the point; an odd count means inside. For the point (1,2) in
  // a square from (0,0) to (4,4), only the edge at x = 4 counts. A point within `deviation` of an
  // edge's line ends the walk and is held to be inside.
  bool inside = false;
  const bool onEdge = AnyEdge(polygon, [&](Vec2 from, Vec2 to) {
    const std::optional<float> x = EdgeXAt(from, to, point.y, deviation);
    if (!x) return false;
    // Leaving out lower ends makes a ray through a vertex count it once, unless it is a peak or a valley.
    if (*x > point.x && std::abs(point.y - std::min(from.y, to.y)) > deviation) inside = !inside;
    return std::abs(*x - point.x) <= deviation;
  });
  return onEdge || inside;
}

bool PolygonUtility::IsInInner(IntPolygon polygon, Vec2i point) {
  bool inside = false;
  ForEachEdge(polygon, [&](Vec2i from, Vec2i to) {
    // An edge counts only if exactly one of its ends is at or below the point. That counts a
    // vertex on the ray correctly and keeps level edges, whose height difference is zero, away
    // from the division.
    if ((from.y <= point.y) == (to.y <= point.y)) return;
    if (point.x < from.x + Divide((to.x - from.x) * (point.y - from.y), to.y - from.y)) inside = !inside;
  });
  return inside;
}

bool PolygonUtility::IsInSide(Polygon polygon, Vec2 point, float deviation) {
  return AnyEdge(polygon, [&](Vec2 from, Vec2 to) {
    const std::optional<float> x = EdgeXAt(from, to, point.y, deviation);
    return x && std::abs(*x - point.x) <= deviation;
  });
}

bool PolygonUtility::IsCross(Polygon polygonA, Polygon polygonB) {
  if (!BoxesTouch(polygonA, polygonB)) return false;
  // The vertex tests catch one polygon inside the other. The edge test is still needed for shapes
  // such as two bars laid across each other, where neither holds a vertex of the other.
  return HoldsAVertex(polygonA, polygonB) || HoldsAVertex(polygonB, polygonA) ||
         AnyEdge(polygonB, [&](Vec2 from, Vec2 to) { return CrossesAnEdge(polygonA, from, to); });
}

bool PolygonUtility::IsCross(Polygon polygon, Vec2 segmentA, Vec2 segmentB) {
  // A segment that lies wholly inside the polygon crosses no edge and gives false.
  return BoxesTouch(polygon, Segment{segmentA, segmentB}) && CrossesAnEdge(polygon, segmentA, segmentB);
}

bool PolygonUtility::IsCrossLine(Polygon polygon, Vec2 lineA, Vec2 lineB) {
  // The two points bound the box, but the line runs on past them. In a square from (0,0) to (4,4),
  // the points (2,2) and (3,2) give true because their line meets the edge at x = 4.
  return BoxesTouch(polygon, Segment{lineA, lineB}) && AnyEdge(polygon, [&](Vec2 from, Vec2 to) {
           return LineUtility::LineSegmentCrossPoint(lineA, lineB, from, to).has_value();
         });
}

bool PolygonUtility::IsCrossInnerPolygon(Polygon polygon) {
  // Edges are also compared with themselves and their neighbours, which is harmless because
  // LineUtility::IsCross is false for segments that share an end.
  return AnyEdge(polygon, [&](Vec2 from, Vec2 to) { return CrossesAnEdge(polygon, from, to); });
}

std::optional<Vec2> PolygonUtility::GetIntersection(Vec2 p1, Vec2 p2, Vec2 p3, Vec2 p4) {
  const Vec2 first{p2.y - p1.y, p1.x - p2.x}, second{p4.y - p3.y, p3.x - p4.x};
  const float det = Cross(first, second);
  // Parallel segments give none even when they overlap, and so does a segment of no length.
  if (det == 0) return std::nullopt;
  const float c1 = Dot(p1, first), c2 = Dot(p3, second);
  Vec2 point{(second.y * c1 - first.y * c2) / det, (first.x * c2 - second.x * c1) / det};
  // The box of a level or upright segment has no room for rounding.
  for (const auto axis : {&Vec2::x, &Vec2::y}) {
    if (p1.*axis == p2.*axis) point.*axis = p1.*axis;
    if (p3.*axis == p4.*axis) point.*axis = p3.*axis;
  }
  return IsBetween(point, p1, p2) && IsBetween(point, p3, p4) ? std::optional(point) : std::nullopt;
}

Vec2 PolygonUtility::GetRangeX(Polygon polygon) { return RangeAlong(polygon, &Vec2::x); }
Vec2 PolygonUtility::GetRangeY(Polygon polygon) { return RangeAlong(polygon, &Vec2::y); }
Vec2i PolygonUtility::GetRangeX(IntPolygon polygon) { return RangeAlong(polygon, &Vec2i::x); }
Vec2i PolygonUtility::GetRangeY(IntPolygon polygon) { return RangeAlong(polygon, &Vec2i::y); }

int PolygonUtility::GetTopLeftIndex(Polygon polygon) { return LeftmostExtreme(polygon, 1); }
int PolygonUtility::GetBottomLeftIndex(Polygon polygon) { return LeftmostExtreme(polygon, -1); }
int PolygonUtility::GetLeftTopIndex(Polygon polygon, float angle) { return TopCorner(polygon, angle, 1); }
int PolygonUtility::GetRightTopIndex(Polygon polygon, float angle) { return TopCorner(polygon, angle, -1); }

bool PolygonUtility::IsTop(Polygon polygon, int index) {
  const int count = static_cast<int>(polygon.size());
  if (index < 0 || index >= count) return false;
  const int left = GetLeftTopIndex(polygon), right = GetRightTopIndex(polygon);
  if (index == left || index == right) return true;

  const auto stepsFromLeft = [&](int vertex) { return (vertex + count - left) % count; };
  const bool leavesUpwards = polygon[(left + 1) % count].y > polygon[(left + count - 1) % count].y;
  // The top runs from `left` to `right`, forwards if the order leaves `left` upwards and backwards
  // otherwise. With five vertices, `left` 1, `right` 3 and an upward start, index 2 is one step
  // away against two and is on top; index 0 is four steps away and is not.
  return leavesUpwards == (stepsFromLeft(index) < stepsFromLeft(right));
}

bool PolygonUtility::IsTop(Polygon polygon, Vec2 point) {
  return polygon.size() >= 3 && AnyEdge(polygon, [&](Vec2 from, Vec2 to) {
           // The upright line through the point is held against each edge; one meeting below the
           // point is enough, so a point inside the polygon counts as well.
           const std::optional<Vec2> meeting = LineUtility::LineSegmentCrossPoint(point, point + Vec2{0, 1}, from, to);
           return meeting && meeting->y < point.y;
         });
}

bool PolygonUtility::IsTop(Polygon polygonA, Polygon polygonB) {
  return polygonB.size() >= 3 && std::ranges::any_of(polygonB, [&](Vec2 vertex) { return IsTop(polygonA, vertex); });
}

bool PolygonUtility::InTop(Polygon polygon, Polygon polygonTop) {
  if (polygon.size() < 2 || polygonTop.size() < 2) return false;
  // The lowest vertex of `polygonTop` must be strictly above the highest of `polygon`; equal
  // heights do not count.
  return RangesTouch(polygon, polygonTop, &Vec2::x) && GetRangeY(polygon).y < GetRangeY(polygonTop).x;
}

Vec2 PolygonUtility::NearestDistance(Polygon polygon, Vec2 point) {
  std::optional<Vec2> shortest;
  ForEachEdge(polygon, [&](Vec2 from, Vec2 to) {
    // The result is the way from the point to the outline, not a length, and a point inside is
    // measured to the outline too.
    const Vec2 offset = LineUtility::NearestPoint(point, from, to) - point;
    if (!shortest || offset.LengthSquared() < shortest->LengthSquared()) shortest = offset;
  });
  return shortest.value_or(Vec2());
}

std::vector<PolygonUtility::Segment> PolygonUtility::GetSegmentMinAngle(Polygon polygon, float angle) {
  // Keeps the edges whose slope is at least the limit, since the limit is the left operand; the
  // function below keeps those at most as steep.
  return EdgesBySlope(polygon, angle, std::less_equal());
}

std::vector<PolygonUtility::Segment> PolygonUtility::GetSegmentMaxAngle(Polygon polygon, float angle) {
  return EdgesBySlope(polygon, angle, std::greater_equal());
}

float PolygonUtility::CalculateArea(Polygon polygon) {
  return polygon.size() < 3 ? 0 : std::abs(DoubledArea(polygon)) / 2;
}

Vec2 PolygonUtility::GetPolygonCentroid(Polygon polygon) {
  // The plain mean of the vertices, not weighted by area, so vertices crowded on one side pull it
  // there. Needs at least one vertex.
  Vec2 sum;
  for (Vec2 vertex : polygon) sum += vertex;
  return sum / static_cast<float>(polygon.size());
}

void PolygonUtility::PolygonRect(std::span<Vec2> polygon, Vec3 pos, Vec3 scale, Vec2 offset, Vec2& minPos,
                                 Vec2& maxPos) {
  const Vec2 size{std::abs(scale.x), std::abs(scale.y)};
  for (Vec2& vertex : polygon) {
    vertex = offset * size + pos.XY() + size * vertex;
    // The bounds are only widened, so the caller must set them beforehand and can gather several
    // polygons in one pair.
    minPos = Min(minPos, vertex);
    maxPos = Max(maxPos, vertex);
  }
}

Contours PolygonUtility::BuildPolygon(Ptr<const PolygonCollider> collider, Vec3 sceneOffset) {
  // Position, scale and the collider's offset are applied, but no rotation. The scale keeps its
  // sign, so a negative one mirrors the paths, unlike in PolygonRect.
  const Vec2 origin = (sceneOffset + collider->GetTransform()->Position()).XY();
  const Vec2 scale = collider->GetTransform()->Scale().XY();
  Contours paths = collider->GetPaths();
  for (Contour& path : paths) {
    for (Vec2& point : path) point = origin + scale * (point + collider->Offset());
  }
  return paths;
}

Contour PolygonUtility::PolygonZoom(Polygon polygon, float width) {
  const Contour corners = TrueCorners(polygon);
  const bool counterClockwise = DoubledArea(polygon) > 0;
  const size_t count = corners.size();
  Contour zoomed;
  for (size_t i = 0; i < count; ++i) {
    const Vec2 previous = corners[(i + count - 1) % count], corner = corners[i], next = corners[(i + 1) % count];
    // The bisector points inwards at a convex corner and outwards at a concave one, so the sign of
    // the move flips to make a positive `width` grow the polygon. The square (0,0), (2,0), (2,2),
    // (0,2) with `width` 1 moves (2,0) to about (2.707,-0.707): the corner travels the full width,
    // its edges less.
    const bool convex = (Cross(corner - previous, next - corner) > 0) == counterClockwise;
    zoomed.push_back(LineUtility::LinePoint(corner, CornerBisector(previous, corner, next), convex ? -width : width));
  }
  return zoomed;
}

}  // namespace project
