/*
 * Checks the line, polygon and collider helpers in two ways. Random shapes are compared with an
 * independent answer, from Clipper for polygons and from cross products for segments, while
 * hand-picked shapes pin down edges, empty input and vertex order. The random tests use fixed
 * seeds and name the round or the points on failure, so a failing case can be repeated. The
 * collider test needs scene objects and so runs on the engine fixture.
 */
#include <polyclipping/clipper.hpp>

#include "base/system/random.h"
#include "project/common.h"
#include "project/utility/collider_utility.h"
#include "project/utility/line_utility.h"
#include "project/utility/polygon_utility.h"
#include "support/engine/engine_test.h"

namespace project {
namespace {

using testing::ElementsAre;
using Lines = LineUtility;
using Polygons = PolygonUtility;

// Clipper works on integers, so coordinates are scaled up and rounded: 1.5 becomes 1500000. Areas
// grow by the square of this, 1e12.
constexpr double kClipperUnit = 1e6;
// Runs counterclockwise from the bottom left corner, so index 0 is bottom left and index 3 top
// left.
const Contour kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};

Vec2 RandomPoint(Random& random) { return {random.Float(-20, 20), random.Float(-20, 20)}; }

/// Simple, mostly concave, and either way round.
Contour RandomStar(Random& random) {
  const Vec2 center = RandomPoint(random) / 2;
  const int count = random.Int32(4, 12);
  Contour star;
  for (int i = 0; i < count; ++i) {
    // Vertex i stays within the first 80% of its own sector, so the angles rise steadily and the
    // edges cannot cross. Even with 4 vertices, two neighbours are at most 1.8 * 90 = 162 degrees
    // apart, under the 180 at which the center would fall outside.
    star.push_back(center + Vec2::FromDegrees((i + random.Float(0, 0.8f)) * 360 / count) * random.Float(2, 10));
  }
  // Turns some of the stars round, so that the helpers meet both vertex orders.
  if (random.Int32(0, 2) == 0) std::ranges::reverse(star);
  return star;
}

ClipperLib::IntPoint ForClipper(Vec2 p) { return {RoundToInt64(p.x * kClipperUnit), RoundToInt64(p.y * kClipperUnit)}; }
ClipperLib::Path ForClipper(const Contour& polygon) {
  ClipperLib::Path path;
  for (Vec2 vertex : polygon) path.push_back(ForClipper(vertex));
  return path;
}

TEST(Geometry, RandomPolygonsAgreeWithClipper) {
  Random random(7);
  for (int round = 0; round < 500; ++round) {
    SCOPED_TRACE(round);
    const Contour a = RandomStar(random), b = RandomStar(random);
    ClipperLib::Clipper clipper;
    clipper.AddPath(ForClipper(a), ClipperLib::ptSubject, true);
    clipper.AddPath(ForClipper(b), ClipperLib::ptClip, true);
    ClipperLib::Paths common;
    clipper.Execute(ClipperLib::ctIntersection, common);
    // Clipper's intersection is also non-empty when one star lies wholly inside the other, so
    // IsCross has to be true there too.
    EXPECT_EQ(Polygons::IsCross(a, b), !common.empty());
    // Clipper's area carries a sign for the direction of the path, hence the abs; CalculateArea
    // must be positive either way round.
    EXPECT_NEAR(Polygons::CalculateArea(a), std::abs(ClipperLib::Area(ForClipper(a))) / 1e12, 1e-3);
    EXPECT_FALSE(Polygons::IsCrossInnerPolygon(a));

    // PointInPolygon gives 0 for outside, 1 for inside and -1 for on the outline, so a point on
    // the outline counts as inside.
    const auto inside = [&](Vec2 point) { return ClipperLib::PointInPolygon(ForClipper(point), ForClipper(a)) != 0; };
    // Half of the points are level with a vertex.
    for (Vec2 vertex : a) {
      // Level with a vertex, a test that counts crossings of a horizontal ray may count two edges
      // for one, or none.
      for (const Vec2 point : {RandomPoint(random), Vec2{random.Float(-20, 20), vertex.y}}) {
        EXPECT_EQ(Polygons::IsInInner(a, point), inside(point));
        const Vec2 offset = Polygons::NearestDistance(a, point);
        // A vertex is itself on the outline, so the nearest point of the outline can be no farther
        // away than it.
        EXPECT_LE(offset.Length(), Distance(point, vertex) + 1e-4f);
        // Within 90% of the nearest distance no step in any direction can cross the outline. An
        // offset that is too long would let some of these random steps change sides.
        EXPECT_EQ(inside(point + offset.Rotated(random.Float(0, 360)) * 0.9f), inside(point));
      }
    }
    // A positive amount moves the corners out and a negative one moves them in, whichever way
    // round the star runs.
    for (Vec2 vertex : Polygons::PolygonZoom(a, 0.01f)) EXPECT_FALSE(inside(vertex));
    for (Vec2 vertex : Polygons::PolygonZoom(a, -0.01f)) EXPECT_TRUE(inside(vertex));
  }
}

// A small grid is full of upright, level, touching and collinear segments, and has exact answers.
TEST(Geometry, SegmentsOnAGridAgreeWithOrientationTests) {
  Random random(8);
  // Whole numbers this small are exact in floating point, and so are their cross products, which
  // makes the comparisons with 0 below reliable. The shift moves the grid away from the origin.
  const auto point = [&] { return ToVec2({random.Int32(-4, 5), random.Int32(-4, 5)}) + Vec2{7, -9}; };
  for (int round = 0; round < 20'000; ++round) {
    const Vec2 a1 = point(), a2 = point(), b1 = point(), b2 = point();
    // The endless line through a meets segment b if b1 and b2 are on different sides of it, or one
    // is on it. For a from {0, 0} to {2, 0} and b from {1, -1} to {1, 1} the cross products are -2
    // and 2, and their product is below 0. The first condition rules out parallel, collinear and
    // zero-length segments.
    const bool lineMeetsB = Cross(a2 - a1, b2 - b1) != 0 && Cross(a2 - a1, b1 - a1) * Cross(a2 - a1, b2 - a1) <= 0;
    const bool meet = lineMeetsB && Cross(b2 - b1, a1 - b1) * Cross(b2 - b1, a2 - b1) <= 0;
    const bool shareAnEnd = a1 == b1 || a1 == b2 || a2 == b1 || a2 == b2;
    const std::string where = Format("{0} {1} {2} {3}", a1, a2, b1, b2);
    // The helpers differ in reach: IsCross ignores segments that share an end,
    // LineSegmentCrossPoint treats the first one as endless, and SegmentCrossPoint keeps to both
    // segments and allows shared ends.
    ASSERT_EQ(Lines::IsCross(a1, a2, b1, b2), meet && !shareAnEnd) << where;
    ASSERT_EQ(Lines::LineSegmentCrossPoint(a1, a2, b1, b2).has_value(), lineMeetsB) << where;
    ASSERT_EQ(Lines::SegmentCrossPoint(a1, a2, b1, b2).has_value(), meet) << where;
    ASSERT_EQ(Polygons::GetIntersection(a1, a2, b1, b2), Lines::SegmentCrossPoint(a1, a2, b1, b2)) << where;
  }
}

// The meeting point is rounded, and a level or upright segment's box has no room for that.
TEST(Geometry, ALevelOrUprightSegmentIsMetWhereverItLies) {
  Random random(9);
  for (int round = 0; round < 1000; ++round) {
    const float level = random.Float(-20, 20);
    // One end is under the level and the other over it, both with x between -5 and 5, so the
    // crossing must fall within the -10 to 10 of the level segment.
    const Vec2 below{random.Float(-5, 5), level - random.Float(0.1f, 5)}, above{random.Float(-5, 5), level + 1};
    const std::optional<Vec2> across = Polygons::GetIntersection({-10, level}, {10, level}, below, above);
    ASSERT_TRUE(across && across->y == level) << round;
    // The same case with x and y exchanged, for an upright segment.
    const std::optional<Vec2> up =
        Polygons::GetIntersection({level, -10}, {level, 10}, Vec2{below.y, below.x}, Vec2{above.y, above.x});
    ASSERT_TRUE(up && up->x == level) << round;
  }
}

TEST(Geometry, Boundaries) {
  // Without a tolerance the outline does not all count alike: points on the top, left and right
  // edges are in, while the middle of the bottom edge is out.
  for (Vec2 point : {Vec2{5, 10}, {10, 5}, {0, 5}, {0, 0}, {10, 10}}) EXPECT_TRUE(Polygons::IsInInner(kSquare, point));
  EXPECT_FALSE(Polygons::IsInInner(kSquare, {5, 0}));
  // The point is 0.0005 beyond the right edge, within the tolerance of 0.001. IsInSide asks about
  // the outline alone, so the center fails it.
  EXPECT_TRUE(Polygons::IsInInner(kSquare, {10.0005f, 5}, 0.001f));
  EXPECT_TRUE(Polygons::IsInSide(kSquare, {10.0005f, 5}, 0.001f));
  EXPECT_FALSE(Polygons::IsInSide(kSquare, {5, 5}, 0.001f));

  const std::vector<Vec2i> cells{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_TRUE(Polygons::IsInInner(cells, {0, 0}));
  // With integer cells the right edge is out, although the float version above counts it in.
  EXPECT_FALSE(Polygons::IsInInner(cells, {10, 5}));
  const std::vector<Vec2i> tilted{{-2, 1}, {7, 3}, {4, 9}};
  EXPECT_EQ(Polygons::GetRangeX(tilted), (Vec2i{-2, 7}));
  EXPECT_EQ(Polygons::GetRangeY(tilted), (Vec2i{1, 9}));

  // This segment lies wholly inside and touches no edge: IsCross looks for a crossing of the
  // outline, while IsCrossLine also accepts a segment within.
  EXPECT_FALSE(Polygons::IsCross(kSquare, {4, 4}, {5, 6}));
  EXPECT_TRUE(Polygons::IsCrossLine(kSquare, {4, 4}, {5, 6}));
  // A bow tie, whose two diagonals cross at {5, 5}.
  EXPECT_TRUE(Polygons::IsCrossInnerPolygon(Contour{{0, 0}, {10, 10}, {10, 0}, {0, 10}}));
  EXPECT_EQ(Lines::LineCrossPoint({1, 1}, {1, 1}, {1, 1}, {1, 1}), (Vec2{1, 1}));
  // Measured to the endless line through the two points; to the segment between them it would be
  // about 49.
  EXPECT_EQ(Lines::Distance({50, 3}, {0, 0}, {1, 0}), 3);
  // An empty polygon gives the largest float as minimum and the lowest as maximum, an inverted
  // range that callers can recognise.
  EXPECT_TRUE(Identical(Polygons::GetRangeX(Contour()), {3.4028235e38f, -3.4028235e38f}));
}

TEST(Geometry, TheTopOfAHouseIsItsRoof) {
  Contour house{{0, 0}, {0, 5}, {5, 4}, {10, 5}, {10, 0}, {5, -1}};
  const auto topVertices = [&] {
    std::vector<int> top;
    // Goes one step beyond both ends of the six vertices, and neither extra index may be reported.
    for (int i = -1; i <= 6; ++i) {
      if (Polygons::IsTop(house, i)) top.push_back(i);
    }
    return top;
  };
  EXPECT_THAT(topVertices(), ElementsAre(1, 2, 3));
  std::ranges::reverse(house);
  // Reversed, these are the same three roof corners, so the vertex order does not matter.
  EXPECT_THAT(topVertices(), ElementsAre(2, 3, 4));
  EXPECT_EQ(Polygons::GetTopLeftIndex(kSquare), 3);
  EXPECT_EQ(Polygons::GetBottomLeftIndex(kSquare), 0);
  for (const auto index : {&Polygons::GetTopLeftIndex, &Polygons::GetBottomLeftIndex}) {
    EXPECT_EQ(index(Contour()), -1) << "no vertex to name";
  }
  EXPECT_EQ(Polygons::GetLeftTopIndex(Contour()), -1);
  EXPECT_EQ(Polygons::GetSegmentMinAngle(house, 45).size(), 2u);
  EXPECT_EQ(Polygons::GetSegmentMaxAngle(house, -70).size(), 4u);

  // Hangs at 9.5 and shares x from 8 to 10 with the house, whose roof reaches 5. The square
  // reaches 10, so the cloud is not above that. The lower shape is the first argument.
  const Contour cloud{{8, 9.5f}, {20, 9.5f}, {20, 12}};
  EXPECT_TRUE(Polygons::InTop(house, cloud) && Polygons::IsTop(house, cloud));
  EXPECT_FALSE(Polygons::InTop(kSquare, cloud) || Polygons::IsTop(cloud, house));
  EXPECT_FALSE(Polygons::InTop(house, Contour{{9, 12}})) << "a lone point lies above nothing";
  EXPECT_FALSE(Polygons::InTop(house, Contour{{8, 5}, {20, 5}, {20, 12}})) << "resting on the roof is not wholly above";
}

TEST(Geometry, ZoomingKeepsEveryTrueCornerWhetherOrNotThePathIsClosed) {
  // A corner moves along its diagonal, so a distance of sqrt(2) is 1 in x and 1 in y: {10, 0}
  // becomes {11, -1}. The result begins with the second corner of the input.
  const Contour grown{{11, -1}, {11, 11}, {-1, 11}, {-1, -1}};
  EXPECT_EQ(Polygons::PolygonZoom(kSquare, std::sqrt(2.f)), grown);
  // The point in the middle of an edge, the repeated corner and the closing point must all drop
  // out.
  EXPECT_EQ(Polygons::PolygonZoom(Contour{{0, 0}, {5, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, std::sqrt(2.f)),
            grown);
  // A flat outline has no area to tell its way round by: both its ends are convex corners, and move out.
  EXPECT_EQ(Polygons::PolygonZoom(Contour{{0, 0}, {10, 0}}, 1), (Contour{{11, 0}, {-1, 0}}));
  EXPECT_EQ(Polygons::PrintArray(std::vector<std::vector<int>>{{1, 2}, {}}), "[[1, 2], []]");
}

using Colliders = EngineTest;

TEST_F(Colliders, AreCopiedWithinTheirKindAndTracedInTheWorld) {
  const auto source = SceneObject::Create("Source")->AddComponent<PolygonCollider>();
  source->SetPaths({{{0, 0}, {1, 0}, {0, 1}}});
  source->SetOffset({1, 0});
  source->SetUsedByEffector(true);
  const auto box = SceneObject::Create("Box")->AddComponent<BoxCollider>();
  // A polygon copied to a box is ignored: the offset stays zero although the source has {1, 0}.
  ColliderUtility::CopyFrom(box, source);
  EXPECT_EQ(box->Offset(), Vec2());

  const auto copy = SceneObject::Create("Copy")->AddComponent<PolygonCollider>();
  copy->GetTransform()->SetLocalPosition({10, 0, 0});
  copy->GetTransform()->SetLocalScale({-2, 3, 1});
  ColliderUtility::CopyFrom(copy, source);
  EXPECT_TRUE(copy->UsedByEffector());
  // The offset is added before scale and position: {1, 0} becomes {2, 0}, times -2 is -4, plus 10
  // is 6, and y is raised by 100. The negative scale mirrors the shape.
  EXPECT_EQ(Polygons::BuildPolygon(copy, {0, 100, 0}), (Contours{{{8, 100}, {6, 100}, {8, 103}}}));

  Contour path = source->GetPaths()[0];
  // PolygonRect widens the bounds it is given. The start at 12.5 lies inside the result, so both
  // sides have to move, to 12 and to 14.
  Vec2 min{12.5f, 0}, max = min;
  Polygons::PolygonRect(path, {10, 0, 0}, {-2, 3, 1}, {1, 0}, min, max);
  EXPECT_EQ(Rect::FromMinMax(min, max), (Rect{12, 0, 2, 3}));

  const auto round = SceneObject::Create("Round")->AddComponent<CircleCollider>();
  round->SetRadius(2.5f);
  round->SetOffset({0, 1});
  round->SetTrigger(true);
  const auto circle = SceneObject::Create("Circle")->AddComponent<CircleCollider>();
  ColliderUtility::CopyFrom(circle, round);
  EXPECT_EQ(circle->Radius(), 2.5f);
  EXPECT_EQ(circle->Offset(), (Vec2{0, 1}));
  EXPECT_TRUE(circle->IsTrigger());

  const auto square = SceneObject::Create("Square")->AddComponent<BoxCollider>();
  square->SetSize({3, 4});
  square->SetOffset({1, 2});
  square->SetEdgeRadius(0.5f);
  // The same box that ignored the polygon takes the values of its own kind.
  ColliderUtility::CopyFrom(box, square);
  EXPECT_EQ(box->Size(), (Vec2{3, 4}));
  EXPECT_EQ(box->Offset(), (Vec2{1, 2}));
  EXPECT_EQ(box->EdgeRadius(), 0.5f);
}

}  // namespace
}  // namespace project
