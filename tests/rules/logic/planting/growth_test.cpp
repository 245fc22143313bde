/*
 * Tests how a crop grows out of the time that has passed and what its plot holds: stages, water,
 * fertility, pauses, skipped time and the roll for gigantism. A test sows a seed, sets the plot's
 * properties, moves the clock, and either lets the crop grow with GrowFor or runs chosen units
 * with RunSteps; then it reads growth, state, water and buffs back. Each calculation goes on from
 * the time of the last one, so calls build on one another and cannot be reordered. A smaller
 * fixture runs some of the same units with no counter manager started.
 */
#include "orvanta/localization/localization_manager.h"
#include "plot_fixture.h"
#include "rules/common.h"
#include "rules/initialize/game_services.h"
#include "rules/logic/planting/crop.h"

namespace rules::logic {
namespace {

// The two states are named so that the unit can refuse a crop that is in either of them.
constexpr std::string_view kSkippableTime =
    "F_PLANTING_ACCELERATE_TIME PAUSE_STATE_TID=PlantStateCode.SUSPENDED DEATH_STATE_TID=PlantStateCode.DEAD";

TEST_F(PlotTest, ACropGrowsThroughItsStagesUntilItIsRipe) {
  Install(R"(
    table CounterTable  type=PLANTATION_GROWTH_STEP
      Sprouting = 1  link=["2"]
      Fruiting = 2  link=["3"]
  )");
  LogIn();
  ASSERT_TRUE(Sow("Weed"));
  ASSERT_TRUE(GrowFor(kHour));
  EXPECT_EQ(Growth(), 100);
  EXPECT_EQ(Counted("Sprouting", Subject()->Uid()), 1);

  // Swift doubles the speed for the first half of this hour: 100 + 2 * 50 + 50 = 250.
  PutBuff("Swift", kHour, kHour / 2);
  ASSERT_TRUE(GrowFor(kHour));
  EXPECT_EQ(Growth(), 250);
  EXPECT_EQ(State(), PlantStateCode::GROWING);

  // Only 150 is missing, an hour and a half of growing; the rest of the nine hours adds nothing.
  ASSERT_TRUE(GrowFor(9 * kHour));
  EXPECT_EQ(Growth(), 400);
  EXPECT_EQ(State(), PlantStateCode::RIPENING);
  // A step counter holds only for the stage the crop is in, so Sprouting falls back to 0 when the
  // stage linked to Fruiting is reached.
  EXPECT_EQ(Counted("Sprouting", Subject()->Uid()), 0);
  EXPECT_EQ(Counted("Fruiting", Subject()->Uid()), 1);
}

TEST_F(PlotTest, TheGrowthStepTellsTheFlowOnceTheCropIsRipe) {
  ASSERT_TRUE(Sow("Weed"));
  constexpr std::string_view kGrow = R"(
    now = NOW_TIME
    F_PLANTING_GROW_TIME  TIME=now PAUSE_STATE_TID=0
    F_PLANTING_GROWTH_VALUE_CALCULATE  NOW_TIME=now RIPE_STATE_TID=PlantStateCode.RIPENING
  )";
  // The flow may have written no such output at all, so its presence is checked before it is read.
  const auto saysRipe = [&] {
    return reached->memory.contains(MemoryKey(ComputeUnitCode::F_PLANTING_GROWTH_VALUE_CALCULATE, 1)) &&
           Output<bool>(ComputeUnitCode::F_PLANTING_GROWTH_VALUE_CALCULATE);
  };
  Clock::AdvanceMilliseconds(kHour);
  // This run belongs to the first row below, which is why that row has a time of 0 and skips
  // RunAgain.
  ASSERT_TRUE(RunSteps(kGrow));
  const std::tuple<int64_t, double, bool> steps[] = {{0, 100, false}, {2 * kHour, 300, false}, {kHour, 400, true}};
  for (const auto& [time, growth, ripe] : steps) {
    Clock::AdvanceMilliseconds(time);
    ASSERT_TRUE(time == 0 || RunAgain());
    EXPECT_EQ(Growth(), growth);
    EXPECT_EQ(saysRipe(), ripe) << growth;
  }
}

TEST_F(PlotTest, TheStageIsThatOfTheHighestThresholdReached) {
  // The thresholds are out of order and one is repeated. The maximum is the greatest, 300, not the
  // last. At 150 the later of the two equal thresholds wins, at 250 the 200 of stage 5 is the
  // highest reached, and below 10 there is no stage, which gives -1.
  Install("table SeedInfoTable\n  Odd = 19  lifecycle=[1, 2, 3, 4, 5] lifecycle_value=[10, 100, 100, 300, 200]");
  const SeedInfoTable& seed = *SeedInfoTable::Get(Id("Odd"));
  EXPECT_EQ(MaxGrowth(seed), 300);
  for (const auto& [growth, stage] : {std::pair{9.0, -1}, {99.9, 1}, {150, 3}, {250, 5}, {300, 4}}) {
    EXPECT_EQ(StageOf(seed, growth).tid, stage) << growth;
  }
}

TEST_F(PlotTest, ACropStopsWhereItsWaterFallsToItsNeedAndGainsNothingWhilePaused) {
  ASSERT_TRUE(Sow("Rice"));
  // No water has been given yet, and rice needs 20, so the crop pauses.
  ASSERT_TRUE(GrowFor(kHour));
  EXPECT_EQ(State(), PlantStateCode::SUSPENDED);

  Set(Plot::PLANTING_WATER, 40.0);
  ASSERT_TRUE(GrowFor(kHour));
  EXPECT_EQ(State(), PlantStateCode::GROWING);
  // The hour just passed was spent paused and only sets the crop going again. The tolerance covers
  // the millisecond from which it resumes.
  EXPECT_NEAR(Growth(), 0, 0.001);

  // At 10 an hour, 40 falls to the need of 20 in two hours. That gives the 200; the other three
  // hours count for nothing.
  ASSERT_TRUE(GrowFor(5 * kHour));
  EXPECT_NEAR(Growth(), 200, 0.001);
  EXPECT_NEAR(Water(), 20, 0.001);
}

TEST_F(PlotTest, ACropThatLosesNoWaterGrowsOnlyWhileItHasWhatItNeeds) {
  ASSERT_TRUE(Sow("Lily"));
  // Lily needs 20: exactly that much is enough, and 19 is not.
  Set(Plot::PLANTING_WATER, 20.0);
  ASSERT_TRUE(GrowFor(kHour));
  EXPECT_EQ(Growth(), 100);
  Set(Plot::PLANTING_WATER, 19.0);
  ASSERT_TRUE(GrowFor(kHour));
  EXPECT_EQ(Growth(), 100);

  // Asked for outside the growth loop, the window that the lack of water paused gives nothing either.
  Set(Plot::PLANTING_WATER, 20.0);
  ASSERT_TRUE(CalculateAfter(kHour) && GrowFor(kHour));
  // Kept as measured and not taken as 200, since the millisecond of resuming makes it inexact and
  // the comparison below is an exact one.
  const double grown = Growth();
  EXPECT_NEAR(grown, 200, 0.001);
  Set(Plot::PLANTING_WATER, 19.0);
  ASSERT_TRUE(CalculateAfter(kHour));
  EXPECT_EQ(Growth(), grown);
  EXPECT_EQ(State(), PlantStateCode::SUSPENDED);
}

TEST_F(PlotTest, ARipeCropStaysRipeWhenItsWaterFallsBelowItsNeed) {
  ASSERT_TRUE(Sow("Rice"));
  Set(Plot::PLANTING_WATER, 100.0);
  // Four hours drink 40 of the 100, which stays clear of the need until the crop is ripe.
  ASSERT_TRUE(GrowFor(4 * kHour));
  ASSERT_EQ(State(), PlantStateCode::RIPENING);

  Set(Plot::PLANTING_WATER, 10.0);
  ASSERT_TRUE(GrowFor(kHour));
  EXPECT_EQ(State(), PlantStateCode::RIPENING) << "a ripe crop waits to be harvested, it does not pause";
  EXPECT_EQ(Growth(), 400);
}

TEST_F(PlotTest, ACropTakesItsLastDrinkOnRipeningEvenWhenItIsAllThePlotHas) {
  Install(R"(
    table ResourceTable  db_type=2 level=1 type=[ResourceTypeCode.MATERIAL]
      Gourd = 24
    table SeedInfoTable  entity=[Subject] grow_speed=100 lifecycle=[1, 2, 3] lifecycle_value=[0, 100, 400]
      Gourd
    table SeedWaterInfoTable
      Gourd  water_consume=1 water_cost_per_hour=0
  )");
  ASSERT_TRUE(Sow("Gourd"));
  // With no hourly cost, the single unit of water_consume is all that can empty the plot. Having
  // exactly that much must count as enough.
  Set(Plot::PLANTING_WATER, 1.0);
  ASSERT_TRUE(GrowFor(4 * kHour));
  ASSERT_EQ(State(), PlantStateCode::RIPENING);
  EXPECT_EQ(Water(), 0);
}

TEST_F(PlotTest, AcceleratedTimeIsLimitedByRipenessAndWaterAndIsUsedUpByGrowing) {
  ASSERT_TRUE(Sow("Rice"));
  Clock::AdvanceMilliseconds(kHour);
  // An hour has passed that is not calculated yet. With 100 water ripeness is the limit, four
  // hours less that one. With 30 it is the water, (30 - 20) / 10 = 1 hour, and 10 is already below
  // the need.
  for (const auto& [water, time] : {std::pair{100.0, 3 * kHour}, {30, kHour}, {10, 0}}) {
    Set(Plot::PLANTING_WATER, water);
    ASSERT_TRUE(RunSteps(kSkippableTime));
    EXPECT_EQ(Output<int64_t>(ComputeUnitCode::F_PLANTING_ACCELERATE_TIME), time) << water;
  }

  Set(Plot::PLANTING_WATER, 100.0);
  Set(Plot::PLANTING_ACCELERATE_TIME, 2 * kHour);
  // No time passes here: the growth is that of the waiting hour and the two skipped ones, 3 * 100,
  // for 3 * 10 water.
  ASSERT_TRUE(GrowFor(0));
  EXPECT_EQ(Growth(), 300);
  EXPECT_EQ(Water(), 70);
  EXPECT_EQ(Get<Int64>(Plot::PLANTING_ACCELERATE_TIME), 0);
  // The last calculation is dated now and not two hours ahead, so skipped time does not reach into
  // the future.
  EXPECT_EQ(Get<Int64>(Plot::PLANTING_LAST_CALCULATE_TIME), kStartTime + kHour);

  for (const Tid state : {PlantStateCode::SUSPENDED, PlantStateCode::DEAD}) {
    Set(Plot::PLANTING_STATE, state);
    EXPECT_FALSE(RunSteps(kSkippableTime));
  }
}

TEST_F(PlotTest, WaterHoldsBackAcceleratedTimeOnlyOfASeedThatBothNeedsAndLosesIt) {
  // Melon loses water without needing any, and Lily needs 20 but loses none. Both may skip all
  // four hours to ripeness, though the plot holds only 10.
  for (const auto& [seed, water] : {std::pair<Named, double>{"Melon", 10}, {"Lily", 10}}) {
    SetSubject(AddEntity("Subject"));
    ASSERT_TRUE(Sow(seed));
    Set(Plot::PLANTING_WATER, water);
    ASSERT_TRUE(RunSteps(kSkippableTime));
    EXPECT_EQ(Output<int64_t>(ComputeUnitCode::F_PLANTING_ACCELERATE_TIME), 4 * kHour) << Id(seed);
  }
}

/// A paused crop's window runs to now while its pause lasts, and to just past the pause's end once it is over.
TEST_F(PlotTest, APauseBuffBoundsTheWindowOnlyOnceItHasEnded) {
  ASSERT_TRUE(Sow("Weed"));
  ASSERT_TRUE(GrowFor(kHour));
  Set(Plot::PLANTING_STATE, PlantStateCode::SUSPENDED);
  // The pause runs from hour one to hour three. The first look is at hour two, inside it; the
  // second is at hour four, when the window covers the pause's two hours and one millisecond more.
  PutBuff("Frozen", kHour, 2 * kHour);
  constexpr std::string_view kWindow = R"(
    now = NOW_TIME
    F_PLANTING_GROW_TIME  TIME=now PAUSE_STATE_TID=PlantStateCode.SUSPENDED)";
  Clock::AdvanceMilliseconds(kHour);
  ASSERT_TRUE(RunSteps(kWindow));
  EXPECT_EQ(reached->record->StartTime()->Value(), kStartTime + kHour);
  EXPECT_EQ(reached->record->Duration()->Value(), kHour);

