/*
 * Checks the cooking data providers one at a time against small tables: whether a formula can be
 * cooked, its weight pool and odds, the cook book's level and bonuses, and the unlocked ingredient
 * types. Providers are bound to given values or storages. The tests then change a value, raise a
 * count event by hand or push a task, and read what the provider shows. Changes to a given value
 * need a Step before they are seen, while the count events are answered at once.
 */
#include "binding/provider/storage/storage.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "project/common.h"
#include "rules/table/counters.schema.h"
#include "support/binding/binding_test.h"
#include "support/project/singleton_fixture.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

/// A stew takes 3 of fish or of rice, and rice as its auxiliary ingredient too.
class Cooking : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    // The lists pair up by position: major ingredient 11 goes with pool 70 and 12 with pool 71,
    // which has no row here. In row 70 the first entry of each weight belongs to one auxiliary
    // ingredient and the second to two.
    Install(R"(
      table ResourceTable  db_type=2 type=[ResourceTypeCode.MATERIAL]
        Fish = 11
        Rice = 12
      table FoodQualityWeightTable
        70  auxiliary_ingredient_count=[1, 2] weight1=[1, 0] weight2=[1, 1] weight3=[2, 3]
      table FoodFormulaTable
        Stew = 60  major_ingredient_count=3 auxiliary_ingredient=Rice major_ingredient=[Fish, Rice] quality_weight=[70, 71]
      table CounterTypeTable
        CounterTypeCode.COOK_BOOK_POINT
      table CounterTable
        BookPoints = 9002  type=CounterTypeCode.COOK_BOOK_POINT
      table TaskTable
        Reward = 80
      table CookBookLevelTable
        1  level_point=0
        2  level_point=100 relate_task=Reward
        3  level_point=300
    )");
    Step(3);
  }
};

TEST_F(Cooking, AFormulaCanBeCookedWhileTheBackpackHoldsEnough) {
  LogIn({{"Rice", 2}});
  Step(3);
  const auto can = AddBound("DPCookingFormulaCanCook", {{"dpFormulaTid", Given(Int64::New(60))}});
  EXPECT_FALSE(Shown<Boolean>(can)) << "2 rice are not 3";
  const Ref<Resource> rice = Inventory().GetResourceContainer(1)->Resources()->GetItem(0);
  // The arguments are the container, the item, and its count before and after. The event is raised
  // without a flow behind it, so the answer follows the counts passed here.
  TaskHandleAutoComplete::ResourceCountChangedEvent.Raise(1, rice, 2, 3);
  EXPECT_TRUE(Shown<Boolean>(can)) << "rice counts as major and auxiliary ingredient alike";
  TaskHandleAutoComplete::ResourceCountChangedEvent.Raise(2, rice, 3, 0);
  EXPECT_TRUE(Shown<Boolean>(can)) << "another container";
  TaskHandleAutoComplete::ResourceCountChangedEvent.Raise(1, rice, 3, 0);
  EXPECT_FALSE(Shown<Boolean>(can));
  // A major ingredient alone, with the auxiliary one there, is heard too.
  TaskHandleAutoComplete::ResourceCountChangedEvent.Raise(1, rice, 0, 1);
  EXPECT_FALSE(Shown<Boolean>(can)) << "1 rice is not 3";
  // This fish is made for the event alone and is put in no container. Together with the 1 rice
  // announced before, it fills both needs: 3 major and the auxiliary.
  TaskHandleAutoComplete::ResourceCountChangedEvent.Raise(1, Resource::New(77, Id("Fish"), 3), 0, 3);
  EXPECT_TRUE(Shown<Boolean>(can)) << "3 fish, and the rice beside them";
}

// The formula may be chosen after the provider starts, or change to one the tables lack and back: each time the
// backpack is counted afresh, and the counts that change after are heard.
TEST_F(Cooking, AFormulaChosenLaterFollowsTheBackpackToo) {
  LogIn({{"Rice", 2}});
  Step(3);
  // Kept by the test so that the formula can be changed under the running provider; 0 names none.
  const Ref<Int64> formula = Int64::New(0);
  const auto can = AddBound("DPCookingFormulaCanCook", {{"dpFormulaTid", Given(formula)}});
  EXPECT_FALSE(Shown<Boolean>(can)) << "no formula";
  const Ref<Resource> rice = Inventory().GetResourceContainer(1)->Resources()->GetItem(0);
  // Announces a new rice count in container 1 and returns the answer that the provider then shows.
  const auto count = [&](int64_t before, int64_t after) {
    TaskHandleAutoComplete::ResourceCountChangedEvent.Raise(1, rice, before, after);
    return Shown<Boolean>(can);
  };
  EXPECT_FALSE(count(2, 3)) << "nothing to cook";
  const struct {
    int64_t formula;
    bool before, after;
  } steps[] = {{60, false, true}, {99, false, false}, {60, false, true}};
  // Formula 60 has too little with 2 rice and enough with 3. Formula 99 has no row, so no count
  // helps it. Going back to 60 shows that the provider recovers from a missing row.
  for (const auto& [tid, before, after] : steps) {
    SCOPED_TRACE(tid);
    formula->SetValue(tid);
    Step();
    EXPECT_EQ(Shown<Boolean>(can), before) << "the 2 rice in the backpack";
    EXPECT_EQ(count(2, 3), after);
    // Takes the announced rice back to 2, the count that the backpack really holds, before the
    // next formula is chosen.
    count(3, 2);
  }
}

