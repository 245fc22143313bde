/*
 * Checks a voyage from the request to sail until the arrival, as well as the speed of the main
 * ship and the leaving of the first sea. Sailing suspends the run for the length of the trip, and
 * running again after that time completes it and moves the player to the island. Each voyage
 * starts where the last one ended, so the order within a test matters.
 */
#include "orvanta/time/time.h"
#include "rules/common.h"
#include "support/rules/feature_test.h"

namespace rules::logic {
namespace {

constexpr std::string_view kSail = "F_BASE_DRIVE ISLAND=given.1 DISTANCE=given.2 VELOCITY=given.3 POSITION=given.4";

class Sailing : public FeatureTest {
 protected:
  void SetUp() override {
    StartFeature(R"(G_ISLAND G_ISLAND_POSITION G_DRIVE_START_TIME G_DRIVE_END_TIME F_BASE_RANDOM_ISLAND_MAP
                      F_BASE_TARGET_ISLAND F_BASE_TARGET_ISLAND_POSITION F_SHIP_TID)",
                 R"(
table IslandTable
  Home = 1  position=[0, 0]
  Near = 2  position=[3, 4]
  Drifting = 3  type=IslandTypeCode.RANDOM condition=Gate
  Passage = 4  type=IslandTypeCode.TRANSFER position=[1, 0] target_island=Near
  Guarded = 5  position=[9, 9] condition=Gate
  Remote = 6  position=[9, 9] island_area=North
  Sinking = 7  position=[9, 9] shutdown=Gate
table IslandAreaTable
  North = 50  unlock_task=Gate
table ShipMainInfoTable
  Sloop = 60  drive_speed=250
table TaskTable
  Left = 31  type=TaskTypeCode.MAIN
table TaskInfoTable  sub_task=[]
  Left
)");
    Set(Prop::G_ISLAND, 1);
    const auto sightings = Dictionary<Tid, List<Vector2Int>>::New();
    // The random island has no position in its table, so it can be reached only at the places
    // listed here.
    sightings->SetItem(3, List<Vector2Int>::New(std::vector<Vec2i>{{0, 2}, {0, 6}}));
    Set(Prop::F_BASE_RANDOM_ISLAND_MAP, sightings);
  }