  Clock::AdvanceMilliseconds(2 * kHour);
  ASSERT_TRUE(RunAgain());
  EXPECT_EQ(reached->record->Duration()->Value(), 2 * kHour + 1);

  // One that ends just now is not over yet, and one that was never given a time bounds nothing.
  const Ref<Entity> plot = Subject();
  // The first pair ends at hour four, which is exactly now; the second has neither start nor life.
  // Both leave the window its full three hours.
  for (const auto& [start, life] : {std::pair{kStartTime + 3 * kHour, kHour}, {int64_t{0}, int64_t{0}}}) {
    OnWorker([&] {
      plot->BuffList()->Clear();
      plot->BuffList()->AddItem(Buff::New(Id("Frozen"), start, life));
    });
    ASSERT_TRUE(RunAgain()) << start;
    EXPECT_EQ(reached->record->Duration()->Value(), 3 * kHour) << start;
  }

  // Without one the crop resumes, its clock started again a millisecond ago.
  OnWorker([&] { plot->BuffList()->Clear(); });
  // The growth state is what the step writes when the crop resumes, so it has to be named here.
  ASSERT_TRUE(RunSteps(std::string(kWindow) + " GROWTH_STATE_TID=PlantStateCode.GROWING"));
  EXPECT_EQ(State(), PlantStateCode::GROWING);
  EXPECT_EQ(reached->record->StartTime()->Value(), kStartTime + 4 * kHour - 1);
  EXPECT_EQ(reached->record->Duration()->Value(), 1);
}

