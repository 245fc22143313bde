/*
 * Checks how a character's favor grows with food and changes with gifts, and how satiety limits
 * feeding. Favor and satiety are kept in maps by character and carry over between steps, so each
 * expected value builds on the ones before it.
 */
#include "rules/common.h"
#include "support/rules/feature_test.h"

namespace rules::logic {
namespace {

class Favor : public FeatureTest {
 protected:
  void SetUp() override {
    StartFeature("NPC_FAVOR_VALUE_MAP NPC_SATIETY_MAP NPC_FEED_TIME_MAP", R"(
table NPCFavorTable
  Otter = 1  prefer_food=[7, 8, 9] prefer_rate=[1.25, 2, 0] satiety_max=100 favor_stage=[10, 30] favor_value=[50, 20]
table FoodInfoTable  favor=10 favor_cooldown_improve=80
  Bread = 2  type=[6]
  Fish = 3  type=[7]
  Stew = 4  type=[8, 7]
  Chili = 5  type=[8, 9]
table FavorGiftInfoTable  Npc=Otter
  Wood  add_favor_value=1.5
  Stone  add_favor_value=-4
table CounterTable
  Value = 8001  type=FAVOR_VALUE_REACHED link=[Otter]
  Stage30 = 8002  type=FAVOR_STAGE_REACHED link=[Otter, "30"]
)");
  }

  double Liked() { return Get<Dictionary<int64_t, Double>>(Prop::NPC_FAVOR_VALUE_MAP).GetOr(1); }
};

TEST_F(Favor, GrowsWithFoodByTheBestPreferenceUpToTheCap) {
  const struct {
    const char* food;
    double favor;
    // Bread adds the plain 10. Chili adds nothing, as the rate of 0 for type 9 outweighs the 2 for
    // type 8. Stew takes the better of 2 and 1.25 and adds 20, Fish adds 12.5, and the last 20 are
    // cut at 50. The value counter drops the fraction, and at exactly 30 that stage does not count
    // yet.
    int64_t value, stage;
  } meals[] = {
      {"Bread", 10, 10, 0}, {"Chili", 10, 10, 0}, {"Stew", 30, 30, 0}, {"Fish", 42.5, 42, 1}, {"Stew", 50, 50, 1}};
  for (const auto& meal : meals) {
    SCOPED_TRACE(meal.food);
    ASSERT_TRUE(Try("F_FAVOR_CALCULATE_BY_FOOD SPRITE_ID=given.1 FOOD_TID=given.2", {1, Id(meal.food)}));
    EXPECT_EQ(Liked(), meal.favor);
    EXPECT_EQ(Counted("Value"), meal.value);
    EXPECT_EQ(Counted("Stage30"), meal.stage);
  }
}

TEST_F(Favor, GoesUpAndDownWithGifts) {
  constexpr std::string_view kGive = "F_FAVOR_CALCULATE_BY_GIFT GIFT_UID_COUNT_MAP=given.1";
  LogIn({{"Wood", 5}, {"Stone", 5}});
  // 2 * 1.5 - 4 = -1. The unknown uid 404 is passed over.
  ASSERT_TRUE(Try(kGive, {CountMap{{1, 2}, {404, 1}, {2, 1}}}));
  EXPECT_EQ(Liked(), -1);
  ExpectRefused(kGive, {{"nothing", {CountMap()}}, {"a negative count", {CountMap{{2, -1}}}}});
}

TEST_F(Favor, AFullCharacterEatsAgainWhenHalfIsDigested) {
  constexpr std::string_view kFeed = "F_FAVOR_SATIETY_CALCULATE SPRITE_ID=given.1 FOOD_TID=given.2 TIME=given.3";
  ASSERT_TRUE(Try(kFeed, {1, 2, 1000}));
  EXPECT_EQ(Stored(Prop::NPC_SATIETY_MAP), "{1: 80}");
  // The second meal fills the character to 100. At 1 a second, half is digested 50,000 ms later,
  // so 51,999 is still too early.
  ASSERT_TRUE(Try(kFeed, {1, 2, 2000}));
  ExpectRefused(kFeed, {{"full", {1, 2, 51'999}, ErrorCode::F_FAVOR_SATIETY_CALCULATE_FEED_FORBID},
                        {"nobody", {0, 2, 99'000}, ErrorCode::F_FAVOR_SATIETY_CALCULATE_FEED_SPRITE_INVALID},
                        {"no food", {1, 0, 99'000}, ErrorCode::F_FAVOR_SATIETY_CALCULATE_FEED_FOOD_INVALID}});
  EXPECT_TRUE(Try(kFeed, {1, 2, 52'000}));
  ASSERT_TRUE(Try(kFeed, {1, 2, 999'000}));
  EXPECT_EQ(Stored(Prop::NPC_SATIETY_MAP), "{1: 80}");
}

}  // namespace
}  // namespace rules::logic
