/*
 * Runs the cooking and work table providers together on one form, where the output of one node
 * feeds the next. Committed flows change the backpack and the book points, Choose() writes the
 * player's picks into storages, and the clock cools the work table. After each change the tests
 * step a few frames so that it can travel through the bindings, then read the nodes by path. Flows
 * act on the logged-in subject, so the login comes before the form opens and before any flow runs.
 */
#include "binding/provider/storage/storage.h"
#include "orvanta/time/time.h"
#include "project/common.h"
#include "support/binding/screen_test.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

/// The kitchen and the work table on a screen, as a template wires them, over a backpack and a cook book that only
/// committed flows change. A stew takes 3 of fish or of rice, and rice as its auxiliary ingredient too; each stew
/// cooked is worth 60 book points, and the book's levels begin at 0, 100 and 300 points.
class KitchenScreen : public GameLogicTest {
 protected:
  // The forms are prepared in the content before the game starts its asset and form managers, and
  // the tables and flows are installed before the login uses them.
  void SetUp() override {
    PrepareForms(content);
    StartGame<AssetManager, FormManager>();
    // The packages are what the flows move: Haul brings 3 fish and Sack 1 rice, while the stew
    // packages are what cooking takes out. FishStew takes 3 fish and 1 rice; RiceStew takes 3
    // rice, as one of them also serves as the auxiliary ingredient. Both cooking flows then add 60
    // to the book points.
    Install(R"(
      table ResourceTable  db_type=2 type=[ResourceTypeCode.MATERIAL]
        Fish = 11
        Rice = 12
      table ResourcePackageTable
        Haul = 41  resource=[Fish] count=[3]
        Sack = 42  resource=[Rice] count=[1]
        RiceStew = 43  resource=[Rice] count=[3]
        FishStew = 44  resource=[Fish, Rice] count=[3, 1]
      table FoodQualityWeightTable
        70  auxiliary_ingredient_count=[1, 2] weight1=[1, 0] weight2=[1, 1] weight3=[2, 3]
        71  auxiliary_ingredient_count=[1] weight1=[0] weight2=[0] weight3=[1]
      table FoodFormulaTable
        Stew = 60  major_ingredient_count=3 auxiliary_ingredient=Rice major_ingredient=[Fish, Rice] quality_weight=[70, 71]
      table CounterTypeTable
        CounterTypeCode.COOK_BOOK_POINT
      table CounterTable
        BookPoints = 9002  type=CounterTypeCode.COOK_BOOK_POINT
      table CookBookLevelTable
        1  level_point=0
        2  level_point=100
        3  level_point=300
      table WorkTableFormulaInfoTable
        71  level_requirement=1 work_table_type_filter=[5]
        72  level_requirement=2 work_table_type_filter=[5, 6]
        73  level_requirement=2 work_table_type_filter=[6]
      extend Subject
        flow Fishing = 931
          RESOURCE_PACKAGE_PARSE  PACKAGE_ID=Haul
          RESOURCE_HANDLE_OUTPUT  CONTAINER=0
        flow BuyRice = 932
          RESOURCE_PACKAGE_PARSE  PACKAGE_ID=Sack
          RESOURCE_HANDLE_OUTPUT  CONTAINER=0
        flow CookRice = 933
          RESOURCE_PACKAGE_PARSE  PACKAGE_ID=RiceStew
          RESOURCE_HANDLE_INPUT_WITHOUT_TIME  CONTAINER=0
          points = STATIC_PROPERTY_FOR_INT64  INT64=60
          F_COUNTER_ADD  COUNTER_TYPE=CounterTypeCode.COOK_BOOK_POINT ADD_VALUE=points
        flow CookFish = 934
          RESOURCE_PACKAGE_PARSE  PACKAGE_ID=FishStew
          RESOURCE_HANDLE_INPUT_WITHOUT_TIME  CONTAINER=0
          points = STATIC_PROPERTY_FOR_INT64  INT64=60
          F_COUNTER_ADD  COUNTER_TYPE=CounterTypeCode.COOK_BOOK_POINT ADD_VALUE=points
    )");
    // The start of each test: one rice short of a stew, and a book without points.
    LogIn({{"Rice", 2}}, {}, {{"BookPoints", 0}});
    // The work table was last left at heat 100, ten seconds ago, and cools by 2 a second.
    const std::string leftAt = Format(R"("LeftAt": {{"components": {{"DPDefaultForInt64": {{"value": {0}}}}}}},)",
                                      Time::NowMillisecond() - 10'000);
    // A path such as "/Pool" names another node, so a pick in Major goes to Pool and from there to
    // Odds. Cook starts inactive and is switched on by the renderer once the formula can be
    // cooked. InLevel and Span are written by the Book provider, not by the tests.
    screen = OpenForm(content, "kitchen", leftAt + R"(
      "Heat": {"components": {"DPDefaultForDouble": {"value": 100}}},
      "Cooling": {"components": {"DPDefaultForDouble": {"value": 2}}},
      "Stew": {"components": {"DPDefaultForInt64": {"value": 60}}},
      "CanCook": {"components": {"DPCookingFormulaCanCook": {"dpFormulaTid": "/Stew"},
        "DRSceneObjectActive": {"dataProvider": ":DPCookingFormulaCanCook", "engineObject": "Cook",
          "hideOnDefault": true},
        "RTEventListener": {"dataRenderer": ":DRSceneObjectActive"}},
        "children": {"Cook": {"active": false}}},
      "Major": {"components": {"DPStorageForInt64": {}}},
      "Extras": {"components": {"DPStorageForInt64": {}}},
      "Pool": {"components": {"DPCookingFormulaCurrentWeightPoolTid": {"dpFormulaTid": "/Stew",
        "dpMajorIngredientTid": "/Major"}}},
      "Odds": {"components": {"DPCookingFormulaCurrentProbabilityList": {"dpWeightPoolTid": "/Pool",
        "dpAuxiliaryIngredientCount": "/Extras"}}},
      "InLevel": {"components": {"DPStorageForInt64": {}}},
      "Span": {"components": {"DPStorageForInt64": {}}},
      "Book": {"components": {"DPCookingBookLevel": {"levelExp": "/InLevel", "levelUpExp": "/Span"}}},
      "TableLevel": {"components": {"DPStorageForInt64": {}}},
      "TableType": {"components": {"DPDefaultForInt64": {"value": 5}}},
      "Formulas": {"components": {"DPWorkTableAvailableFormulaTidList": {"dpEntityLevel": "/TableLevel",
        "dpEntityType": "/TableType"}}},
      "TableHeat": {"components": {"DPWorkTableCurrentHeat": {"dpHeat": "/Heat", "dpLastUpdateTimeMs": "/LeftAt",
        "dpCoolingVelocity": "/Cooling"}}}
    )");
    Step(3);
  }

  // Gives null for a path that is not on the screen. Seen() uses the result unchecked, so its path
  // must name a node with a data provider.
  Ptr<DataProvider> Node(std::string_view path) const {
    const Ptr<SceneObject> node = screen->FindChild(path);
    return node ? node->FindComponent<DataProvider>() : nullptr;
  }
  std::string Seen(std::string_view path) const { return Dump(Node(path)->Value()); }
  // A missing node reads as hidden, so a mistyped path would pass wherever false is expected.
  bool Shows(std::string_view path) const {
    const Ptr<SceneObject> node = screen->FindChild(path);
    return node && node->IsActive();
  }
  // A failed assertion leaves just this method, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
  // stop the test as well. The flow has to settle before the steps can bring its result to the
  // screen.
  void Do(Named flow) {
    ASSERT_TRUE(Run(Subject(), flow)) << flow.name;
    Settle();
    Step(2);
  }
  // The node must exist and hold a DPStorage; neither lookup is checked.
  void Choose(std::string_view storage, int64_t value) {
    screen->FindChild(storage)->FindComponent<DPStorage>()->SetValue(value);
    Step(2);
  }

  // The fixture owns the content that the form is opened from, but holds the screen weakly and
  // does not keep it alive.
  TempContent content;
  Weak<SceneObject> screen;
};

TEST_F(KitchenScreen, CookingFollowsTheBackpackAndTheBookItsPoints) {
  struct Case {
    const char* what;
    const char* flow;  // none for the state as it stands
    int64_t fish, rice;
    bool canCook;
    int64_t level, inLevel, span;
  };
  // One kitchen throughout: each case goes on from the one before.
  const Case cases[] = {
      {"two rice are not three", nullptr, 0, 2, false, 1, 0, 100},
      {"the third rice counts as major and auxiliary ingredient alike", "Subject.BuyRice", 0, 3, true, 1, 0, 100},
      {"a rice stew cooked", "Subject.CookRice", 0, 0, false, 1, 60, 100},
      {"fish without rice", "Subject.Fishing", 3, 0, false, 1, 60, 100},
      {"a rice to go with them", "Subject.BuyRice", 3, 1, true, 1, 60, 100},
      {"a fish stew reaches the second level", "Subject.CookFish", 0, 0, false, 2, 20, 200},
  };
  // The order of the cases matters, as the points add up. The first stew makes 60, still level 1
  // with 60 of 100. The second makes 120, which is level 2, 20 points in, with 200 from 100 to
  // 300.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A case without a flow checks the state straight after the login.
    if (c.flow) ASSERT_NO_FATAL_FAILURE(Do(c.flow));
    EXPECT_EQ(Owned("Fish"), c.fish);
    EXPECT_EQ(Owned("Rice"), c.rice);
    EXPECT_EQ(Shows("CanCook/Cook"), c.canCook);
    EXPECT_EQ(Shown<Int64>(Node("Book")), c.level);
    EXPECT_EQ(Shown<Int64>(Node("InLevel")), c.inLevel);
    EXPECT_EQ(Shown<Int64>(Node("Span")), c.span);
  }
}

