/*
 * Checks the business-level providers and the two level functions without a screen. Levels come
 * from the counter value of a step's task, and the unlock, rise and rank providers all build on
 * that. Each test logs in with the steps started, binds providers to id objects that it can
 * change, and then either changes an id or puts a step over. Some tests also pin how a value is
 * updated: how often it is assigned, whether it is a new object and whether it still follows
 * tasks.
 */
#include "project/bound/progress/management_scale.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

/// Steps 301 (level 2), 302 (level 3, no counter values: 1) and 303 (level 5); formula 81 and ship 91 rise at several.
class ManagementScale : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    Install(R"(
      table TaskTable
        301  counter=[Catches] counter_value=[2]
        302
        303  counter=[Catches] counter_value=[5]
        401  counter=[Catches] counter_value=[2]
        402  counter=[Catches] counter_value=[4]
        900  counter=[Catches] counter_value=[7]
      table ManagementScaleUnlockTable
        301  build_formula=[81, 81] build_count=[0, 2] build_level=[1, 0] static_formula=[70] ship=[91]
        302  build_formula=[81] build_count=[0] build_level=[3] static_formula=[71] conversion_formula=[72]
        303  build_formula=[82, 81] build_count=[1, 1] ship=[91] static_formula=[70]
      table ManagementScaleRankTable
        11  rank=1
        12  rank=2
        13  rank=2
      table ExpressOrderUpgradeTable
        401  order_count_add=0
        402  order_count_add=1
      table DailyActivityForSodaSellTable
        1  money_min=[0, 100] money_max=[100, 200] icon=["low", "high"]
        2  money_min=[0, 100, 200] money_max=[100, 200, 300] icon=["low", "high"]
    )");
    Step(3);
  }
  void Start(std::vector<Tid> over = {}) {
    LogIn({}, StartedTasks({301, 302, 303, 401, 402}, over));
    Step(2);
  }
  // The task is kept from inside the commit so that the state event can be raised by hand once the
  // commit has settled; a handler that reads the task then finds it over. The event names Start as
  // the old state, so this is meant for tasks that are still running.
  void Over(Tid tid) {
    Ref<Task> held;
    CommitOnWorker([&] {
      held = Tasks().GetTask(tid);
      held->SetState(TaskState::Over);
    });
    Settle();
    TaskHandleAutoComplete::TaskStateChangeEvent.Raise(held, TaskState::Start, TaskState::Over);
    Step();
  }
  Ptr<DataProvider> Of(std::string_view type, std::string_view field, Ref<Int64> id) {
    return AddBound(type, {{std::string(field), Given(id)}});
  }
};

// A level is the first step in the table that lists the id: 70 stands in 301 and 303 and gives 2,
// although 301 is over. 302 has no counter values and counts as level 1. 900 has a counter value
// of 7 but is no step, so it gives 0.
TEST_F(ManagementScale, UnlockLevelsAreTheFirstListingStepWhetherReachedOrNot) {
  Start({301});
  const struct {
    std::string_view type, field;
    int64_t id, level;
  } cases[] = {
      {"DPManagementScaleLevelUnlockFormula", "formulaDataProvider", 70, 2},
      {"DPManagementScaleLevelUnlockFormula", "formulaDataProvider", 71, 1},
      {"DPManagementScaleLevelUnlockFormula", "formulaDataProvider", 99, 0},
      {"DPManagementScaleLevelUnlockConversionFormula", "formulaDataProvider", 72, 1},
      {"DPManagementScaleLevelUnlockConversionFormula", "formulaDataProvider", 70, 0},
      {"DPManagementScaleLevelUnlockShip", "shipIdDataProvider", 91, 2},
      {"DPManagementScaleLevelByTask", "dpTaskTid", 303, 5},
      {"DPManagementScaleLevelByTask", "dpTaskTid", 302, 1},
      {"DPManagementScaleLevelByTask", "dpTaskTid", 900, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Shown<Int64>(Of(c.type, c.field, Int64::New(c.id))), c.level) << c.type << " " << c.id;
  }
  EXPECT_EQ(CalcStaticFormulaUnlockLevel(70), 2) << "its step is reached";
  const Ref<Int64> ship = Int64::New(91);
  const auto unlock = Of("DPManagementScaleLevelUnlockShip", "shipIdDataProvider", ship);
  ship->SetValue(92);
  Step();
  EXPECT_EQ(Shown<Int64>(unlock), 0);

  // The static formula's level follows each change by the id that it carried, even one undone within the frame.
  const Ref<Int64> formula = Int64::New(70);
  const auto formulaUnlock = Of("DPManagementScaleLevelUnlockFormula", "formulaDataProvider", formula);
  int changes = 0, assigned = 0;
  const Subscription counted =
      Cast<Int64>(formulaUnlock->Value())->OnValueChanged.Subscribe([&](Ptr<Object>, int64_t, int64_t) { ++changes; });
  // This event is raised for other Int64 objects too, such as the formula id itself, so
  // assignments are counted just where the target is the provider's value.
  const Subscription sets = Int64::OnSetEvent.Subscribe(
      [&](Ptr<ObjectOf<int64_t>> target, int64_t, int64_t) { assigned += Same(target, formulaUnlock->Value()); });
  // Both changes fall before the step. The level goes 2, 1, 2, so an update made once per frame
  // would see no difference and raise nothing.
  formula->SetValue(71);
  formula->SetValue(70);
  Step();
  EXPECT_EQ(Shown<Int64>(formulaUnlock), 2);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(assigned, 2) << "one assignment a change, and none more for the batch";
}

