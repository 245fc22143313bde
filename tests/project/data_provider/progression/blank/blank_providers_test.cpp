/*
 * Smoke-tests a long list of progression providers in their barest state: no inputs set and tables
 * that exist but hold no rows. The tables are installed once, then one loop adds each provider by
 * name, reads it, lets it run for two steps, collects the errors and destroys it before the next
 * is added. A provider passes if it neither throws nor reports an unexpected error, and if any
 * value it gives matches its declared type.
 */
#include "support/project/game_logic_test.h"
#include "support/tarnwick/binding_test.h"

namespace project {
namespace {

/// The progression providers of the farm, the seed machine, the animals, fishing, the insects, the chapters and the
/// management scale.
constexpr std::string_view kProviders[] = {"DPCanResourceProduceSpecifiedSeed",
                                           "DPCultivateAnimalBySceneUid",
                                           "DPCultivateAnimalBySprite",
                                           "DPCultivatePrimaryAnimalBuffListForGear",
                                           "DPCultivatePrimaryAnimalIncubateSpeed",
                                           "DPCultivatePrimaryAnimalIncubateValue",
                                           "DPCultivatePrimaryAnimalMaxAccelerateTime",
                                           "DPCultivatePrimaryAnimalOutputSpeed",
                                           "DPCultivatePrimaryAnimalOutputValue",
                                           "DPCultivatePrimaryAnimalSatietyLevel",
                                           "DPCultivatePrimaryAnimalSatietySpeed",
                                           "DPCultivatePrimaryAnimalSatietyValue",
                                           "DPCultivatePrimaryFlushState",
                                           "DPCultivatePrimaryStringForState",
                                           "DPCultivateSpeedConfig",
                                           "DPFeedInputTime",
                                           "DPFeedList",
                                           "DPFishBonusList",
                                           "DPFishBookLevel",
                                           "DPFishDiscoverStateByIsland",
                                           "DPFishIslandFishList",
                                           "DPFishIslandList",
                                           "DPInsectBoxHabitabilityString",
                                           "DPInsectBoxUiCamOffsetRatio",
                                           "DPInsectEnergyFullRecoveryTime",
                                           "DPInsectMaxEnergy",
                                           "DPInsectResidualPowerRecoveryTime",
                                           "DPInsectResourceSortRarityFilter",
                                           "DPInsectResourceSortType",
                                           "DPInsectSortType",
                                           "DPInsectTalentValueList",
                                           "DPInsectVirtualCurrentEnergy",
                                           "DPInsectWorkEfficiencyString",
                                           "DPIsTargetTracking",
                                           "DPNextUnoveredFishLevelTask",
                                           "DPPlantingAccelerateTime",
                                           "DPPlantingEvent",
                                           "DPPlantingFlushState",
                                           "DPPlantingGigantismState",
                                           "DPPlantingGrowthValue",
                                           "DPPlantingPreviewColor",
                                           "DPPlantingRemainTime",
                                           "DPPlantingSeedListForStone",
                                           "DPPlantingWaterValue",
                                           "DPPlantingWindEnergy",
                                           "DPSeedGigantismProbability",
                                           "DPSeedGigantismYieldIncrease",
                                           "DPSeedMachineDurancePercent",
                                           "DPSeedMachinePacketList",
                                           "DPSeedMachinePacketSeedCount",
                                           "DPSeedMachinePacketSeedDesc",
                                           "DPSeedMachinePacketSeedList",
                                           "DPSeedMachinePacketSeedProbability",
                                           "DPSeedMachinePacketSeedUpgradeInput",
                                           "DPTrackingListByType",
                                           "DpInsectCaseMachineNextAvailableSlotIndex",
                                           "DpInsectRecycleCoinCount",
                                           "DpInsectRecycleMachineHasIncome",
                                           "DpInsectRecycleMachineNextSettleTimestamp",
                                           "DPChapterOverTaskList",
                                           "DPChapterRunningTask",
                                           "DPCompletedChapterList",
                                           "DPIsChapterCompleted",
                                           "DPRunningChapterList",
                                           "DPTaskChapterAllTaskList",
                                           "DPTaskChapterTaskList",
                                           "DPTaskMainLineChapter",
                                           "DPManagementScaleLevelByTask",
                                           "DPManagementScaleLevelUnlockFormula",
                                           "DPManagementScaleLevelUnlockConversionFormula",
                                           "DPManagementScaleLevelUnlockShip",
                                           "DPManagementScaleLevelNextFormulaCountAdd",
                                           "DPManagementScaleLevelNextFormulaLevelLimit",
                                           "DPManagementScaleLevelNextShipCountAdd",
                                           "DPManagementScaleLevelNextOrderCountAdd",
                                           "DPManagementScaleRankTableTidByTask",
                                           "DPManagementScaleIcon"};

/// The tables that they read, with no rows.
constexpr std::string_view kTables[] = {"SeedInfoTable",
                                        "SeedWaterInfoTable",
                                        "SeedFertilityInfoTable",
                                        "SeedMachiningInfoTable",
                                        "SeedPacketTable",
                                        "ManureInfoTable",
                                        "TwBuffTable",
                                        "TaskTable",
                                        "CultivatePrimaryAnimalInfoTable",
                                        "CultivatePrimaryAnimalTimeFactorTable",
                                        "CultivateGearInfoTable",
                                        "FeedInfoTable",
                                        "TwResourceComposeDynamicTable",
                                        "TwResourceDecomposeTable",
                                        "FishBookLevelTable",
                                        "IslandFishPoolTable",
                                        "FishPoolTable",
                                        "FishTable",
                                        "InsectBoxInfoTable",
                                        "InsectBoxFixedValueTable",
                                        "ResourceTypeTable",
                                        "InsectRecycleInfoTable",
                                        "InsectLevelTable",
                                        "InsectTalentTable",
                                        "TargetTrackingTable",
                                        "ChapterInfoTable",
                                        "ManagementScaleUnlockTable",
                                        "ManagementScaleRankTable",
                                        "ExpressOrderUpgradeTable",
                                        "DailyActivityForSodaSellTable"};

using BlankProviders = GameLogicTest;

// What a provider returns is not compared with a fixed result; no value at all is a valid answer
// here. To cover another provider, add its name to the first list and the tables that it reads to
// the second, since the loop itself knows nothing of either beyond the one exception below.
TEST_F(BlankProviders, EveryProviderStartsWithNothingConfiguredAndEmptyTables) {
  // Gathers the definitions into one text, a line for each table: "FishTable" becomes "table
  // FishTable" and a line break. No columns or rows follow, so a lookup by tid finds no row in
  // them.
  std::string content;
  for (const std::string_view table : kTables) content += Format("table {0}\n", table);
  // Installed once and ahead of the loop, so the tables are there when the first provider is added
  // and stay the same for all of them.
  Install(content);
  Step(3);
  // The names are plain strings, so the compiler cannot notice one that no longer matches a
  // provider; that comes out when the test runs. Each check carries the name in its message, as
  // the loop would otherwise not tell which provider failed.
  for (const std::string_view name : kProviders) {
    // Declared outside the macro because the statement inside it runs in a block of its own, and
    // the provider is needed after it.
    Ptr<DataProvider> provider;
    // An assertion that ends the whole test, unlike the expectations below: without a provider the
    // next lines would use a null pointer. Names that come later in the list are then not tried.
    // Only the name is passed, so the provider's inputs stay unset.
    ASSERT_NO_THROW(provider = AddBound(name)) << name;
    Ptr<Object> value;
    // Read before the test takes any step of its own, so a provider must cope with being asked
    // before it has had an update. A throw here is recorded and the loop goes on, with the value
    // left null.
    EXPECT_NO_THROW(value = provider->Value()) << name;
    // IsA also accepts a type derived from the declared one. A null value has no type to look at
    // and is let through.
    if (value) EXPECT_TRUE(value->GetTypeInfo().IsA(provider->Type())) << name;
    // Lets the provider update after the read, so that errors from its updates are reported under
    // its own name too.
    Step(2);
    // Covers adding, reading and both steps. Taking the errors must also empty the store: the
    // provider after DPFishBookLevel is expected to have none, and would fail if that one's error
    // were still there.
    const std::vector<std::string> errors = TakeErrors();
    // The book asks for the counter of its points, and the counters say that there is none.
    if (name == "DPFishBookLevel") {
      // Exactly one, so the test fails both when the counter's message no longer comes and when a
      // second error joins it.
      EXPECT_EQ(errors.size(), 1u) << name;
    } else {
      // Matched against the list itself, not its size, so a failure prints the messages.
      EXPECT_THAT(errors, testing::IsEmpty()) << name;
    }
    // Takes away the object that carries the provider at once, so that it does not go on updating
    // and add its errors to those of the next name.
    DestroyNow(provider->Owner());
  }
  // One more step after the last provider is gone; nothing is checked after it, but an exception
  // here would still fail the test.
  Step();
}

}  // namespace
}  // namespace project
