/*
 * Drives sowing and manuring on the fixture's plot and reads back its stored properties, counters,
 * buffs and report texts. A test installs extra table rows where it needs them, then acts through
 * Sow, Manure and GrowFor. Refusals are checked by error id and, for sowing, by comparing dumps of
 * the plot taken before and after.
 */
#include "plot_fixture.h"
#include "rules/common.h"

namespace rules::logic {
namespace {

TEST_F(PlotTest, SowingStartsTheClockAndIsCountedAndReportedOnce) {
  // Hay is exchanged for Weed when sown, while Rice, whose row names 999, is planted as itself.
  Install(R"(
    table SeedExchangeTable
      Hay  seed=Weed
      Rice  seed=999
    table CounterTable
      WeedsSown = 1  type=CounterTypeCode.PLANTING_SEED link=["11"]
      Sowings = 2  type=PLANTATION_SOWING_TIMES_REACHED
      FirstSowing = 3  type=PLANTATION_SOWING_TIMES link=["1"]
      SecondSowing = 4  type=PLANTATION_SOWING_TIMES link=["2"]
      LevelUnder = 5  type=PLANTATION_SEED_LEVEL_UNDER
  )");
  LogIn();
  const Uid plot = Subject()->Uid();
  ASSERT_TRUE(Sow("Rice"));
  EXPECT_EQ(Get<Int64>(Plot::PLANTING_SEED_TID), Id("Rice"));
  EXPECT_EQ(Counted("FirstSowing", plot), 1);

  Clock::AdvanceMilliseconds(5);
  ASSERT_TRUE(Sow("Hay"));
  EXPECT_EQ(Get<Int64>(Plot::PLANTING_SEED_TID), Id("Weed"));
  EXPECT_EQ(Get<Int64>(Plot::PLANTING_TIME), kStartTime + 5);
  EXPECT_EQ(Counted("WeedsSown"), 1);
  // These counters match the exact number of sowings: the second one takes FirstSowing from 1 back
  // to 0 and sets SecondSowing to 1.
  EXPECT_EQ(Counted("FirstSowing", plot), 0);
  EXPECT_EQ(Counted("SecondSowing", plot), 1);
  EXPECT_EQ(Counted("LevelUnder", plot), -2);
  EXPECT_EQ(Reports(), (std::vector<std::string>{R"(agr {"agr_type":1,"crop_id":12,"isgiant":0})",
                                                 R"(agr {"agr_type":1,"crop_id":11,"isgiant":0})"}));
}

TEST_F(PlotTest, ANewCropIsNoGiantForTheLastOneHavingBeenOne) {
  Set(Plot::PLANTING_GIGANTISM, true);
  ASSERT_TRUE(Sow("Weed"));
  EXPECT_FALSE(Get<Boolean>(Plot::PLANTING_GIGANTISM));
}

TEST_F(PlotTest, ARefusedSowingChangesNothing) {
  Install(R"(
    table ResourceTable  db_type=2 level=2
      Kelp = 15
      Orchid = 16
    table SeedInfoTable
      Kelp  entity=[7]
      Orchid  entity=[Subject]
  )");
  struct Refusal {
    const char* seed;
    int64_t harvests, error;
  };
  // At 3 harvests Hay is refused without an error id; at 2 the same seed gets as far as the
  // missing seed info. Kelp belongs to entity 7, and Orchid fits the plot but asks for level 2.
  for (const auto& [seed, harvests, errorId] : {Refusal{"Hay", 3, 0},
                                                {"Hay", 2, ErrorCode::F_PLANTING_CHECK_SEED_INFO_NOT_FOUND},
                                                {"Kelp", 2, ErrorCode::F_PLANTING_CHECK_SEED_ENTITY_NOT_MATCH},
                                                {"Orchid", 2, ErrorCode::F_PLANTING_CHECK_ENTITY_LEVEL_NOT_ENOUGH}}) {
    Set(Plot::PLANTING_TOTAL_HARVEST_TIMES, harvests);
    const std::string before = Dump(Subject());
    EXPECT_FALSE(Sow(seed));
    EXPECT_EQ(ErrorId(), errorId) << seed;
    EXPECT_EQ(Dump(Subject()), before);
  }
  EXPECT_TRUE(Reports().empty());
}

TEST_F(PlotTest, ACropTakesOneManureThatIsStrongEnoughAndKeepsItsBuffsForGood) {
  ASSERT_TRUE(Sow("Rose"));
  ASSERT_TRUE(GrowFor(0));
  EXPECT_EQ(State(), PlantStateCode::SUSPENDED);
  EXPECT_FALSE(Manure("Hay"));
  EXPECT_FALSE(Manure("Ash"));
  EXPECT_EQ(ErrorId(), ErrorCode::F_PLANTING_ADD_FERTILIZER_FERTILITY_TOO_LOWER);

  PutBuff("Bountiful", -10, 500);
  ASSERT_TRUE(Manure("Dung"));
  // The buff already there keeps its start of -10 and loses only its end, and Lucky is added from
  // 0.
  EXPECT_EQ(PlotBuffs(), "[" + Shown("Bountiful", -10, kEndlessLife) + ", " + Shown("Lucky", 0, kEndlessLife) + "]");
  EXPECT_FALSE(Manure("Dung"));
  ASSERT_TRUE(GrowFor(0));
  EXPECT_EQ(State(), PlantStateCode::GROWING);
  EXPECT_EQ(Reports().back(), R"(fertilize {"fertilizer_id":32,"machine_id":990000000,"crop_id":13})");

  // With no crop on the plot, Ash is accepted although it was too weak for Rose and Dung has
  // already been given.
  Set(Plot::PLANTING_SEED_TID, 0);
  EXPECT_TRUE(Manure("Ash"));
}

TEST_F(PlotTest, ManureMakesItsBuffsEndlessAlsoWhereTheyStartLater) {
  ASSERT_TRUE(Sow("Weed"));
  PutBuff("Lucky", 600, 500);
  ASSERT_TRUE(Manure("Dung"));
  EXPECT_EQ(PlotBuffs(), "[" + Shown("Lucky", 600, kEndlessLife) + ", " + Shown("Bountiful", 0, kEndlessLife) + "]");
}

}  // namespace
}  // namespace rules::logic
