/*
 * Takes a player's drink orders through their life: filled, refilled, handed in task by task,
 * shipped, hurried and claimed, with the daily tasks tested beside them. The fixture installs
 * small tables whose tasks are easy to rank, and the tests run short flow scripts against them.
 * State passes from step to step through the order map, the task list, the inventory and the
 * clock, so the order of calls within a test matters. Random choices are checked by working out
 * what a generator seeded with the current tick will draw.
 */
#include "base/system/clock.h"
#include "base/system/random.h"
#include "orvanta/time/time.h"
#include "rules/common.h"
#include "rules/logic/orders/express_order_utility.h"
#include "support/rules/feature_test.h"

namespace rules::logic {
namespace {

constexpr std::string_view kInit = "F_EXPRESS_ORDER_INIT DEFAULT_ORDER_COUNT=1";
constexpr std::string_view kRefill = "F_EXPRESS_ORDER_FLUSH ORDER_INDEX=given.1";
constexpr std::string_view kHandIn = R"(
    now = NOW_TIME
    input = F_EXPRESS_ORDER_INPUT ORDER_INDEX=given.1
    F_EXPRESS_ORDER_COMPLETE ORDER_INDEX=given.1 NOW_TIME=now LAST_INPUT_TASK=input.TASK_TID)";
constexpr std::string_view kHandInOnly = "F_EXPRESS_ORDER_INPUT ORDER_INDEX=given.1";
constexpr std::string_view kHurry =
    "now = NOW_TIME\nF_EXPRESS_ORDER_ACCELERATE ORDER_INDEX=given.1 FLOW_EXECUTE_TIME=now";
constexpr std::string_view kClaim = R"(
    now = NOW_TIME
    F_EXPRESS_ORDER_CLAIM_REWARD ORDER_INDEX=given.1 NOW_TIME=now
    RESOURCE_HANDLE_OUTPUT CONTAINER=0)";

/// From the easiest task to the hardest: 104 (no drink), 103, 102, 101. A first order has two tasks, the next one.
class ExpressOrders : public FeatureTest {
 protected:
  // With nothing in stock, 103 costs one stone of difficulty 5, 102 two wood of 10, and 101 three
  // times as much as 102. Shapes alternates an order of two tasks, one from the bottom of that
  // ranking and one from near its top, with an order of one from the bottom. A change to a recipe
  // or a difficulty moves the task lists expected below.
  void SetUp() override {
    StartFeature(R"(F_EXPRESS_ORDER_MAP F_EXPRESS_ORDER_COUNT F_EXPRESS_ORDER_CONFIG_FLUSH_TIMES_MAP
                      F_EXPRESS_ORDER_SHIP_MAIN_EXP G_STUDIED_CONVERSION_FORMULA G_UNLOCKED_RESOURCES)",
                 R"(
table ResourceTable  db_type=2 type=[ResourceTypeCode.SODA]
  Cola = 40
  Tonic = 41
table ResourcePackageTable
  ThreeColas = 50  resource=[Cola] count=[3]
  OneCola = 51  resource=[Cola] count=[1]
  OneTonic = 52  resource=[Tonic] count=[1]
  OneStone = 53  resource=[Stone] count=[1]
table TwResourceConversionTable
  MakeCola = 60  input=[TwoWood]
  MakeTonic = 61  input=[OneStone]
table SodaWikiTable
  Cola  formula=MakeCola ship_main_exp=5
  Tonic  formula=MakeTonic
table SodaIngredientTable
  Wood  difficulty=10
  Stone  difficulty=5
table TaskTypeTable
  TaskTypeCode.SODA
  TaskTypeCode.DAILY_TASK_FOR_EXPRESS
table TaskTable  type=TaskTypeCode.SODA
  Opened = 100
  101  input=ThreeColas
  102  input=OneCola
  103  input=OneTonic
  104  input=TwoWood
  Monday = 110  type=TaskTypeCode.DAILY_TASK_FOR_EXPRESS
  Tuesday = 111  type=TaskTypeCode.DAILY_TASK_FOR_EXPRESS
  Barred = 112  type=TaskTypeCode.DAILY_TASK_FOR_EXPRESS front=[Gate]
table ExpressOrderTaskInfoTable  soda_formula=MakeCola output_box_count=2
  101
  102
  103  soda_formula=MakeTonic
  104
table ExpressOrderTable  weight=1
  Early = 70  task_eliminate=[Gate]
  Late = 71  task_unlock=[Gate]
table ExpressOrderArrayConfigTable
  Shapes = 80  config_index=[1, 2] order_count=[2, 1] order_difficulty_range=[[0, 0], [0.9, 0.9], [0, 0]]
table ExpressOrderUpgradeTable  output=TenGold shipping_time_min=600 shipping_time_max=600
  Opened  order_array_configs=[Shapes] order_array_configs_weight=[1]
  Gate  order_array_configs=[Shapes] order_array_configs_weight=[1] order_count_add=1
)");
    Set(Prop::G_STUDIED_CONVERSION_FORMULA, IdList::New(Numbers{60, 61}));
    Set(Prop::G_UNLOCKED_RESOURCES, IdList::New(Numbers{11, 40, 41}));
    // Four colas are just enough for 101 and 102 together, 3 + 1.
    LogIn({{"Cola", 4}, {"Wood", 2}}, {MakeTask(100, TaskState::Over)});
  }

  const DSExpressOrderData& Order(int64_t slot) {
    return Cast<ExpressOrderMap>(Property(Prop::F_EXPRESS_ORDER_MAP))->GetItem(slot)->Members();
  }
  Numbers TasksOf(int64_t slot) { return ToPlain(Order(slot).Tasks); }
  // The unit finds the client's task among the values sent with the call, under its own code, and
  // not among the script's arguments.
  static Values Naming(int64_t task) { return {{ComputeUnitCode::F_EXPRESS_ORDER_INPUT, task}}; }
  static Values Showing(int64_t time) { return {{ComputeUnitCode::F_EXPRESS_ORDER_ACCELERATE, time}}; }
};

