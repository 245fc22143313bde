/*
 * Puts a list of world providers through a whole life with no field set and demands silence
 * throughout. Each name is looked up in the type registry, bound, read, stepped, switched off and
 * on, read again and destroyed, and the error log must be empty before the next name starts. The
 * list is plain text, so a provider joins the test by its name alone.
 */
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "support/tarnwick/binding_test.h"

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

class UnconfiguredWorldProviders : public BindingTest {
 protected:
  // No login follows, so the providers meet running managers with no player behind them.
  void SetUp() override { Start<TransactionManager, ResourceManager, TaskCounterManager, BindingDriver>(); }
};

// Made in a scene with nothing set, read, stepped, switched off and on and destroyed: none crashes or logs.
TEST_F(UnconfiguredWorldProviders, LiveAndDieWithNothingSet) {
  for (const std::string_view name : kProviders) {
    // All names share one test body; the trace puts the provider's name into the message of a
    // failure.
    SCOPED_TRACE(name);
    const std::string fullName = Format("Project.Tarnwick.DataProvider.{0}", name);
    // An assertion, not an expectation: a misspelt or unregistered name ends the test here, since
    // there would be no provider to go on with.
    ASSERT_TRUE(TypeRegistry::Find(fullName));
    const Ptr<DataProvider> provider = AddBound(fullName);
    EXPECT_NO_THROW(provider->Value());
    Step(3);
    // Disabling and enabling are tried as well as creation, and the value is read straight after
    // enabling, before a step could refresh it.
    provider->SetEnabled(false);
    Step();
    provider->SetEnabled(true);
    EXPECT_NO_THROW(provider->Value());
    Step();
    // The steps after the destruction give a late callback into the dead provider the chance to
    // show itself.
    DestroyNow(provider->Owner());
    Step(2);
    // Errors are taken once per name, so a message cannot be blamed on the provider that comes
    // next.
    EXPECT_THAT(TakeErrors(), testing::IsEmpty());
  }
}

}  // namespace
}  // namespace project
