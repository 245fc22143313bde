#include "project/scene/region.h"
#include "base/system/clock.h"
#include "project/common.h"

#include "support/engine/engine_test.h"

namespace project {
namespace {

class RegionTest : public EngineTest {
 protected:
  Ptr<CircleRegion> Circle(Vec2 center = {}, float radius = 5) {
    const Ptr<CircleRegion> region = SceneObject::Create("Region")->AddComponent<CircleRegion>();
    region->GetTransform()->SetPosition({center.x, center.y, 0});
    region->radius = radius;
    region->Generator().Seed(42);
    return region;
  }
};

TEST_F(RegionTest, PointsAroundTheMiddleStayInsideOrOnTheRingAsked) {
  const Ptr<CircleRegion> region = Circle({10, -3});
  for (int i = 0; i < 200; ++i) {
    EXPECT_LE((region->RandomPoint(0) - Vec2{10, -3}).Length(), 5.0001f);
    EXPECT_NEAR((region->RandomPoint(7) - Vec2{10, -3}).Length(), 7, 1e-4);
  }
}

TEST_F(RegionTest, PointsNearAPointKeepTheirDistanceAndNeverComeBackNotANumber) {
  const Ptr<CircleRegion> region = Circle();
  Vec2 point;
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(region->RandomPoint(Vec2{}, 1, 2, {}, point));
    EXPECT_GE(point.Length(), 0.9999f);
    EXPECT_LT(point.Length(), 2);
    // A point on top of p does not count.
    ASSERT_TRUE(region->RandomPoint(Vec2{}, 1, 2, {Vec2{0.001f, 0}}, point));
    EXPECT_GE(point.Length(), 0.9999f);
  }
  EXPECT_FALSE(region->RandomPoint(Vec2{4.5f, 0}, 1, 2, {}, point));
  EXPECT_EQ(point, Vec2{});

  // Exclusions nearer than the distance asked for: the clearance angle is that of a point just at it.
  for (int i = 0; i < 200; ++i) {
    const bool found = region->RandomPoint(Vec2{}, 1, 2, {Vec2{0.5f, 0}, Vec2{0, 0.5f}, Vec2{-0.3f, -0.3f}}, point);
    EXPECT_TRUE(std::isfinite(point.x) && std::isfinite(point.y)) << i;
    if (!found) EXPECT_EQ(point, Vec2{});
  }
}

// One excluded point turns aside only the draws that head within 60 degrees of it; the others keep their way.
TEST_F(RegionTest, AnExcludedPointTurnsAsideOnlyTheDrawsThatHeadNearIt) {
  const Ptr<CircleRegion> region = Circle();
  Vec2 point;
  int behind = 0;
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(region->RandomPoint(Vec2{}, 1, 2, {Vec2{0, -1.5f}}, point)) << i;
    EXPECT_GE(point.y / point.Length(), -0.5001f) << i << ": within 60 degrees of the excluded point";
    behind += point.y > 0 ? 1 : 0;
  }
  EXPECT_GT(behind, 60) << "the draws away from it, about half, are not turned";

  // Two in the same direction are a whole turn apart, not none: they turn the draws aside as one.
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(region->RandomPoint(Vec2{}, 1, 2, {Vec2{0, -1.2f}, Vec2{0, -1.8f}}, point)) << i;
    EXPECT_GE(point.y / point.Length(), -0.5001f) << i;
  }
}

// Fifteen points on an arc of 280 degrees, 20 apart, leave one way out: the walk from the point nearest the
// random direction goes along the arc until it reaches the gap.
TEST_F(RegionTest, AWayOutIsFoundPastARowOfExcludedPoints) {
  const Ptr<CircleRegion> region = Circle();
  std::vector<Vec2> crowd;
  for (int degrees = 0; degrees <= 280; degrees += 20) {
    const auto radians = static_cast<float>(degrees * kPi / 180);
    crowd.push_back(Vec2{std::sin(radians), std::cos(radians)});
  }
  Vec2 point;
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(region->RandomPoint(Vec2{}, 0.1f, 2, crowd, point)) << i;
    EXPECT_GE(point.Length(), 0.0999f);
  }
}