TEST_F(ExpressOrders, AreFilledByWhatThePlayerLacksAndCycleThroughTheirShapes) {
  LogIn({}, {MakeTask(100, TaskState::Over)});
  // Gate adds a slot, 1 + order_count_add = 2, and leaves Late as the one look allowed.
  Finish("Gate");
  ASSERT_TRUE(Try(kInit));
  EXPECT_EQ(Get<Int64>(Prop::F_EXPRESS_ORDER_COUNT), 2);
  // The ranges [0, 0] and [0.9, 0.9] take the easiest and the hardest of four. The second order
  // has one task and takes the easiest of the two left.
  EXPECT_EQ(TasksOf(0), (Numbers{104, 101}));
  EXPECT_EQ(TasksOf(1), (Numbers{103}));
  EXPECT_EQ(Order(0).Tid->Value(), Id("Late"));
  EXPECT_EQ(Reports(), (Texts{R"(pelican_order {"order_id":"104,101","order_status":1})",
                              R"(pelican_order {"order_id":"103","order_status":1})"}));

  // Both shapes are used, so the next filling is back at the one of two tasks. The slot's own 103
  // does not count as free, which leaves only 102.
  ExpectRefused(kRefill,
                {{"one task is left for an order of two", {1}}, {"past the last slot", {2}}, {"negative", {-1}}});
}

TEST_F(ExpressOrders, RefillReplacesTheTasksAndSeesTheInventoryAsItIsNow) {
  ASSERT_TRUE(Try(kInit));  // with the wood for one cola at hand, 102 is as easy as 104
  EXPECT_EQ(TasksOf(0), (Numbers{102, 101}));
  EXPECT_EQ(Order(0).Tid->Value(), Id("Early"));
  // The 102 and 101 being replaced are not offered again. Of 103 and 104, the one that needs no
  // drink is the easier.
  ASSERT_TRUE(Try(kRefill, {0}));
  EXPECT_EQ(TasksOf(0), (Numbers{104}));
  EXPECT_FALSE(Tasks().GetTask(101));

  // Without the wood 102 costs 20 again, more than the 5 of 103, and can no longer come first.
  ASSERT_TRUE(OnWorker([&] { return Inventory().Change(0, {.subTidMap = {{Id("Wood"), 2}}}); }));
  ASSERT_TRUE(Try(kRefill, {0}));
  EXPECT_EQ(TasksOf(0), (Numbers{103, 101}));
}