TEST_F(ManagementScale, TheNextRiseMovesOnAsStepsAreReachedAndThenStops) {
  Start();
  EXPECT_EQ(CalcStaticFormulaCountAddLevel(81), 2) << "the second place of the first step";
  const auto count = Of("DPManagementScaleLevelNextFormulaCountAdd", "formulaDataProvider", Int64::New(81));
  const auto limit = Of("DPManagementScaleLevelNextFormulaLevelLimit", "formulaDataProvider", Int64::New(81));
  const Ref<Int64> shipId = Int64::New(91);
  const auto ship = Of("DPManagementScaleLevelNextShipCountAdd", "shipIdDataProvider", shipId);
  const auto orders = AddBound("DPManagementScaleLevelNextOrderCountAdd");
  EXPECT_EQ(Shown<Int64>(count), 2);
  EXPECT_EQ(Shown<Int64>(limit), 2);
  EXPECT_EQ(Shown<Int64>(ship), 2);
  EXPECT_EQ(Shown<Int64>(orders), 4) << "the first step that adds an order";
  // The limit falls from 2 to 1 here because the next step that raises it is 302, whose level is
  // 1. The order of the steps in the table decides, not the size of the level.
  Over(301);
  EXPECT_EQ(Shown<Int64>(count), 5) << "302 lists it with a count of 0";
  EXPECT_EQ(Shown<Int64>(limit), 1) << "302 has no counter values";
  EXPECT_EQ(Shown<Int64>(ship), 5);
  // 302 is still open, but it lists 81 with count 0 and has no ship, so nothing is left for either
  // figure.
  Over(303);
  EXPECT_EQ(Shown<Int64>(count), 0);
  EXPECT_EQ(Shown<Int64>(ship), 0);
  EXPECT_EQ(CalcStaticFormulaCountAddLevel(81), 0);
  shipId->SetValue(92);
  Step();
  EXPECT_EQ(Shown<Int64>(ship), 0);
  // 401 stays open and does not matter, since it adds 0 orders.
  Over(402);
  EXPECT_EQ(Shown<Int64>(orders), 0);
}

TEST_F(ManagementScale, AShipRiseNoLongerFollowsTasksOnceNothingWasLeft) {
  Start();
  // No step lists ship 92, so the provider finds nothing on its first calculation. In the test
  // above, one that began with 91 went on to 5 after the same change of 301.
  const Ref<Int64> shipId = Int64::New(92);
  const auto ship = Of("DPManagementScaleLevelNextShipCountAdd", "shipIdDataProvider", shipId);
  EXPECT_EQ(Shown<Int64>(ship), 0);
  shipId->SetValue(91);
  Step();
  EXPECT_EQ(Shown<Int64>(ship), 2) << "a change of the id recomputes";
  Over(301);
  EXPECT_EQ(Shown<Int64>(ship), 2) << "but the task changes are no longer followed";
}

TEST_F(ManagementScale, TheRankRowAndTheSalesIcon) {
  Start();
  // 301 has level 2, which rows 12 and 13 share, and the first of them is taken. 302 has level 1
  // and matches row 11. 303 has level 5, which no row has, and 777 is no step; both fall back to
  // the first row, 11.
  const struct {
    int64_t task, rank;
  } ranks[] = {{301, 12}, {303, 11}, {302, 11}, {777, 11}};
  for (const auto& c : ranks) {
    EXPECT_EQ(Shown<Int64>(Of("DPManagementScaleRankTableTidByTask", "taskDataProvider", Int64::New(c.task))), c.rank)
        << c.task;
  }
  // A new task starts the rank afresh, with a value of its own.
  const Ref<Int64> task = Int64::New(301);
  const auto rank = Of("DPManagementScaleRankTableTidByTask", "taskDataProvider", task);
  const Ref<Object> first = rank->Value();
  task->SetValue(303);
  Step();
  EXPECT_EQ(Shown<Int64>(rank), 11);
  EXPECT_FALSE(Same(rank->Value(), first));
  const Ref<Dictionary<int64_t, Int64>> sold = Dictionary<int64_t, Int64>::New();
  const auto icon =
      AddBound("DPManagementScaleIcon", {{"dpTableTid", Given(Int64::New(1))}, {"dpSellMap", Given(sold)}});
  EXPECT_FALSE(icon->Value()) << "an empty map";
  // 150 and 100 both lie in the second band, so this step proves the band edge: 100 belongs to
  // 100-200. That the greatest key decides shows in the next step, where key 9 with 20 gives "low"
  // although the older entries would give "high".
  sold->SetItem(1, Int64::New(150));
  sold->SetItem(5, Int64::New(100));
  Step();
  EXPECT_EQ(Shown<String>(icon), "high") << "the greatest key; 100 is not below the first band's end";
  sold->SetItem(9, Int64::New(20));
  Step();
  EXPECT_EQ(Shown<String>(icon), "low");
  sold->SetItem(12, Int64::New(500));
  Step();
  EXPECT_FALSE(icon->Value()) << "no band holds it";
  const Ref<Dictionary<int64_t, Int64>> past = Dictionary<int64_t, Int64>::New();
  // 250 lies in the third band of row 2, which has three bands but two icons.
  past->SetItem(1, Int64::New(250));
  EXPECT_FALSE(
      AddBound("DPManagementScaleIcon", {{"dpTableTid", Given(Int64::New(2))}, {"dpSellMap", Given(past)}})->Value())
      << "a band past the icons has none";
}

}  // namespace
}  // namespace project