// A ring of excluded points with no way out, two of them a hair apart. From the ring's last point the steps to either
// twin round to the same, and the one listed first is taken, so a walk that starts at the other never comes back to
// its start. It must still end, and fail.
TEST_F(RegionTest, AWalkThatNeverComesBackToItsStartStillEnds) {
  const Ptr<CircleRegion> region = Circle();
  const Vec2 twin{0.295520216f, 0.955336511f};  // at 0.3 radians
  std::vector<Vec2> ring{Vec2{0.295520425f, 0.955336511f}, twin};
  for (const float radians : {1.0f, 1.7f, 2.4f, 3.1f, 3.8f, 4.5f, 5.2f, 5.9f})
    ring.push_back(Vec2{std::sin(radians), std::cos(radians)});
  Vec2 point;
  // About one draw in twenty starts at the twin listed second.
  for (int i = 0; i < 200; ++i) ASSERT_FALSE(region->RandomPoint(Vec2{}, 0.1f, 2, ring, point)) << i;
}

// Excluded points count up to the greatest distance asked for, that distance included.
TEST_F(RegionTest, ExcludedPointsJustAtTheGreatestDistanceStillBlock) {
  const Ptr<CircleRegion> region = Circle();
  const std::vector<Vec2> ring{{2, 0}, {0, 2}, {-2, 0}, {0, -2}};
  Vec2 point;
  int blocked = 0;
  for (int i = 0; i < 50; ++i) {
    blocked += region->RandomPoint(Vec2{}, 1.9f, 2, ring, point) ? 0 : 1;
    EXPECT_TRUE(region->RandomPoint(Vec2{}, 1.9f, 1.99f, ring, point)) << "beyond it they do not count; " << i;
  }
  EXPECT_GT(blocked, 40) << "the ring leaves a way out to few draws";
}

// Two compass angles face the same way within a third of a turn, measured the short way round.
TEST(CircleRegionAngles, TwoAnglesFaceOutTogetherWithinAThirdOfATurnTheShortWayRound) {
  constexpr float kTurn = 6.2831853f;
  struct Case {
    float point, random;
    bool together;
  };
  const Case cases[] = {
      {0, 2.09f, true},           {0, 2.1f, false},      {2.1f, 0, false},
      {0.1f, kTurn - 0.1f, true},  // across the turn, the short way
      {kTurn - 0.1f, 0.1f, true}, {0, kTurn / 2, false}, {3, 3 - 2.09f, true},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(CircleRegion::CheckAngleFaceToOut(each.point, each.random), each.together)
        << each.point << " " << each.random;
  }
}

TEST_F(RegionTest, CellsAnywhereAreOddAndWhollyInside) {
  const Ptr<CircleRegion> region = Circle({1, 2}, 6);
  const Vec2 cellSize{1, 0.5f};
  Vec2 point;
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(region->RandomPoint(cellSize, Vec2i{1, 1}, {}, {}, point));
    const Vec2i cell{RoundToInt32(point.x / cellSize.x), RoundToInt32(point.y / cellSize.y)};
    EXPECT_NE((cell.x + cell.y) % 2, 0) << cell.ToString();
    EXPECT_FALSE(region->IsOutOfCircle({1, 2}, cell, cellSize)) << cell.ToString();
  }
  // Too narrow for the footprint: the bounds are empty.
  EXPECT_ANY_THROW(region->RandomPoint(cellSize, Vec2i{20, 20}, {}, {}, point));
}

// From (10, 0), two cells a ring, the first cell inside a circle of 5 is (4, 0): the third ring's.
TEST_F(RegionTest, TheCellSearchGoesOutRingByRingUpToTheLastRingAsked) {
  const Ptr<CircleRegion> region = Circle({}, 5);
  Vec2 point;
  EXPECT_FALSE(region->RandomPoint(Vec2i{10, 0}, 2, {1, 1}, {1, 1}, {}, {}, point));
  ASSERT_TRUE(region->RandomPoint(Vec2i{10, 0}, 3, {1, 1}, {1, 1}, {}, {}, point));
  EXPECT_EQ(point, (Vec2{4, 0}));
}

TEST_F(RegionTest, ACellWhoseCornersReachTheRingIsInsideAndOnePastItIsOut) {
  const Ptr<CircleRegion> region = Circle({}, 5);
  const struct {
    Vec2i cell;
    bool out;
  } cases[] = {{{4, 0}, false}, {{0, -4}, false}, {{3, 3}, false}, {{5, 0}, true}, {{4, 1}, true}, {{0, 0}, false}};
  for (const auto& c : cases) EXPECT_EQ(region->IsOutOfCircle({}, c.cell, {1, 1}), c.out) << c.cell.ToString();
}