TEST_F(ExpressOrders, OfferOnlyWhatThePlayerCanMake) {
  Install(
      "table ExpressOrderTaskInfoTable  soda_formula=MakeCola\n  105  other_order_eliminate=103\n"
      "  106  task_unlock=[Gate]\ntable TaskTable\n  105  input=OneCola\n  106  input=OneCola");
  Numbers available;
  // The check needs the parameter of a running flow, so a unit placed ahead of the init step calls
  // it. Failing there ends the flow before an order is made, and the look can be repeated.
  script = [&](ComputeUnitParam& param) {
    available = {101, 103, 104, 105, 106};
    std::erase_if(available, [&](Tid task) { return !ExpressOrderUtility::CheckOrderAvailable(param, task); });
    return ComputeUnit::Fail();
  };
  const auto look = [&] { return Try("Script\n" + std::string(kInit)), available; };

  EXPECT_EQ(look(), (Numbers{101, 103, 104}));
  Set(Prop::G_STUDIED_CONVERSION_FORMULA, IdList::New(Numbers{60}));
  Set(Prop::G_UNLOCKED_RESOURCES, IdList::New(Numbers{40, 41}));
  // Without formula 61 task 103 drops out, which lets 105 in. Without wood (11) unlocked, 104
  // cannot be asked for.
  EXPECT_EQ(look(), (Numbers{101, 105}));
  // The script stands in for a unit of the game, and does not declare what the check reads.
  EXPECT_THAT(TakeErrors(), testing::Each(testing::HasSubstr("Script touches the dynamic property")));
}