  std::vector<Any> To(Named island, double route = 1, double speed = 2, Vec2i position = {}) {
    return {Id(island), route, speed, position};
  }
  /// Gives how long it took.
  int64_t Voyage(std::vector<Any> course) {
    EXPECT_TRUE(Try(kSail, course));
    const int64_t duration = Suspended()->Duration()->Value();
    const std::string from = Stored(Prop::G_ISLAND);
    // One millisecond before the end the player must still be at the old island. The next look
    // comes 4999 ms late, yet the result is the planned time, because the end is not taken from
    // the moment of looking.
    Clock::AdvanceMilliseconds(duration - 1);
    EXPECT_TRUE(RunAgain() && Suspended() && Stored(Prop::G_ISLAND) == from);
    Clock::AdvanceMilliseconds(5000);
    EXPECT_TRUE(RunAgain() && !Suspended());
    return Get<Int64>(Prop::G_DRIVE_END_TIME) - Get<Int64>(Prop::G_DRIVE_START_TIME);
  }
};

TEST_F(Sailing, TakesTheLongerOfTheRouteAndTheStraightLine) {
  // Near lies 5 away at (3, 4), more than the route of 4, and 5 / 2 is 2500 ms. The way back uses
  // the longer route, 7.5 / 2. Passage is 1 away at speed 3, rounded up to 334 ms, and passes the
  // ship on to Near.
  EXPECT_EQ(Voyage(To("Near", 4)), 2500);
  EXPECT_EQ(Get<Int64>(Prop::G_ISLAND), Id("Near"));
  EXPECT_EQ(Voyage(To("Home", 7.5)), 3750);
  EXPECT_EQ(Voyage(To("Passage", 1, 3)), 334);
  EXPECT_EQ(Get<Int64>(Prop::G_ISLAND), Id("Near"));
  EXPECT_EQ(Voyage(To("Home", -1)), 2500) << "a route shorter than nothing gives way to the straight line";
}

TEST_F(Sailing, FindsARandomIslandWhereverItIsListed) {
  // From (0, 0) to (0, 2) is 2 at speed 2, and on to (0, 6) is 4. Being there already depends on
  // the position, so the same island can be sailed to again elsewhere.
  EXPECT_EQ(Voyage(To("Drifting", 1, 2, {0, 2})), 1000);
  ExpectRefused(kSail, {{"there already", To("Drifting", 1, 2, {0, 2}), ErrorCode::F_BASE_DRIVE_IN_ISLAND}});
  EXPECT_EQ(Voyage(To("Drifting", 1, 2, {0, 6})), 2000);
  EXPECT_EQ(Get<Vector2Int>(Prop::G_ISLAND_POSITION), (Vec2i{0, 6}));
}

TEST_F(Sailing, EndsWhenItIsSkippedAndNotInTheFuture) {
  ASSERT_TRUE(Try(kSail, To("Near", 100)));
  Clock::AdvanceMilliseconds(10'000);
  // A route of 100 at speed 2 takes 50,000 ms, of which 10,000 have passed and 40,000 are skipped.
  // The recorded end is the present time and not the planned one, which is still ahead.
  OnWorker([&] { Suspended()->SkipDuration()->SetValue(40'000); });
  ASSERT_TRUE(RunAgain() && !Suspended());
  EXPECT_EQ(Get<Int64>(Prop::G_DRIVE_END_TIME), Time::NowMillisecond());
}

TEST_F(Sailing, RefusesClosedIslandsAndBadCourses) {
  constexpr int64_t kClosed = ErrorCode::F_BASE_DRIVE_ISLAND_UNLOCKED;
  // NaN fails ordered comparisons, so it has to be caught apart from zero and negative numbers. A
  // route of 0 is refused, although the test above lets -1 pass.
  ExpectRefused(kSail, {{"no island", To(0)},
                        {"unknown", To(404), ErrorCode::F_BASE_DRIVE_ISLAND_NOT_EXIST},
                        {"its task", To("Guarded"), kClosed},
                        {"its area's task", To("Remote"), kClosed},
                        {"not sighted there", To("Drifting", 1, 2, {5, 5}), kClosed},
                        {"there already", To("Home"), ErrorCode::F_BASE_DRIVE_IN_ISLAND},
                        {"no route", To("Near", 0), ErrorCode::F_BASE_DRIVE_CLIENT_PARAM_NOT_DOUBLE},
                        {"a route of nothing", To("Near", NAN), ErrorCode::F_BASE_DRIVE_CLIENT_PARAM_NOT_DOUBLE},
                        {"an endless route", To("Near", INFINITY), ErrorCode::F_BASE_DRIVE_CLIENT_PARAM_NOT_DOUBLE},
                        {"no speed", To("Near", 1, 0)},
                        {"a speed back", To("Near", 1, -2)},
                        {"a speed of nothing", To("Near", 1, NAN)}});
  EXPECT_TRUE(Try(kSail, To("Sinking"))) << "open until the task that shuts it is done";
  Finish("Gate");
  ExpectRefused(kSail, {{"shut down", To("Sinking"), kClosed}});
  EXPECT_TRUE(Try(kSail, To("Guarded")) && Try(kSail, To("Remote")));
}

TEST_F(Sailing, GoesAtTheSpeedOfTheMainShip) {
  // Tid 61 has no row among the main ships and gives no speed. Tid 60 has 250, which comes out as
  // 2.5.
  Set(Prop::F_SHIP_TID, 61);
  EXPECT_FALSE(Try("F_BASE_GET_DRIVE_SPEED SHIP_ENTITY_TID=Subject"));
  AddEntity("Subject", {{Prop::F_SHIP_TID, 60}});
  ASSERT_TRUE(RunAgain());
  EXPECT_EQ(Output<double>(ComputeUnitCode::F_BASE_GET_DRIVE_SPEED), 2.5);
}

TEST_F(Sailing, LeavesTheFirstSeaOnceAfterTheHorn) {
  EXPECT_FALSE(Try("F_BASE_LEAVE_FIRST_SEA_AREA_CHECK USE_HORN=Gate HAVE_LEAVED=Left"));
  Finish("Gate");
  EXPECT_TRUE(RunAgain());
  Finish("Left");
  EXPECT_FALSE(RunAgain());
}

}  // namespace
}  // namespace rules::logic
