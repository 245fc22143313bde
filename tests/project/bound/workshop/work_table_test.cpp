/*
 * Checks three providers of a work table: the formulas it offers, how much of the staged resources
 * still fits into a container, and the heat that is left after cooling. SetUp installs the
 * resource and formula rows, and the tests feed the providers with numbers and maps they keep hold
 * of. They change those sources in place, let frames pass and compare the new value. Where a
 * provider replaces its list or map instead of refilling it, the old object is kept to compare
 * identities.
 */
#include "orvanta/time/time.h"
#include "orvanta/timer/timer_manager.h"
#include "project/bound/general/auto_flush.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

/// The backpack (1) holds 6 entries of 10 each; coins are a currency.
class WorkTable : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    Install(R"(
      table ResourceTable  db_type=2 type=[ResourceTypeCode.MATERIAL]
        Wood = 11
        Stone = 12
        Coin = 13  db_type=1
      table WorkTableFormulaInfoTable
        71  level_requirement=1 work_table_type_filter=[5]
        72  level_requirement=3 work_table_type_filter=[5, 6]
        73  level_requirement=4 work_table_type_filter=[5]
        74  level_requirement=2 work_table_type_filter=[6]
    )");
    Step(3);
  }
};

TEST_F(WorkTable, ATableOffersTheFormulasOfItsTypeUpToItsLevel) {
  const FieldValues table = {{"dpEntityLevel", Given(Int64::New(3))}, {"dpEntityType", Given(Int64::New(5))}};
  // Formula 73 needs level 4 and 74 belongs to type 6 alone; 72 is offered because one of its two
  // types matches and its requirement equals the level.
  EXPECT_EQ(Dump(AddBound("DPWorkTableAvailableFormulaTidList", table)->Value()), "[71, 72]");
  const auto only = AddBound("DPWorkTableAvailableFormulaTidList", table);
  // The field is set after the provider was bound, so it has to initialize again to take the flag
  // into account. It then wants a requirement equal to the level, which drops 71.
  SetField(*only, "currentLevelOnly", true);
  only->ReDoInitialize();
  EXPECT_EQ(Dump(only->Value()), "[72]");

  const Ref<Int64> level = Int64::New(3);
  const auto offered = AddBound("DPWorkTableAvailableFormulaTidList",
                                {{"dpEntityLevel", Given(level)}, {"dpEntityType", Given(Int64::New(5))}});
  const Ptr<Object> atThree = offered->Value();
  level->SetValue(4);
  Step();
  EXPECT_EQ(Dump(offered->Value()), "[71, 72, 73]");
  EXPECT_FALSE(Same(atThree, offered->Value())) << "another level makes a new list";
}

TEST_F(WorkTable, StagedResourcesFitIntoPartlyFilledEntriesAndThenFreePlaces) {
  // The 14 wood and 5 stone take three of the backpack's six entries.
  LogIn({{"Wood", 14}, {"Stone", 5}});  // entries of 10 and 4 wood and of 5 stone: 3 places free
  Step(3);
  const struct {
    CountMap staged;
    const char* fits;
  } cases[] = {
      {{{11, 25}}, "{11: 25}"},
      {{{11, 40}, {12, 100}}, "{11: 36, 12: 5}"},  // the wood takes every free place
      {{{13, 50}, {12, 3}}, "{12: 3}"},            // a currency is left out
  };
  for (const auto& c : cases) {
    const Ref<Dictionary<int64_t, Int64>> staged = Dictionary<int64_t, Int64>::New();
    for (const auto& [tid, count] : c.staged) staged->SetItem(tid, Int64::New(count));
    const auto fits = AddBound("DPWorkTableAvailableResTidCountMap",
                               {{"dpStagedResMap", Given(staged)}, {"containerTid", int64_t{1}}});
    EXPECT_EQ(Dump(fits->Value()), c.fits);
  }
  const Ref<Dictionary<int64_t, Int64>> staged = Dictionary<int64_t, Int64>::New();
  staged->SetItem(12, Int64::New(1));
  const auto fits =
      AddBound("DPWorkTableAvailableResTidCountMap", {{"dpStagedResMap", Given(staged)}, {"containerTid", int64_t{1}}});
  const Ptr<Object> before = fits->Value();
  // One staged count changes in its element and one resource is new to the map, so both kinds of
  // change have to reach the provider.
  staged->GetItem(12)->SetValue(2);
  staged->SetItem(11, Int64::New(3));
  Step();
  EXPECT_EQ(Dump(fits->Value()), "{12: 2, 11: 3}") << "follows the staged counts";
  EXPECT_FALSE(Same(before, fits->Value())) << "each change makes a new map";
}

TEST_F(WorkTable, TheHeatCoolsFromWhatWasStored) {
  const int64_t now = Time::NowMillisecond();
  const Ref<Double> heat = Double::New(100);
  const Ref<Int64> stored = Int64::New(now - 10'000);
  const auto current = AddBound(
      "DPWorkTableCurrentHeat",
      {{"dpHeat", Given(heat)}, {"dpLastUpdateTimeMs", Given(stored)}, {"dpCoolingVelocity", Given(Double::New(2))}});
  // Ten seconds at 2 a second take 20 from the stored 100.
  EXPECT_DOUBLE_EQ(Shown<Double>(current), 80);
  StepSeconds(1);
  // The tolerance of 0.2 equals a tenth of a second of cooling.
  EXPECT_NEAR(Shown<Double>(current), 78, 0.2);
  StepSeconds(60);
  // A further minute would take 120, more than is left, so the heat stops at 0 and does not turn
  // negative.
  EXPECT_DOUBLE_EQ(Shown<Double>(current), 0);
  // A stored time of -1 stands for none: the stored heat is then shown as it is, without cooling.
  stored->SetValue(-1);
  Step();
  EXPECT_DOUBLE_EQ(Shown<Double>(current), 100) << "no time stored";
  heat->SetValue(0);
  Step();
  EXPECT_DOUBLE_EQ(Shown<Double>(current), 0);
  stored->SetValue(now);
  Step();
  const uint32_t timer = Cast<DPAutoFlushBase>(current)->TimerId();
  // Either no timer was made, which the id 0 tells, or the one that was made no longer runs.
  EXPECT_FALSE(timer != 0 && TimerManager::Instance()->IsRunning(timer)) << "a stored heat of 0 has nothing to lose";
}

}  // namespace
}  // namespace project