TEST_F(PlotTest, WateringEmptiesTheCanAndStopsAtThePlotsCapacity) {
  Install("table CounterTable  type=PLANTATION_ADD_WATER_TOTAL_TIMES\n  Pours = 1");
  LogIn({{"Hay", 1}});
  const Ref<Resource> can = Inventory().GetResource(1);
  // The water is an extra property of the item, so hay can serve as the can.
  OnWorker([&] { can->SetExtra(ResourcePropertyCode::WATERINGCAN_SODA, int64_t{3}); });
  constexpr std::string_view kPour =
      "F_PLANTING_ADD_WATER MAX_WATER=100 WATER_TOOL=given.1 WATER_AMOUNT=given.2 NO_DEDUCT_TOOL_WATER=given.3";
  // A negative amount must be refused, or pouring would draw water out of the plot.
  Give({can, -5, false});
  EXPECT_FALSE(RunSteps(kPour));
  // The can holds 3, so of the 5 asked for only 3 go in. The can is then empty, and the next try
  // fails for want of water.
  Give({can, 5, false});
  ASSERT_TRUE(RunAgain());
  EXPECT_EQ(Water(), 3);
  EXPECT_FALSE(RunAgain());
  EXPECT_EQ(ErrorId(), ErrorCode::F_PLANTING_ADD_WATER_TOOL_WATER_NOT_ENOUGH);

  // With the deduction waived the empty can does not matter, and 500 is cut to the capacity of
  // 100.
  Give({can, 500, true});
  ASSERT_TRUE(RunAgain());
  EXPECT_EQ(Water(), 100);
  EXPECT_EQ(Counted("Pours"), 2) << "only the pours that went in";

  Give({can, 0, true});
  EXPECT_TRUE(RunAgain()) << "pouring nothing is no error";
  EXPECT_EQ(Water(), 100);
}

