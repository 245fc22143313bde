/*
 * Sweeps a fixed list of data providers with none of their fields set and requires that the sweep
 * reports no errors for them. The fixture starts a few managers and the binding driver, and
 * SweepBareProviders then takes the short names with their common prefix and runs them through
 * their life. Its callback receives the errors as strings and holds the only expectation here. A
 * provider is covered only if its name is in the array, so a new one of this group has to be added
 * there.
 */
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "support/binding/bare_sweep.h"
#include "support/binding/binding_test.h"

namespace project {
namespace {

/// The providers of islands, stores, ships and orders, by the names that scenes use.
constexpr std::string_view kProviders[] = {"DPIslandAreaList",
                                           "DPIslandAreaNext",
                                           "DPIslandAreaUnlockIsland",
                                           "DPIslandAreaForArea",
                                           "DPUnlockedIslandAreaList",
                                           "DPVisitedSeaAreaList",
                                           "DPIslandBoxTidByUid",
                                           "DPIslandBoxResourceList",
                                           "DPIslandOpen",
                                           "DPIslandUnlocked",
                                           "DPIslandIsNew",
                                           "DPIslandFishMapTest",
                                           "DPIslandTidByCompass",
                                           "DPTimeBoundOrderChallengeOverCount",
                                           "DPTimeBoundOrderChallengeGradeText",
                                           "DPTimeBoundOrderChallengeRewardPackage",
                                           "DPShipCountMapForBuildable",
                                           "DPShipNoBuild",
                                           "DPShipWeight",
                                           "DPShipMainByLevel",
                                           "DPShipLoadingForOther",
                                           "DPEntityForDynamicProperty",
                                           "DPEntityForFreeShip",
                                           "DPEntityForInteractionShip",
                                           "DPEntityForInteractionShipBySpriteUid",
                                           "DPEntityForMainShip",
                                           "DPIslandStoreItemListSort",
                                           "DPIslandStoreCurrencyListForSpecifiedStore",
                                           "DPIslandStoreCurrencyList",
                                           "DPIslandStoreTid",
                                           "DPIslandStoreTidByUid",
                                           "DPIslandStoreIsOpen",
                                           "DPIslandStoreGroupCurrentItemTid",
                                           "DPIslandStoreStockCount",
                                           "DPIslandStorePurchaseState",
                                           "DPVisibleIslandPositionTidMap"};

// No tables are installed and nobody is logged in here, so a provider that looks up a row, an
// entity or a task has to cope with finding nothing.
class UnconfiguredWorldProviders : public BindingTest {
 protected:
  void SetUp() override { Start<TransactionManager, ResourceManager, TaskCounterManager, BindingDriver>(); }
};

// Made in a scene with nothing set, read, stepped, switched off and on and destroyed: none crashes or logs.
TEST_F(UnconfiguredWorldProviders, LiveAndDieWithNothingSet) {
  // The frames before and after the switch matter because a provider may survive being made and
  // still fail in an update or on its second start. The expectation is not fatal, so one provider
  // with errors does not keep the rest of the list from being swept.
  SweepBareProviders(
      *this, "Project.Tarnwick.DataProvider.", kProviders, {.framesOn = 3, .backOn = true, .framesAfter = 2},
      [](std::string_view, const std::vector<std::string>& errors) { EXPECT_THAT(errors, testing::IsEmpty()); });
}

}  // namespace
}  // namespace project