TEST_F(Cooking, TheOddsOfADishAndItsPool) {
  EXPECT_EQ(
      Shown<Int64>(AddBound("DPCookingFormulaCurrentWeightPoolTid", {{"dpFormulaTid", Given(Int64::New(60))},
                                                                     {"dpMajorIngredientTid", Given(Int64::New(11))}})),
      70);
  // Rice is second among the major ingredients and so leads to pool 71. Without a row for it the
  // answer is 0, not 71.
  EXPECT_EQ(
      Shown<Int64>(AddBound("DPCookingFormulaCurrentWeightPoolTid", {{"dpFormulaTid", Given(Int64::New(60))},
                                                                     {"dpMajorIngredientTid", Given(Int64::New(12))}})),
      0)
      << "a pool without its row";
  // One auxiliary ingredient takes the weights 1, 1 and 2, which sum to 4 and give 0.25, 0.25 and
  // 0.5. Two take 0, 1 and 3, again out of 4.
  const Ref<Int64> auxiliaries = Int64::New(1);
  const auto odds =
      AddBound("DPCookingFormulaCurrentProbabilityList",
               {{"dpWeightPoolTid", Given(Int64::New(70))}, {"dpAuxiliaryIngredientCount", Given(auxiliaries)}});
  EXPECT_EQ(Dump(odds->Value()), "[0.25, 0.25, 0.5]");
  auxiliaries->SetValue(2);
  Step();
  EXPECT_EQ(Dump(odds->Value()), "[0, 0.25, 0.75]");
  std::string heard;
  // Listens to the list shown now; the deletions are heard only because the provider empties this
  // same list instead of replacing it.
  const Subscription deleting = Cast<ICollection>(odds->Value())
                                    ->OnItemDeleted.Subscribe([&](Ptr<Object>, const Reference& key, const Reference&) {
                                      heard += Format("-{0} ", key);
                                    });
  // The pool lists the counts 1 and 2 only, so 5 has no weights and the three odds go.
  auxiliaries->SetValue(5);
  Step();
  EXPECT_EQ(Dump(odds->Value()), "[]");
  EXPECT_EQ(heard, "-0 -0 -0 ") << "each goes from the first place past the odds";
}

TEST_F(Cooking, TheCookBookLevelAndItsBonusLevels) {
  LogIn({}, {}, {{"BookPoints", 150}});
  Step(3);
  // The level provider writes into these two storages: the points gained within the level and the
  // points the level spans.
  const auto inLevel = AddBound<DPStorageForInt64>("DPStorageForInt64");
  const auto span = AddBound<DPStorageForInt64>("DPStorageForInt64");
  const auto level = AddBound("DPCookingBookLevel", {{"levelExp", inLevel}, {"levelUpExp", span}});
  // 150 points lie between 100 and 300: level 2, 50 points into it, with 200 from its start to the
  // next.
  EXPECT_EQ(Shown<Int64>(level), 2);
  EXPECT_EQ(Shown<Int64>(inLevel), 50);
  EXPECT_EQ(Shown<Int64>(span), 200);
  // Level 2 is the one row with a relate_task, and so the one bonus level.
  EXPECT_EQ(Dump(AddBound("DPCookingBookBonusList")->Value()), "[2]");
}

// The unlocked major-ingredient types are listed as the login holds them, and each one unlocked later is added.
TEST_F(SingletonTest, TheUnlockedIngredientTypesGrowAsMoreUnlock) {
  StartSingletons(R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  1
table FoodMajorIngredientTypeTable
  11  unlock_task=0
  12  unlock_task=1
)");
  // Task 1 has to be held as started before the login; type 12 waits for it, while type 11 has
  // unlock_task 0 and is there from the start.
  Held(1, kStart);
  LogIn();
  Step();
  const auto types = binding::AddBound("Project.Tarnwick.DataProvider.DPCookingUnlockedMajorIngredientTypeList");
  EXPECT_THAT(binding::NumbersOf(types), testing::ElementsAre(11));
  // Kept to show that the unlock changes this very list, so whoever is bound to it need not bind
  // again.
  const Ptr<Object> list = types->Value();
  Push(1, kOver);
  EXPECT_THAT(binding::NumbersOf(types), testing::ElementsAre(11, 12));
  EXPECT_TRUE(Same(types->Value(), list)) << "added to, not built anew";
}

}  // namespace
}  // namespace project
