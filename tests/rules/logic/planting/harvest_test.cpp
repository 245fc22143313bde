/*
 * Runs the harvest units on the fixture's plot and checks what reaches the warehouse, the property
 * linked to Sap and the analytics. Harvest stores the seed on the plot and then runs a buff
 * extraction and the resource drop as one run; the tests of regrowth and insect costs call
 * RunSteps themselves and share only the plot and its tables. Within a test, stored Hay, buffs,
 * the clock and the container's capacity carry over from one check to the next, so the order of
 * the checks matters.
 */
#include "rules/logic/planting/plot_fixture.h"
#include "rules/structure/records/creatures.h"
#include "rules/table/automation.schema.h"
#include "rules/table/container.schema.h"
#include "support/rules/absence_replay.h"

namespace rules::logic {
namespace {

/// Grass and Flower each yield 6 Hay, and 2 Sap, which is a property of the plot.
class HarvestTest : public PlotTest {
 public:
  bool Harvest(Named seed, Tid container, bool force) {
    // The drop takes no seed as an argument: it finds the crop through this property, so it has to
    // be set before the run.
    Set(Plot::PLANTING_SEED_TID, Id(seed));
    Give({container, force});
    // The extraction comes before the drop so that the output buffs are at hand when the yield is
    // worked out.
    return RunSteps(R"(
      BUFF_EXTRACT_BY_TYPE  ID=BuffTypeCode.RESOURCE_OUTPUT LEVEL=1
      F_PLANTING_RESOURCE_DROP  RES_CONTAINER_TID=given.1 FORCE_STORE=given.2
    )");
  }
  int64_t StoredHay() { return Inventory().GetResourceCountByTid(Id("Hay"), kStore); }
  static constexpr Tid kStore = ResourceContainerCode::WAREHOUSE;

