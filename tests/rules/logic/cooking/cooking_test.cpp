/*
 * Runs the cooking step against small hand-made tables and checks the dish drawn, the ingredients
 * charged and the refusals. SetUp installs the tables and Cook feeds the step its inputs. Dish and
 * Cost then read the outputs of the latest run, so they belong after a Cook that succeeded.
 */
#include "rules/common.h"
#include "rules/logic/base/game_unit.h"
#include "support/rules/game_logic_test.h"

namespace rules::logic {
namespace {

class CookingTest : public GameLogicTest {
 public:
  bool Cook(Named formula, Named major, int64_t sides) {
    Give({Id(major), sides});
    return RunSteps("F_COOK_FOOD_BY_FORMULA MAJOR_INGREDIENT=given.1 AUXILIARY_INGREDIENT_COUNT=given.2",
                    {{kUnit, Id(formula)}});
  }
  Tid Dish() { return Output<Ref<Resource>>(kUnit, OutputMemoryCode::F_COOK_FOOD_BY_FORMULA__OUTPUT_RESOURCE)->Tid(); }
  std::string Cost() {
    return Dump(Dictionary<int64_t, Int64>::New(
        Output<CountMap>(kUnit, OutputMemoryCode::F_COOK_FOOD_BY_FORMULA__INPUT_RES_TID_COUNT_MAP)));
  }

 protected:
  static constexpr Tid kUnit = ComputeUnitCode::F_COOK_FOOD_BY_FORMULA;

  void SetUp() override {
    StartGame();
    // The place of the side count in auxiliary_ingredient_count picks the cell of weight1 to
    // weight3, the odds of the three foods: 1 side gives 1:1:1, 2 sides give 0:0:5, 3 sides give
    // 0:0:0.
    Install(R"(
      table ResourceTable  db_type=2
        Fish = 1
        Leek = 2
        Broth = 11
        Soup = 12
        Chowder = 13
      table TaskTable
        Lesson = 5  type=TaskTypeCode.MAIN
      table FoodMajorIngredientTypeTable
        1
        2  unlock_task=Lesson
      table FoodQualityWeightTable
        7  auxiliary_ingredient_count=[1, 2, 3] weight1=[1, 0, 0] weight2=[1, 0, 0] weight3=[1, 5, 0]
      table FoodFormulaTable  major_ingredient=[Fish, Leek] quality_weight=[7, 7] major_ingredient_count=3 auxiliary_ingredient=Leek food=[Broth, Soup, Chowder] major_ingredient_type=[1]
        Pot = 21
        Advanced = 22  major_ingredient_type=[2]
        TwoDishes = 23  food=[Broth, Soup]
        OnePool = 24  quality_weight=[7]
    )");
  }
};

TEST_F(CookingTest, DrawsTheDishByTheOddsOfItsSideIngredients) {
  // With odds of 1:1:1, 0.5 falls in the middle third, hence Soup; with 2 sides only Chowder has
  // any weight.
  Random::Script({0.5, 0.5});
  ASSERT_TRUE(Cook("Pot", "Fish", 1));
  EXPECT_EQ(Dish(), Id("Soup"));
  EXPECT_EQ(Cost(), "{1: 3, 2: 1}");

  ASSERT_TRUE(Cook("Pot", "Leek", 2));
  EXPECT_EQ(Dish(), Id("Chowder"));
  // Leek is both major and side ingredient here, so its 3 and 2 add up under one id.
  EXPECT_EQ(Cost(), "{2: 5}");
}

TEST_F(CookingTest, RefusesWhatTheFormulaDoesNotCover) {
  // In order: not a formula, Lesson not done, two foods for three weights, not a major ingredient,
  // no sides, weights that are all zero, a count without a column, and no weights for the second
  // major ingredient.
  for (const auto& [formula, major, sides] : {std::tuple{"Fish", "Fish", 1},
                                              {"Advanced", "Fish", 1},
                                              {"TwoDishes", "Fish", 1},
                                              {"Pot", "Soup", 1},
                                              {"Pot", "Fish", 0},
                                              {"Pot", "Fish", 3},
                                              {"Pot", "Fish", 4},
                                              {"OnePool", "Leek", 1}}) {
    EXPECT_FALSE(Cook(formula, major, sides)) << formula << major << sides;
  }
  LogIn({}, {MakeTask(Id("Lesson"), TaskState::Over)});
  EXPECT_TRUE(Cook("Advanced", "Fish", 1));
}

}  // namespace
}  // namespace rules::logic
