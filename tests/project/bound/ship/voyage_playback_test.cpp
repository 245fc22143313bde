/*
 * Checks DRSailing, which moves a scene object along a route by the clock: the share of the
 * duration that has passed gives the share of the route's length that is covered. The line holds
 * the corners passed and ends at the ship, and a Boolean storage says whether the ship is shown.
 * Sail binds the renderer to its inputs and keeps route and duration in fields, so that a test can
 * change them while the ship is under way.
 */
#include "binding/provider/storage/storage.h"
#include "orvanta/time/time.h"
#include "project/common.h"
#include "project/ui/widgets/lines.h"
#include "support/binding/binding_test.h"
#include "support/rules/feature_test.h"

namespace project {
namespace {

using binding::AddBound;
using binding::Given;

class VoyagePlayback : public logic::FeatureTest {
 protected:
  void SetUp() override {
    StartFeature("", "");
    line = SceneObject::Create("Line")->AddComponent<LineForDummy>();
    ship = SceneObject::Create("Ship");
    state = AddBound<binding::DPStorageForBool>("DPStorageForBool");
    state->Value();
  }
  // Start and duration are in milliseconds, the start on the clock of NowMillisecond. A call
  // replaces route and length, so the fields belong to the latest voyage.
  void Sail(int64_t start, int64_t duration, std::vector<Vec2> points) {
    route = List<Vector2>::New();
    for (const Vec2 point : points) route->AddItem(Vector2::New(point));
    length = Int64::New(duration);
    AddListening("DRSailing", {{"dataProvider", Given(Int64::New(start))},
                               {"durationDataProvider", Given(length)},
                               {"pointsDataProvider", Given(route)},
                               {"targetStateStorage", Ptr<Component>(state)},
                               {"targetLine", Ptr<Component>(line)},
                               {"targetSceneObject", ship}});
    Settle();
  }
  Vec3 At() const { return ship->GetTransform()->LocalPosition(); }