/// Only the inventory: no counters are kept.
class UncountedPlotTest : public GameLogicTest {
 protected:
  // Only the localization and resource managers are started, so TaskCounterManager has no
  // instance. The plot's properties are declared here because this fixture does not build on
  // PlotTest.
  void SetUp() override {
    InstallGameServices(Authority::ThisProcess);
    Install(BaseContent());
    StartLogic({&TypeOf<LocalizationManager>(), &TypeOf<ResourceManager>()});
    Install(R"(
      properties OnPlot = 1
        PLANTING_SEED_TID
        PLANTING_TIME
        PLANTING_STATE
        PLANTING_LAST_CALCULATE_TIME
        PLANTING_GROWTH_VALUE
        PLANTING_WATER
        PLANTING_ACCELERATE_TIME
        PLANTING_FERTILITY
        PLANTING_FERTILITY_TID
        PLANTING_DEFAULT_FERTILITY_TID
        PLANTING_GIGANTISM
        PLANTING_EVENT_TID
        PLANTING_EVENT_GROWTH_VALUE
        PLANTING_TOTAL_HARVEST_TIMES
    )");
  }
};

TEST_F(UncountedPlotTest, WateringNeedsNoCounters) {
  // With a counter manager running, the test would prove nothing.
  ASSERT_FALSE(TaskCounterManager::Instance());
  // This can was never given water; the last value waives the deduction, so all 5 still go in.
  Give({Resource::New(1, 1, 1), int64_t{5}, true});
  ASSERT_TRUE(
      RunSteps("F_PLANTING_ADD_WATER MAX_WATER=100 WATER_TOOL=given.1 WATER_AMOUNT=given.2 "
               "NO_DEDUCT_TOOL_WATER=given.3"));
  EXPECT_EQ(Get<Double>(DynamicPropertyCode::PLANTING_WATER), 5);
}