 protected:
  void SetUp() override {
    PlotTest::SetUp();
    // Both Bales of a package are opened: 2 * 3 = 6 Hay and 2 * 1 = 2 Sap, the latter counted in
    // SapHeld. Only sprite 61 is typed as grass, so Grass can be harvested without force and
    // Flower cannot. The rows join those of PlotTest, whose SetUp must run first because Hay is
    // defined there.
    Install(R"(
      table SeedInfoTable  harvest_times=4
        Grass = 17  plant_sprite=61
        Flower = 18  plant_sprite=62
      table SpriteTypeTable
        SpriteTypeCode.GRASS
      table SpriteTable
        61  type=SpriteTypeCode.GRASS
        62
      table FightSpriteTable  package=[Bale, Bale]
        61
        62
      table ResourceTable
        Sap = 22  db_type=2 type=[ResourceTypeCode.LINKED_DYNAMIC_PROPERTY]
      table ResourcePackageTable
        Bale = 71  resource=[Hay, Sap] count=[3, 1]
      properties Linked = 2
        SapHeld = 900032
      table ResourceDynamicPropertyTable
        Sap  dynamic_property=SapHeld
    )");
  }
};

TEST_F(HarvestTest, GrassAndForcedHarvestsAreStoredUnderTheOutputBuffs) {
  ASSERT_TRUE(Harvest("Grass", kStore, false));
  EXPECT_EQ(StoredHay(), 6);
  // The yield goes straight into the container; nothing is left staged on the run's record.
  EXPECT_EQ(reached->record->ResourceTidCountMap()->Count(), 0);

  PutBuff("Bountiful", 0, kHour);
  Set(Plot::PLANTING_GIGANTISM, true);
  ASSERT_TRUE(Harvest("Flower", kStore, true));
  // Bountiful adds 100 per hundred, so this harvest brings 12 Hay: 6 + 12 = 18. Sap is not raised
  // by it: 2 + 2 = 4.
  EXPECT_EQ(StoredHay(), 18);
  EXPECT_EQ(Get<Int64>("SapHeld"), 4);
  EXPECT_EQ(Reports(), (std::vector<std::string>{R"(agr {"agr_type":2,"crop_id":17,"isgiant":0})",
                                                 R"(agr {"agr_type":2,"crop_id":18,"isgiant":1})"}));
}

TEST_F(HarvestTest, OtherHarvestsAreOnlyCheckedAndReported) {
  EXPECT_FALSE(Harvest("Flower", kStore, false));
  EXPECT_TRUE(reached) << "the check run passes";
  EXPECT_FALSE(Harvest("Grass", 77, false));
  // Weed's row names no plant_sprite, so there is no package to find, and force does not make up
  // for that.
  EXPECT_FALSE(Harvest("Weed", kStore, true));
  OnWorker([] { Inventory().SetContainerCapacity(kStore, 0, false); });
  EXPECT_FALSE(Harvest("Grass", kStore, false));
  // A harvest refused for want of room must not leave its Sap behind either, though Sap takes none
  // of that room.
  EXPECT_FALSE(Property("SapHeld"));
  EXPECT_TRUE(Reports().empty());

  // The warehouse still has no capacity here, but another container is named. Such a harvest
  // succeeds and is reported, yet gives no Hay.
  EXPECT_TRUE(Harvest("Grass", ResourceContainerCode::BACKPACK, false));
  EXPECT_EQ(Owned("Hay"), 0);
  EXPECT_EQ(Reports().size(), 1u);
  // A replayed run must succeed like the first one without reporting the harvest a second time.
  TellReplaying(true);
  EXPECT_TRUE(RunAgain());
  EXPECT_TRUE(Reports().empty());
}

TEST_F(HarvestTest, HarvestsGrowBackOneForEachGapAndCarryTheirMargin) {
  ASSERT_TRUE(RunSteps("F_PLANTING_EVER_CALCULATE_HARVEST_COUNT MAX_COUNT=5 TIME_GAP=60"));
  EXPECT_EQ(Suspended()->Duration()->Value(), 60'000);
  struct Step {
    int64_t time, harvests, nextWait;
  };
  // Each time is added to the clock, so the totals are 15, 150 and 315 seconds. At 60 seconds a
  // harvest that is 0.25, 2.5 and 5.25: the whole part is the count, and the fraction is kept as
  // the margin, which shortens the next wait to 45, 30 and 45 seconds.
  for (const auto& [time, harvests, nextWait] : {Step{15'000, 0, 45'000}, {135'000, 2, 30'000}, {165'000, 5, 45'000}}) {
    Clock::AdvanceMilliseconds(time);
    ASSERT_TRUE(RunAgain());
    EXPECT_EQ(Get<Int64>(Plot::PLATFORM_HARVEST_TIMES), harvests);
    EXPECT_EQ(Suspended()->Duration()->Value(), nextWait);
  }

  Set(Plot::PLATFORM_HARVEST_TIMES, 4);
  // The clock stands still; the skipped 120 seconds count as time passed. They are worth two
  // harvests, but 4 + 2 is capped at MAX_COUNT, and the margin is dropped with the surplus.
  OnWorker([&] { Suspended()->SkipDuration()->SetValue(120'000); });
  ASSERT_TRUE(RunAgain());
  EXPECT_FALSE(Suspended());
  EXPECT_EQ(Get<Int64>(Plot::PLATFORM_HARVEST_TIMES), 5);
  EXPECT_EQ(Get<Double>(Plot::HARVEST_COUNT_MARGIN), 0);

  Set(Plot::HARVEST_COUNT_MARGIN, 0.5);
  Set(Plot::STOP_CALCULATE_HARVEST_COUNT, true);
  Give({Id("Grass")});
  ASSERT_TRUE(RunSteps(R"(
    F_PLANTING_SET_SEED_HARVEST_TIMES  SEED_TID=given.1
    F_PLANTING_EVER_CALCULATE_HARVEST_COUNT  MAX_COUNT=5 TIME_GAP=60
  )"));
  // Grass's harvest_times puts the count at 4, one short of the maximum, so it is the stop flag
  // alone that keeps the unit from waiting.
  EXPECT_FALSE(Suspended());
  EXPECT_EQ(Get<Int64>(Plot::PLATFORM_HARVEST_TIMES), 4);
  EXPECT_EQ(Get<Double>(Plot::HARVEST_COUNT_MARGIN), 0);
}

TEST_F(HarvestTest, APlotWithAllItsHarvestsWaitsForNoMore) {
  Set(Plot::PLATFORM_HARVEST_TIMES, 5);
  ASSERT_TRUE(RunSteps("F_PLANTING_EVER_CALCULATE_HARVEST_COUNT MAX_COUNT=5 TIME_GAP=60"));
  EXPECT_FALSE(Suspended());
  EXPECT_EQ(Get<Int64>(Plot::PLATFORM_HARVEST_TIMES), 5);
}

TEST_F(HarvestTest, AnInsectsCostGoesByItsWorkAndTheSeedsLevel) {
  // Weed has level 1 from PlotTest and Thorn level 3 from the header here. The row keys differ
  // from the levels on purpose: Weed must get row 2, not the nines of row 1.
  Install(R"(
    table ResourceTable  db_type=2 level=3 type=[ResourceTypeCode.MATERIAL]
      Thorn = 15
    table WorkInfoForResourceLevelTable
      1  level=2 work_point_for_planting=9 energy_spent_for_planting=9 work_point_for_harvest=9 energy_spent_for_harvest=9
      2  level=1 work_point_for_planting=3 energy_spent_for_planting=4 work_point_for_harvest=5 energy_spent_for_harvest=6
      3  level=3 work_point_for_planting=0 energy_spent_for_planting=4 work_point_for_harvest=5
  )");
  constexpr Tid kCosts = ComputeUnitCode::F_PLANTING_GET_WORK_POINT_AND_ENERGY_SPENT_FOR_PLANTING;
  // The points and the energy, or nothing when the unit fails.
  const auto costs = [&](Tid workType, const char* seed) -> std::optional<std::pair<double, double>> {
    const Ref<DSInsectWorkData> work = DSInsectWorkData::New();
    work->Members().WorkTypeTid->SetValue(workType);
    const Ref<Resource> insect = Resource::New(1, 1, 1);
    insect->SetExtra(ResourcePropertyCode::INSECT_WORK_DATA, work);
    Give({insect, Id(seed)});
    if (!RunSteps("F_PLANTING_GET_WORK_POINT_AND_ENERGY_SPENT_FOR_PLANTING INSECT_RES=given.1 SEED_TID=given.2")) {
      return std::nullopt;
    }
    return std::pair(Output<double>(kCosts, 1), Output<double>(kCosts, 2));
  };
  EXPECT_EQ(costs(AutomationTaskTypeCode::INSECT_PLANT, "Weed"), std::pair(3.0, 4.0));
  EXPECT_EQ(costs(AutomationTaskTypeCode::INSECT_HARVEST, "Weed"), std::pair(5.0, 6.0));
  EXPECT_EQ(costs(AutomationTaskTypeCode::INSECT_WATER, "Weed"), std::nullopt) << "only sowing and harvesting cost so";
  // A cost of nothing is no cost: the row is as good as missing.
  EXPECT_EQ(costs(AutomationTaskTypeCode::INSECT_PLANT, "Thorn"), std::nullopt);
  EXPECT_EQ(costs(AutomationTaskTypeCode::INSECT_HARVEST, "Thorn"), std::nullopt);
}

}  // namespace
}  // namespace rules::logic
