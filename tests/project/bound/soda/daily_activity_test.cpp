/*
 * Checks how a sold amount picks a tier and a band within it, and how the providers over a day
 * history find their days. A component writes the score, package and icon of the band into
 * separate storages, which the tests read back after each change of the amount. The last test logs
 * in with tasks, because a tier can depend on one.
 */
#include "binding/provider/storage/storage.h"
#include "orvanta/localization/localization_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_logic_test.h"
#include "support/rules/tables.h"

namespace project {
namespace {

class DailyActivity : public BindingTest {
 protected:
  void SetUp() override { Start<TransactionManager, BindingDriver, LocalizationManager>(); }
};

TEST_F(DailyActivity, AnAmountFallsIntoABandOfTheHighestUnlockedTier) {
  // Condition 0 ties a tier to no task, so both tiers are open and the higher tid wins. The lists
  // of a row run in parallel: index 1 of tier 3 is the band from 100 to 300 with package 8, score
  // 72 and icon "high".
  InstallGameContent(R"(
table DailyActivityForSodaSellTable
  3  condition=0 money_min=[0, 100] money_max=[100, 300] package=[7, 8] score=[71, 72] icon=["low", "high"]
  1  condition=0 money_min=[0] money_max=[1000] package=[1] score=[11] icon=["one"])");
  const Ptr<DPStorageForInt64> score = AddBound<DPStorageForInt64>("DPStorageForInt64");
  const Ptr<DPStorageForInt64> package = AddBound<DPStorageForInt64>("DPStorageForInt64");
  const Ptr<DPStorageForString> icon = AddBound<DPStorageForString>("DPStorageForString");
  const Ref<Int64> amount = Int64::New(100);
  AddBound<Component>("Project.Tarnwick.DataProvider.DCDailyActivityLevelIndex",
                      {{"dataProvider", Given(amount)},
                       {"scoreTextStorage", Ptr<DataProvider>(score)},
                       {"packageStorage", Ptr<DataProvider>(package)},
                       {"iconStorage", Ptr<DataProvider>(icon)}});
  const Ptr<DataProvider> slider =
      AddBound("Project.Tarnwick.DataProvider.DPDailyActivitySliderValue", {{"dataProvider", Given(amount)}});
  Settle();
  EXPECT_EQ(Shown<Int64>(AddBound("Project.Tarnwick.DataProvider.DPDailyActivityCurrentTableTid")), 3);
  EXPECT_EQ(Shown<Int64>(score), 72);  // the maximum is exclusive
  EXPECT_EQ(Shown<Int64>(package), 8);
  EXPECT_EQ(Shown<String>(icon), "high");
  EXPECT_EQ(Shown<Double>(slider), 0);
  amount->SetValue(250);
  Step();
  // The slider is the position inside the band, not inside the tier: (250 - 100) / (300 - 100) =
  // 0.75.
  EXPECT_DOUBLE_EQ(Shown<Double>(slider), static_cast<double>(150.0f / 200.0f));
  amount->SetValue(300);
  Step();
  // With the exclusive maximum, 300 lies past the last band. The storages are then cleared instead
  // of keeping the last score and icon.
  EXPECT_EQ(Shown<Int64>(score), 0);
  EXPECT_EQ(Shown<String>(icon), "");
}

TEST_F(DailyActivity, TheBestRecentDayFollowsDaysAddedLater) {
  // Keys are day starts in seconds, one day being 86400.
  const Ref<Dictionary<int64_t, Int64>> history = Dictionary<int64_t, Int64>::New();
  history->SetItem(86400, Int64::New(5));
  history->SetItem(2 * 86400, Int64::New(9));
  const Ptr<DataProvider> best = AddBound("Project.Tarnwick.DataProvider.DPDailyActivityMaxSellSoda",
                                          {{"dataProvider", Given(history)}, {"days", 2}});
  // The offset counts back from the newest day in the history: with day 2 the newest, offset 1 is
  // day 1 and offset 2 is day 0, which has no entry.
  const Ptr<DataProvider> dayBefore = AddBound("Project.Tarnwick.DataProvider.DPDailyActivityValue",
                                               {{"activityMapProvider", Given(history)}, {"offset", 1u}});
  EXPECT_EQ(Shown<Int64>(best), 9);
  EXPECT_TRUE(Same(dayBefore->Value(), history->GetItem(86400)));
  EXPECT_FALSE(AddBound("Project.Tarnwick.DataProvider.DPDailyActivityValue",
                        {{"activityMapProvider", Given(history)}, {"offset", 2u}})
                   ->Value())
      << "a day missing from the history";

  history->SetItem(3 * 86400, Int64::New(4));
  Step();
  EXPECT_EQ(Shown<Int64>(best), 9);
  // Adding day 3 moves the newest day, so offset 1 now means day 2 and yields that day's own
  // number object.
  EXPECT_TRUE(Same(dayBefore->Value(), history->GetItem(2 * 86400)));
  // This changes a number inside the map without adding a key, so the provider has to watch the
  // entries as well as the map, including one added after binding.
  history->GetItem(3 * 86400)->SetValue(20);
  Step();
  EXPECT_EQ(Shown<Int64>(best), 20);
}

class DailyActivityTiers : public GameLogicTest {};

TEST_F(DailyActivityTiers, ATierBehindATaskCountsOnlyOnceTheTaskIsOver) {
  Install(R"(
    table TaskTable
      60
      61
    table DailyActivityForSodaSellTable
      2  condition=0 money_min=[0] money_max=[1000] package=[2] score=[20] icon=["open"]
      5  condition=60 money_min=[0] money_max=[1000] package=[5] score=[50] icon=["done"]
      9  condition=61 money_min=[0] money_max=[1000] package=[9] score=[90] icon=["locked"])");
  // The second list names the tasks that are already over: 60 is, 61 is still running. Tier 9
  // therefore stays closed despite the highest tid, and 5 beats the unconditional tier 2.
  LogIn({}, StartedTasks({60, 61}, {60}));
  Step(2);
  EXPECT_EQ(Shown<Int64>(AddBound("Project.Tarnwick.DataProvider.DPDailyActivityCurrentTableTid")), 5)
      << "the over task unlocks its tier, the running one does not";
}

}  // namespace
}  // namespace project