TEST_F(KitchenScreen, WhatThePlayerPicksChoosesThePoolTheOddsAndTheFormulas) {
  // The work table is of type 5 throughout. Formula 71 needs level 1 and 72 needs level 2, so
  // level 1 lists one and level 2 both. Formula 73 is for type 6 and stays out even at level 9.
  // Pool 71 knows one extra alone, with the weights 0, 0 and 1, so five extras leave no odds.
  const struct {
    const char* what;
    int64_t major, extras, tableLevel;
    int64_t pool;
    const char *odds, *formulas;
  } cases[] = {
      {"nothing picked", 0, 0, 0, 0, "[]", "[]"},
      {"fish, one extra", 11, 1, 1, 70, "[0.25, 0.25, 0.5]", "[71]"},
      {"fish, two extras", 11, 2, 2, 70, "[0, 0.25, 0.75]", "[71, 72]"},
      {"rice", 12, 1, 2, 71, "[0, 0, 1]", "[71, 72]"},
      {"rice, more extras than the pool knows", 12, 5, 9, 71, "[]", "[71, 72]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The three picks are made one after another and checked once all are in, so the mixed states
    // between them do not matter.
    Choose("Major", c.major);
    Choose("Extras", c.extras);
    Choose("TableLevel", c.tableLevel);
    EXPECT_EQ(Shown<Int64>(Node("Pool")), c.pool);
    EXPECT_EQ(Seen("Odds"), c.odds);
    EXPECT_EQ(Seen("Formulas"), c.formulas);
  }
}

TEST_F(KitchenScreen, TheWorkTableCoolsOnTheClock) {
  // The waits add up. Ten seconds at 2 a second have already taken 100 to 80; 5 more give 70 and
  // 20 more give 30. The last 60 would take off 120, but the heat stops at 0.
  for (const auto& [seconds, heat] : std::vector<std::pair<double, double>>{{0, 80}, {5, 70}, {20, 30}, {60, 0}}) {
    StepSeconds(seconds);
    // The tolerance of 0.2 is a tenth of a second of cooling, room for the time that passes while
    // the form opens and the frames step.
    EXPECT_NEAR(Shown<Double>(Node("TableHeat")), heat, 0.2) << "after " << seconds << " s more";
  }
}

}  // namespace
}  // namespace project