TEST_F(ExpressOrders, AreHandedInShippedAndClaimed) {
  ASSERT_TRUE(Try(kInit));
  ExpectRefused(kHandIn, {{"another task is still open", {0}, 0, Naming(101)},
                          {"not of this order", {0}, 0, Naming(103)},
                          {"no such slot", {1}, 0, Naming(101)}});
  // The refused attempt above left nothing behind, so 101 can still be handed in.
  ASSERT_TRUE(Try(kHandInOnly, {0}, Naming(101)));
  EXPECT_FALSE(Output<bool>(ComputeUnitCode::F_EXPRESS_ORDER_INPUT));
  ExpectRefused(kHandInOnly, {{"handed in already", {0}, 0, Naming(101)}});
  ExpectRefused(kClaim, {{"not shipped", {0}}});
  ExpectRefused(kHurry, {{"not shipped", {0}, 0, Showing(0)}});

  ASSERT_TRUE(Try(kHandIn, {0}, Naming(102)));
  EXPECT_TRUE(Output<bool>(ComputeUnitCode::F_EXPRESS_ORDER_INPUT));
  EXPECT_EQ(Output<Tid>(ComputeUnitCode::F_EXPRESS_ORDER_INPUT, OutputMemoryCode::F_EXPRESS_ORDER_INPUT_TASK_TID), 102);
  EXPECT_EQ(Owned("Cola"), 0);
  EXPECT_EQ(Get<Int64>(Prop::F_EXPRESS_ORDER_SHIP_MAIN_EXP), 20);

  // Shipping takes exactly 600 seconds: a claim fails one millisecond before the end and succeeds
  // on it.
  Clock::AdvanceMilliseconds(599'999);
  EXPECT_FALSE(Try(kClaim, {0}));
  Clock::AdvanceMilliseconds(1);
  ASSERT_TRUE(Try(kClaim, {0}));
  EXPECT_EQ(Owned("Gold"), 40);
  EXPECT_EQ(TasksText(), "100:Over");
  EXPECT_EQ(Reports(), (Texts{R"(pelican_order {"order_id":"102,101","order_status":2})",
                              R"(pelican_order {"order_id":"102,101","order_status":3})"}));
  // The slot waits empty for the next order: nothing of this one is left to show.
  const DSExpressOrderData& claimed = Order(0);
  EXPECT_EQ((Numbers{claimed.DeliveryTime->Value(), claimed.ShippingTime->Value(), claimed.Tasks->Count(),
                     claimed.OutputTidCountMap->Count()}),
            (Numbers{0, 0, 0, 0}));
  ExpectRefused(kClaim, {{"claimed already", {0}}});
}

TEST_F(ExpressOrders, ArriveAtOnceIfTheClientKnowsHowLongIsLeft) {
  ASSERT_TRUE(Try(kInit) && Try(kHandInOnly, {0}, Naming(101)) && Try(kHandIn, {0}, Naming(102)));
  // The client may be off by a minute from the 600 seconds left: 539,000 is 61 seconds short,
  // 660,001 one millisecond over. The largest int64 must be refused too, though adding to it would
  // overflow.
  ExpectRefused(kHurry, {{"too little", {0}, 0, Showing(539'000)},
                         {"too much", {0}, 0, Showing(660'001)},
                         {"absurd", {0}, 0, Showing(std::numeric_limits<int64_t>::max())}});
  // Looking for refusals can move the clock, so the time left is worked out anew.
  const int64_t left = Order(0).DeliveryTime->Value() + 600'000 - Time::NowMillisecond();
  ASSERT_TRUE(Try(kHurry, {0}, Showing(left + 60'000)));
  // The unit puts out the real time left, not the client's figure.
  EXPECT_EQ(Output<int64_t>(ComputeUnitCode::F_EXPRESS_ORDER_ACCELERATE), left);
  EXPECT_TRUE(Try(kClaim, {0}));
}

// The shipping time too is drawn by a generator of its own, seeded with the local clock.
TEST_F(ExpressOrders, ShippingTimeIsDrawnByTheClock) {
  Install(R"(
table TaskTable  type=TaskTypeCode.SODA
  Slow = 120
table ExpressOrderUpgradeTable  output=TenGold shipping_time_min=600 shipping_time_max=1600
  Slow  order_array_configs=[Shapes] order_array_configs_weight=[1]
)");
  LogIn({{"Cola", 4}, {"Wood", 2}}, {MakeTask(100, TaskState::Over)});
  Finish("Slow");
  ASSERT_TRUE(Try(kInit) && Try(kHandInOnly, {0}, Naming(101)));
  // The clock must not move between this line and the hand-in that ships the order, or the seed
  // would differ.
  const int64_t seeded = Random(static_cast<uint64_t>(Clock::LocalTicks() % 2147483647)).Int32(600, 1600);
  Random::Script(std::vector<double>(1000, seeded < 1100 ? 0.9 : 0.1));  // what the shared generator would give
  ASSERT_TRUE(Try(kHandIn, {0}, Naming(102)));
  EXPECT_EQ(Order(0).ShippingTime->Value(), seeded);
}

TEST_F(ExpressOrders, DailyTasksReplaceThoseOfTheDayBefore) {
  ASSERT_TRUE(Try("F_EXPRESS_ORDER_DAILY_TASK_FLUSH TASK_LIST=[Monday, 101]"));
  ASSERT_TRUE(Try("F_EXPRESS_ORDER_DAILY_TASK_FLUSH TASK_LIST=[Tuesday]"));
  EXPECT_TRUE(Tasks().GetTask(111) && !Tasks().GetTask(110) && !Tasks().GetTask(101));
  ExpectRefused("F_EXPRESS_ORDER_DAILY_TASK_FLUSH TASK_LIST=[Barred]",
                {{"it will not start", {}, ErrorCode::F_EXPRESS_ORDER_DAILY_TASK_FLUSH_START_TASK_FAIL}});
}

// A look and a task are each drawn by a generator of its own, seeded with the local clock's 100-nanosecond ticks
// modulo 2147483647: orders filled within one tick draw alike, whatever the shared generator would give.
TEST_F(ExpressOrders, OrdersFilledInOneTickDrawAlike) {
  Install(R"(
table ExpressOrderTable  weight=1
  Third = 72
table TaskTable  type=TaskTypeCode.SODA
  Wide = 120
table ExpressOrderArrayConfigTable
  Spread = 81  config_index=[1] order_count=[1] order_difficulty_range=[[0, 1]]
table ExpressOrderUpgradeTable  output=TenGold shipping_time_min=600 shipping_time_max=600
  Wide  order_array_configs=[Spread] order_array_configs_weight=[1]
)");
  LogIn({{"Wood", 100}, {"Stone", 100}}, {MakeTask(100, TaskState::Over)});  // every task as easy: in table order
  Finish("Wide");
  const auto seeded = [](int32_t high) {
    return Random(static_cast<uint64_t>(Clock::LocalTicks() % 2147483647)).Int32(0, high);
  };
  // Each call builds a new generator from the same seed, so all three are first draws: of two
  // looks, since Late needs Gate, of four tasks, and of the three tasks left to the second order.
  const int32_t look = seeded(2), first = seeded(4), second = seeded(3);
  // The shared generator would give another look and another first task.
  const double other = look == 0 ? (first == 2 ? 0.875 : 0.625) : (first == 0 ? 0.375 : 0.125);
  // With look 0 and first 2, for example, 0.875 gives look 1 of 2 and task 3 of 4, where 0.625
  // would have hit task 2 again.
  Random::Script(std::vector<double>(1000, other));

  ASSERT_TRUE(Try("F_EXPRESS_ORDER_INIT DEFAULT_ORDER_COUNT=2"));
  Numbers tasks{101, 102, 103, 104};
  const int64_t firstTask = tasks[first];
  tasks.erase(tasks.begin() + first);
  EXPECT_EQ(TasksOf(0), (Numbers{firstTask}));
  EXPECT_EQ(TasksOf(1), (Numbers{tasks[second]}));
  // Unlike a task, a look is not used up by the first order, so the same draw gives both slots the
  // same one.
  for (const int64_t slot : {0, 1}) EXPECT_EQ(Order(slot).Tid->Value(), Id(look == 0 ? "Early" : "Third")) << slot;
}

}  // namespace
}  // namespace rules::logic