TEST_F(UncountedPlotTest, SowingManuringAndGrowingNeedNoCounters) {
  ASSERT_FALSE(TaskCounterManager::Instance());
  Install(R"(
    table ResourceTable  db_type=2 level=0 type=[ResourceTypeCode.MATERIAL]
      Weed = 11
    table SeedInfoTable  entity=[Subject] grow_speed=100 lifecycle=[1, 2] lifecycle_value=[0, 100]
      Weed
    table SeedWaterInfoTable
      Weed
    table ManureInfoTable
      Dung = 32  fertility=5 buff=[Lucky]
    table TwBuffTable  style=BuffStyleCode.PER_HUNDRED life=3600
      Lucky = 43
  )");
  Set(tarnwick::DynamicPropertyCode::LEVEL, int64_t{1});
  // In the order a crop goes through them, each on what the one before left.
  for (const auto& [unit, steps] : std::initializer_list<std::pair<const char*, const char*>>{
           {"sowing",
            "F_PLANTING_CHECK  SEED_TID=given.1 MAX_PLANT_COUNT=0\n"
            "HANDLE_VALUE_INT64_SETTING_FOR_MEMORY  VALUE=given.1 on=PLANTING_SEED_TID"},
           {"manuring", "F_PLANTING_ADD_FERTILIZER  FERTILIZER_TID=given.2"},
           {"growing", "now = NOW_TIME\nF_PLANTING_GROWTH_VALUE_CALCULATE  NOW_TIME=now RIPE_STATE_TID=9"}}) {
    SCOPED_TRACE(unit);
    Give({int64_t{11}, int64_t{32}});
    EXPECT_TRUE(RunSteps(steps));
  }
  // The clock never moves in this test, so the sowing is dated at the start time.
  EXPECT_EQ(Get<Int64>(DynamicPropertyCode::PLANTING_TIME), kStartTime);
  EXPECT_EQ(Get<Int64>(DynamicPropertyCode::PLANTING_FERTILITY_TID), 32);
  // The buff from manure has no end, although its table row gives a life of 3600.
  EXPECT_EQ(Dump(Subject()->BuffList()), "[" + Dump(Buff::New(43, kStartTime, kEndlessLife)) + "]");
}

