#include "orvanta/time/time.h"
#include "rules/base/absence.h"
#include "rules/common.h"
#include "support/rules/feature_test.h"

namespace rules::logic {
namespace {

/// A bag of 20 with 5 in it, aboard at an island where that gains 10 an hour.
class BagSoda : public FeatureTest {
 protected:
  static constexpr int64_t kMinute = 60'000;

  void SetUp() override {
    StartFeature(R"(G_SODA_FOR_BAG G_SODA_CAPACITY_ID_FOR_BAG BAG_SODA_PERCENT_VELOCITY F_GLOBAL_PLAYER_STOP_SODA_ADD
                      F_GLOBAL_PLAYER_SODA_CONSUME G_DUNGEON G_INDOOR_SCENE_TID G_ISLAND G_GLOBAL_PLAYER_IN_BOARD)",
                 R"(
table BagSodaCapacityTable
  1  capacity=20
table SceneTable
  Shore = 51  soda_add_speed=10 soda_reduce_speed=-6
  Cave = 52  soda_add_speed=-60
  Hut = 53
table IslandTable
  1  scene=Shore
table DungeonTable
  2  scene=Cave
)");
    for (const Tid property : {Prop::G_SODA_CAPACITY_ID_FOR_BAG, Prop::G_ISLAND}) Set(property, 1);
    Set(Prop::G_SODA_FOR_BAG, 5);
    Set(Prop::G_GLOBAL_PLAYER_IN_BOARD, true);
    ASSERT_TRUE(Try("F_GLOBAL_SODA_HANDLE_FOR_AUTO_FOR_BAG"));
  }

  /// The soda, and the wait for the next unit; -1 once the step has ended.
  Numbers After(int64_t milliseconds) {
    Clock::AdvanceMilliseconds(milliseconds);
    EXPECT_TRUE(RunAgain());
    return {Get<Int64>(Prop::G_SODA_FOR_BAG), Suspended() ? Suspended()->Duration()->Value() : -1};
  }
};

TEST_F(BagSoda, FillsUnitByUnitAndCarriesTheRest) {
  EXPECT_EQ(After(3 * kMinute), (Numbers{5, 3 * kMinute}));
  EXPECT_EQ(After(270'000), (Numbers{6, 270'000}));
  EXPECT_EQ(After(600 * kMinute), (Numbers{20, -1}));
}

TEST_F(BagSoda, StopsAsTheLastUnitFillsIt) {
  Set(Prop::G_SODA_FOR_BAG, 19);
  EXPECT_EQ(After(6 * kMinute), (Numbers{20, -1}));
}

// 7.5 minutes at 10 an hour settle 1.25: the quarter is carried only while the unit added is below the soda held.
TEST_F(BagSoda, CarriesTheRestOnlyWhileTheUnitsAddedAreFewerThanTheSodaHeld) {
  Set(Prop::G_SODA_FOR_BAG, 1);
  EXPECT_EQ(After(450'000), (Numbers{2, 6 * kMinute}));
  EXPECT_EQ(After(450'000), (Numbers{3, 270'000}));
}

TEST_F(BagSoda, ForgetsTheRestWhenItTurnsAndDrainsNoFurtherThanEmpty) {
  After(3 * kMinute);
  Set(Prop::G_GLOBAL_PLAYER_IN_BOARD, false);
  EXPECT_EQ(After(kMinute), (Numbers{5, 10 * kMinute}));
  EXPECT_EQ(After(65 * kMinute), (Numbers{0, 5 * kMinute}));
}

// Half a unit is carried when the adding stops; once it goes on again, the first unit takes its whole time.
TEST_F(BagSoda, ForgetsTheRestWhenTheAddingStops) {
  EXPECT_EQ(After(3 * kMinute), (Numbers{5, 3 * kMinute}));
  Set(Prop::F_GLOBAL_PLAYER_STOP_SODA_ADD, true);
  EXPECT_EQ(After(0), (Numbers{5, -1}));
  Set(Prop::F_GLOBAL_PLAYER_STOP_SODA_ADD, false);
  EXPECT_EQ(After(0), (Numbers{5, 6 * kMinute}));
}

TEST_F(BagSoda, StandsStillWhileThePlayerIsAway) {
  const int64_t now = Time::NowMillisecond();
  Absence::s_Last = {.logoutTime = now + 30 * kMinute, .loginTime = now + 120 * kMinute};
  EXPECT_EQ(After(150 * kMinute)[0], 15);
  EXPECT_EQ(After(6 * kMinute)[0], 16);
}

TEST_F(BagSoda, GoesByTheInnermostSceneAndTheBagsOwnSpeed) {
  Set(Prop::G_INDOOR_SCENE_TID, Id("Hut"));
  EXPECT_EQ(After(60 * kMinute), (Numbers{5, -1}));
  Set(Prop::G_DUNGEON, 2);
  EXPECT_EQ(After(0), (Numbers{5, kMinute}));
  Set(Prop::BAG_SODA_PERCENT_VELOCITY, 0.25);  // 180 an hour
  EXPECT_EQ(After(kMinute), (Numbers{7, kMinute / 2}));
  Set(Prop::F_GLOBAL_PLAYER_STOP_SODA_ADD, true);
  EXPECT_EQ(After(kMinute), (Numbers{7, -1}));
}

}  // namespace
}  // namespace rules::logic