  Ref<List<Vector2>> route;
  Ref<Int64> length;
  Ptr<LineForDummy> line;
  Ptr<SceneObject> ship;
  Ptr<binding::DPStorageForBool> state;
};

TEST_F(VoyagePlayback, TheShipStartsWhereTheClockPutsItAndStaysAfterTheEnd) {
  const int64_t now = orvanta::Time::NowMillisecond();
  Sail(now - 6'000, 10'000, {{0, 0}, {10, 0}, {10, 10}});  // 12 of 20 units are behind it
  EXPECT_EQ(At().x, 10);
  EXPECT_NEAR(At().y, 2, 0.3) << "the frames of the set-up count too";
  ASSERT_GE(line->Points().size(), 2u);
  EXPECT_EQ(line->Points()[1], (Vec2{10, 0})) << "the corner passed is on the line";
  EXPECT_TRUE(binding::Shown<Boolean>(state));
  const float before = At().y;
  // The route is 20 units in 10 s, so 2 s add 4 units.
  StepSeconds(2);
  EXPECT_NEAR(At().y - before, 4, 0.1);
  EXPECT_EQ(line->Points().back(), (Vec2{At().x, At().y})) << "the line follows the ship";
  // About 8 s have passed, and 5 more go beyond the end at 10 s. The ship keeps its last place
  // under way, which may lie short of the corner, so y is only asked to be at most 10.
  StepSeconds(5);
  const Vec3 last = At();
  EXPECT_LE(last.y, 10);
  StepSeconds(1);
  EXPECT_EQ(At(), last) << "not snapped to the end";
  EXPECT_TRUE(binding::Shown<Boolean>(state)) << "the marker stays, and the state is not touched at the end";
  // Written from outside after the end: a renderer that still set the state at each frame would
  // turn it back to true.
  state->SetValue(false);
  StepSeconds(1);
  EXPECT_FALSE(binding::Shown<Boolean>(state)) << "nor afterwards";
}

// A voyage that ended while the map was closed, or before a restart: the ship lies at the end of the route, shown.
TEST_F(VoyagePlayback, AVoyageOverBeforeTheMapOpensShowsTheShipAtTheEnd) {
  const int64_t now = orvanta::Time::NowMillisecond();
  std::optional<Vec3> whenShown;
  // The place is noted at the moment the state changes, which tells whether the ship had been
  // moved by then.
  const Subscription heard =
      Cast<Boolean>(state->Value())->OnValueChangedRealTime.Subscribe([&](auto&&...) { whenShown = At(); });
  Sail(now - 60'000, 10'000, {{0, 0}, {10, 0}, {10, 10}});
  EXPECT_TRUE(ship->ActiveSelf());
  EXPECT_EQ(At(), (Vec3{10, 10, 0}));
  EXPECT_EQ(whenShown, (Vec3{10, 10, 0})) << "the state says shown once the ship is in place";
  EXPECT_TRUE(binding::Shown<Boolean>(state));
  StepSeconds(1);
  EXPECT_EQ(At(), (Vec3{10, 10, 0}));
}

TEST_F(VoyagePlayback, ANewDurationKeepsTheWalkGoingAndANewRouteStartsItAgain) {
  const int64_t now = orvanta::Time::NowMillisecond();
  Sail(now - 6'000, 10'000, {{0, 0}, {10, 0}, {10, 10}});
  ASSERT_GE(line->Points().size(), 2u);
  // By the new duration 6 of 20 s make 6 of 20 units, short of the corner at 10. That the corner
  // is still on the line shows that the walk was not begun again.
  OnWorker([&] { length->SetValue(20'000); });
  Settle();
  ASSERT_GE(line->Points().size(), 2u);
  EXPECT_EQ(line->Points()[1], (Vec2{10, 0})) << "the corner passed stays on the line";

  // The duration is still the 20 s set above.
  OnWorker([&] { route->SetValue(std::vector<Vec2>{{0, 0}, {0, 10}, {0, 20}}); });
  Settle();
  EXPECT_EQ(At().x, 0) << "the ship is on the new route";
  EXPECT_NEAR(At().y, 6, 0.5) << "6 of 20 s behind it, along 20 units";
  EXPECT_EQ(line->Points().front(), (Vec2{0, 0}));
  for (const Vec2 point : line->Points()) EXPECT_EQ(point.x, 0) << "the line is drawn afresh";
}

// One unit a second along 3 units east, then 10 north.
TEST_F(VoyagePlayback, AFrameThatPassesACornerGoesOnAlongTheNextLegAndAPointAddedOrTakenRestartsTheWalk) {
  const int64_t start = orvanta::Time::NowMillisecond() - 1'000;
  // Seconds since the start, read afresh at each call because the steps move the clock. At one
  // unit a second it is also the distance covered.
  const auto underWay = [&] { return static_cast<double>(orvanta::Time::NowMillisecond() - start) / 1000; };
  Sail(start, 13'000, {{0, 0}, {3, 0}, {3, 10}});
  ASSERT_LT(At().x, 3);
  // The ship is about 1 unit along; a frame of 3 s brings it to about 4, which is 3 east and the
  // rest north.
  StepFrames(1, 3.0);  // one frame past the corner
  EXPECT_EQ(At().x, 3);
  EXPECT_NEAR(At().y, underWay() - 3, 0.1) << "what is left beyond the corner";

  OnWorker([&] { route->AddItem(Vector2::New(Vec2{3, 20})); });
  Settle();
  EXPECT_EQ(At().x, 3);
  // The new point makes the route 3 + 20 = 23 units in 13 s. At 4 s that would be about 7.1 units,
  // 3 of them east and 4.1 north.
  EXPECT_NEAR(At().y, 23 * underWay() / 13 - 3, 0.1) << "23 units in the same time";
  EXPECT_EQ(line->Points().front(), (Vec2{0, 0})) << "drawn afresh";
  // Index 3 is the point just added, so the route is 13 units long again.
  OnWorker([&] { route->DelItem(3); });
  Settle();
  EXPECT_EQ(At().x, 3);
  EXPECT_NEAR(At().y, underWay() - 3, 0.1) << "back on the shorter route";
}

TEST_F(VoyagePlayback, AShortRouteOrNoTimeHidesTheShip) {
  const int64_t now = orvanta::Time::NowMillisecond();
  // A route of one point, a start of 0 and a duration of 0 each hide the ship. The start of 0 is
  // not taken for a voyage long over, which would show the ship at its end.
  for (const auto& [start, duration, points] :
       {std::tuple{now, int64_t{1000}, std::vector<Vec2>{{1, 1}}},
        std::tuple{int64_t{0}, int64_t{1000}, std::vector<Vec2>{{0, 0}, {1, 1}}},
        std::tuple{now, int64_t{0}, std::vector<Vec2>{{0, 0}, {1, 1}}}}) {
    // Both are switched on first, so the false values below can only come from this voyage.
    state->SetValue(true);
    ship->SetActive(true);
    Sail(start, duration, points);
    EXPECT_FALSE(ship->ActiveSelf()) << points.size() << " " << start << " " << duration;
    EXPECT_FALSE(binding::Shown<Boolean>(state));
  }
}

}  // namespace
}  // namespace project