TEST_F(PlotTest, TheWaterBuffFollowsTheBandsAndAStepEndsAtABandsEdge) {
  ASSERT_TRUE(Sow("Melon"));
  Set(Plot::PLANTING_WATER, 50.0);
  ASSERT_TRUE(GrowFor(kHour));
  // The buff lives as long as the water held before the step would last: 50 at 10 an hour is five
  // hours.
  EXPECT_EQ(PlotBuffs(), "[" + Shown("Wet", kHour, 5 * kHour) + "]");

  Set(Plot::PLANTING_WATER, 60.0);
  ASSERT_TRUE(GrowFor(kHour / 2));
  // Topping up extends the same buff. It keeps its start at hour one and now ends at 1.5 + 60 / 10
  // = 7.5, which makes a life of 6.5 hours.
  EXPECT_EQ(PlotBuffs(), "[" + Shown("Wet", kHour, 6 * kHour + kHour / 2) + "]");

  Set(Plot::PLANTING_WATER, 50.0);
  ASSERT_TRUE(GrowFor(3 * kHour));
  // The step ends where the water reaches the band's edge at 30, after two of the three hours: 20
  // is drunk, and growth goes from 150 to 350.
  EXPECT_EQ(Water(), 30);
  EXPECT_EQ(Growth(), 350);
  EXPECT_EQ(PlotBuffs(), "[" + Shown("Damp", 4 * kHour + kHour / 2, 5 * kHour) + "]");

  // A dry plot keeps the buffs it has until they run out.
  Set(Plot::PLANTING_WATER, 0.0);
  ASSERT_TRUE(GrowFor(kHour));
  EXPECT_EQ(PlotBuffs(), "[" + Shown("Damp", 4 * kHour + kHour / 2, 5 * kHour) + "]");
}

TEST_F(PlotTest, TheWaterBuffChangesOnlyWhileTheStepLeavesWhatTheCropTakes) {
  ASSERT_TRUE(Sow("Pumpkin"));
  Set(Plot::PLANTING_WATER, 50.0);
  ASSERT_TRUE(GrowFor(kHour));
  EXPECT_EQ(PlotBuffs(), "[" + Shown("Wet", kHour, 5 * kHour) + "]");

  Set(Plot::PLANTING_WATER, 10.5);
  ASSERT_TRUE(GrowFor(kHour));  // ends at half of what it takes
  EXPECT_EQ(PlotBuffs(), "[" + Shown("Wet", kHour, 5 * kHour) + "]");

  Set(Plot::PLANTING_WATER, 11.0);
  ASSERT_TRUE(GrowFor(kHour));  // ends at exactly what it takes
  // The life again comes from the water before the step, 11 / 10 of an hour.
  EXPECT_EQ(PlotBuffs(), "[" + Shown("Damp", 3 * kHour, 11 * kHour / 10) + "]");
}