TEST_F(RegionTest, CellsNearAPointComeFromInsideEvenFromFarOutside) {
  const Ptr<CircleRegion> region = Circle();
  Vec2 point;
  for (const Vec2 from : {Vec2{0, 0}, Vec2{4, 0}, Vec2{20, 0}}) {
    for (int i = 0; i < 50; ++i) {
      const bool found = region->RandomPoint(from, 1, 2, Vec2{1, 1}, Vec2i{1, 1}, {}, {}, point);
      ASSERT_TRUE(std::isfinite(point.x) && std::isfinite(point.y)) << from.ToString();
      if (!found) continue;
      EXPECT_LE(point.Length(), 4.0001f) << from.ToString();
    }
  }
  // From the centre at the whole radius: the cells lie out towards the ring, every way round.
  Vec2 sum;
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(region->RandomPoint(Vec2{}, 5, 5, Vec2{1, 1}, Vec2i{1, 1}, {}, {}, point));
    EXPECT_GT(point.Length(), 2) << point.ToString();
    sum += point;
  }
  EXPECT_LT(sum.Length() / 50, 2) << "not all to one side";
}

TEST_F(RegionTest, TheSearchTakesTheStartCellAndThenTheOneBelow) {
  const Ptr<CircleRegion> region = Circle({}, 10);
  Vec2 point;
  ASSERT_TRUE(region->RandomPoint(Vec2i{1, 2}, 3, Vec2{1, 1}, Vec2i{1, 1}, {}, {}, point));
  EXPECT_EQ(point, (Vec2{1, 2}));
  ASSERT_TRUE(region->RandomPoint(Vec2i{1, 2}, 3, Vec2{1, 1}, Vec2i{1, 1}, {Vec2i{1, 2}}, {Vec2i{1, 1}}, point));
  EXPECT_EQ(point, (Vec2{1, 0}));
  EXPECT_FALSE(region->RandomPoint(Vec2i{1, 2}, -1, Vec2{1, 1}, Vec2i{1, 1}, {}, {}, point));
  EXPECT_EQ(point, Vec2{});
}

TEST_F(RegionTest, FootprintsOverlapOnlyWhenTheyShareACell) {
  struct Case {
    Vec2i exclusion, size;
    bool free;
  };
  for (const auto& [exclusion, size, free] : {
           Case{{2, 3}, {1, 2}, true},
           Case{{3, 3}, {1, 2}, true},
           Case{{4, 3}, {1, 2}, false},
           Case{{3, 4}, {0, 2}, true},
           Case{{2, 3}, {2, 1}, false},
           Case{{2, 2}, {2, 2}, true},
       }) {
    EXPECT_EQ(CircleRegion::CheckNeighbor({3, 4}, {1, 1}, {exclusion}, {size}), free) << exclusion.ToString();
  }
  EXPECT_TRUE(CircleRegion::CheckNeighbor({3, 4}, {0, 1}, {Vec2i{3, 4}}, {Vec2i{1, 1}}));
}

TEST_F(RegionTest, ResourceRegionsAreListedWhileEnabled) {
  std::vector<std::string> heard;
  const Subscription add =
      ResourceRegion::OnResourceRegionAdd().Subscribe([&](Ptr<ResourceRegion> r) { heard.push_back("+"); });
  const Subscription remove =
      ResourceRegion::OnResourceRegionRemove().Subscribe([&](Ptr<ResourceRegion> r) { heard.push_back("-"); });
  const Ptr<ResourceRegion> first = SceneObject::Create("A")->AddComponent<ResourceRegion>();
  const Ptr<ResourceRegion> second = SceneObject::Create("B")->AddComponent<ResourceRegion>();
  ASSERT_EQ(ResourceRegion::ResourceRegionList().size(), 2u);
  first->Owner()->SetActive(false);
  ASSERT_EQ(ResourceRegion::ResourceRegionList().size(), 1u);
  EXPECT_TRUE(ResourceRegion::ResourceRegionList().front().Get() == second.Get());
  second->Owner()->SetActive(false);
  EXPECT_TRUE(ResourceRegion::ResourceRegionList().empty());
  EXPECT_EQ(heard, (std::vector<std::string>{"+", "+", "-", "-"}));
}

// Regions made in one tick of the local clock draw alike; one made a tick later does not.
TEST_F(RegionTest, AGeneratorIsSeededWithTheClockTicksOfItsMaking) {
  const auto made = [] { return SceneObject::Create("Region")->AddComponent<CircleRegion>()->Generator().State(); };
  const uint64_t first = made();
  EXPECT_EQ(first, Random::SeededByLocalTicks().State());
  EXPECT_EQ(made(), first);
  Clock::Advance(100e-9);
  EXPECT_NE(made(), first);
}

}  // namespace
}  // namespace project