TEST_F(PlotTest, TheWaterStepTellsTheFlowWhetherTheWindowRunsTheCropDry) {
  ASSERT_TRUE(Sow("Rice"));
  constexpr std::string_view kGrow = R"(
    now = NOW_TIME
    F_PLANTING_GROW_TIME  TIME=now PAUSE_STATE_TID=PlantStateCode.SUSPENDED
      GROWTH_STATE_TID=PlantStateCode.GROWING RIPE_STATE_TID=PlantStateCode.RIPENING
    F_PLANTING_GROWTH_WATER_BUFF_CALCULATE  NOW_TIME=now MAX_WATER=100
    F_PLANTING_GROWTH_VALUE_CALCULATE  NOW_TIME=now RIPE_STATE_TID=PlantStateCode.RIPENING
  )";
  // Rice drinks 10 an hour and needs 20: an hour leaves 30 just what it needs, and 29 below it.
  for (const auto& [water, dry] : {std::pair{100.0, false}, {30.0, false}, {29.0, true}}) {
    // The water is set anew for each hour, so the rounds do not depend on what the one before
    // left.
    Set(Plot::PLANTING_WATER, water);
    Clock::AdvanceMilliseconds(kHour);
    ASSERT_TRUE(RunSteps(kGrow)) << water;
    EXPECT_EQ(Output<bool>(ComputeUnitCode::F_PLANTING_GROWTH_WATER_BUFF_CALCULATE), dry) << water;
  }
}

TEST_F(PlotTest, ThePlotDriesDownToTheNeedAndANeedOfOneCountsAsNone) {
  struct Case {
    int64_t need;
    double water;
    int64_t ms;
  };
  // At 5 water an hour.
  for (const auto& [need, water, ms] :
       {Case{1, 10, 2 * kHour}, {0, 10, 2 * kHour}, {2, 10, 8 * kHour / 5}, {20, 10, 0}, {20, 30, 2 * kHour}}) {
    SeedWaterInfoTable thirst;
    thirst.water_need = need;
    thirst.water_cost_per_hour = 5;
    // A need of 2 leaves 8 of the 10 to lose, 8 / 5 = 1.6 hours. Needs of 0 and 1 both let all 10
    // go, in two hours. Water already below the need gives 0 and not a negative time.
    EXPECT_EQ(MsUntilDry(thirst, water), ms) << need << " " << water;
  }
}

TEST_F(PlotTest, ANeedOfOneFertilityWaitsForManure) {
  Install(R"(
    table ResourceTable  db_type=2 level=1 type=[ResourceTypeCode.MATERIAL]
      Fern = 25
    table SeedInfoTable  entity=[Subject] grow_speed=100 lifecycle=[1, 2, 3] lifecycle_value=[0, 100, 400]
      Fern
    table SeedWaterInfoTable
      Fern  water_cost_per_hour=0
    table SeedFertilityInfoTable
      Fern  fertility_need=1
  )");
  ASSERT_TRUE(Sow("Fern"));
  // Here a need of one is a real need, unlike with water: without manure the crop pauses.
  ASSERT_TRUE(GrowFor(kHour));
  EXPECT_EQ(State(), PlantStateCode::SUSPENDED);
  EXPECT_EQ(Growth(), 0);

  Set(Plot::PLANTING_FERTILITY_TID, Id("Ash"));
  // The first hour only ends the pause, and the second is the one that grows.
  ASSERT_TRUE(GrowFor(kHour) && GrowFor(kHour));
  EXPECT_EQ(State(), PlantStateCode::GROWING);
  EXPECT_GT(Growth(), 0);
}

TEST_F(PlotTest, FertilityJustAtTheNeedKeepsTheWindowOpen) {
  ASSERT_TRUE(Sow("Rose"));
  // Rose needs 5, and only a value below that counts as depleted.
  for (const auto& [fertility, depleted] : {std::pair{5.0, false}, {4.9, true}}) {
    Set(Plot::PLANTING_FERTILITY, fertility);
    ASSERT_TRUE(RunSteps("F_PLANTING_GROWTH_FERTILITY_BUFF_CALCULATE"));
    EXPECT_EQ(Output<bool>(ComputeUnitCode::F_PLANTING_GROWTH_FERTILITY_BUFF_CALCULATE), depleted) << fertility;
  }
  // A seed that needs none is never short of it, whatever the plot holds.
  Install("table SeedFertilityInfoTable\n  Weed  fertility_need=0");
  SetSubject(AddEntity("Subject"));
  ASSERT_TRUE(Sow("Weed"));
  Set(Plot::PLANTING_FERTILITY, -1.0);
  ASSERT_TRUE(RunSteps("F_PLANTING_GROWTH_FERTILITY_BUFF_CALCULATE"));
  EXPECT_FALSE(Output<bool>(ComputeUnitCode::F_PLANTING_GROWTH_FERTILITY_BUFF_CALCULATE));
}

TEST_F(PlotTest, TooLittleFertilityClosesTheWindow) {
  ASSERT_TRUE(Sow("Rose"));
  constexpr std::string_view kFeedAndGrow = R"(
    F_PLANTING_EVER_ADD_FERTILIZER  FERTILIZER_TID=given.1 LEVEL_UP_FERTILITY=8
    now = NOW_TIME
    F_PLANTING_GROW_TIME  TIME=now PAUSE_STATE_TID=0
    F_PLANTING_GROWTH_FERTILITY_BUFF_CALCULATE
    F_PLANTING_GROWTH_VALUE_CALCULATE  NOW_TIME=now RIPE_STATE_TID=1
  )";
  Clock::AdvanceMilliseconds(kHour);
  Give({Id("Ash")});
  ASSERT_TRUE(RunSteps(kFeedAndGrow));
  EXPECT_TRUE(Output<bool>(ComputeUnitCode::F_PLANTING_GROWTH_FERTILITY_BUFF_CALCULATE));
  EXPECT_FALSE(Output<bool>(ComputeUnitCode::F_PLANTING_EVER_ADD_FERTILIZER));
  EXPECT_EQ(Growth(), 0);

  // Only the state differs from the first run, so it is what lets the manure in. The clock has not
  // moved either: the 100 comes from the same hour, which the closed window had left uncounted.
  Set(Plot::PLANTING_STATE, PlantStateCode::GROWING);
  ASSERT_TRUE(RunAgain());
  EXPECT_TRUE(Output<bool>(ComputeUnitCode::F_PLANTING_EVER_ADD_FERTILIZER));
  EXPECT_EQ(Growth(), 100);
}

TEST_F(PlotTest, ManureGivesOneRollForGigantismWhoseFailureCostsTheOutputBuffs) {
  for (const bool giant : {true, false}) {
    SetSubject(AddEntity("Subject"));
    ASSERT_TRUE(Sow("Rose"));
    ASSERT_TRUE(Manure("Dung"));
    // Each roll has a generator of its own, seeded with the local time: the clock is moved to a tick whose draw falls
    // on the side wanted of the chance of 0.3, and whatever the shared generator would give is of no account.
    Clock::AdvanceMilliseconds(4 * kHour);
    // The bounds lie 0.01 to either side of the chance, so nothing hangs on how a draw right at
    // 0.3 is judged.
    while (giant ? Random::SeededByLocalTicks().Fraction() > 0.29 : Random::SeededByLocalTicks().Fraction() < 0.31)
      Clock::AdvanceMilliseconds(1);
    Random::Script({giant ? 0.99 : 0.0, giant ? 0.99 : 0.0});
    // No further time may pass here, or the roll would be seeded from another tick than the one
    // just found.
    ASSERT_TRUE(GrowFor(0));
    EXPECT_EQ(Get<Boolean>(Plot::PLANTING_GIGANTISM), giant);
    EXPECT_EQ(static_cast<bool>(Subject()->FindBuff(Id("Bountiful"))), giant);
    EXPECT_TRUE(Subject()->FindBuff(Id("Lucky")));
    // The manure is spent whichever way the roll goes, and only the default keeps its id.
    EXPECT_EQ(Get<Int64>(Plot::PLANTING_FERTILITY_TID), 0);
    EXPECT_EQ(Get<Int64>(Plot::PLANTING_DEFAULT_FERTILITY_TID), Id("Dung"));
  }
}

}  // namespace
}  // namespace rules::logic
