/*
 * Checks the bound values that screens read about express orders: arrival, time left, resources
 * handed in, outputs, daily progress and stamina. The fixture starts the rules on small tables,
 * finishes tasks 51 and 54 and logs in, and the tests build on that state. Each test hands orders
 * or plain numbers to a provider by name, then changes the order, a task or the clock and reads
 * the same provider again, which shows that it follows the change and is not just right when made.
 */
#include "orvanta/time/time.h"
#include "project/bound/world/world_fixture.h"
#include "project/common.h"
#include "rules/structure/records/orders.h"

namespace project {
namespace {

using testing::ElementsAre;
using Orders = Dictionary<int64_t, DSExpressOrder>;

class ExpressOrders : public WorldTest {
 protected:
  void SetUp() override {
    StartSingletons(R"(
table ResourceTable  db_type=2 type=[ResourceTypeCode.MATERIAL]
  Lemon = 12
  Sugar = 11
  Ginger = 13
table ResourcePackageTable
  LemonSugar = 41  resource=[Lemon, Sugar] count=[1, 1]
  GingerOnly = 42  resource=[Ginger] count=[2]
  SugarPinch = 1  resource=[Sugar] count=[1]
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  51
  52
  53
  54  input=LemonSugar
  55  input=GingerOnly
  56  input=SugarPinch
)");
    // Tasks 51 and 54 are over before login. The daily index therefore starts past 51, and 54
    // counts as handed in without a push of its own.
    Held(51, kOver);
    Held(54, kOver);
    LogIn();
    Step();
  }
  /// An order that started shipping `ago` seconds ago (0 for not shipping) and ships for `shipping` seconds.
  static Ref<DSExpressOrder> Order(double ago, int64_t shipping) {
    const Ref<DSExpressOrder> order = DSExpressOrder::New();
    // With `ago` at 0 the delivery time is left untouched, which is what marks an order as not
    // shipping. Tests that want an order sent just now pass 0.001, which is one millisecond.
    if (ago > 0) order->Members().DeliveryTime->SetValue(Time::NowMillisecond() - static_cast<int64_t>(ago * 1000));
    order->Members().ShippingTime->SetValue(shipping);
    return order;
  }
};

TEST_F(ExpressOrders, ShippingCountsDownAndTheEarliestArrivalIsWaitedFor) {
  const Ref<Orders> orders = Orders::New();
  orders->SetItem(1, Order(0.001, 10));
  orders->SetItem(2, Order(0.001, 60));
  // This order has the shortest trip, 5 s, but was never sent. If it were counted, the map would
  // report an arrival before order 1 is due at 10 s.
  orders->SetItem(3, Order(0, 5));
  const Ref<Orders> farAway = Orders::New();
  farAway->SetItem(1, Order(0.001, 31 * 86400));
  const auto arrived = AddBound("DPExpressOrderIsCompleted", {{"orderMapDataProvider", Given(orders)}});
  const auto never = AddBound("DPExpressOrderIsCompleted", {{"orderMapDataProvider", Given(farAway)}});
  const auto remaining = AddBound("DPExpressOrderRemainTime", {{"orderDataProvider", Given(orders->GetItem(1))}});
  const auto idle = AddBound("DPExpressOrderRemainTime", {{"orderDataProvider", Given(orders->GetItem(3))}});
  EXPECT_FALSE(Shown<Boolean>(arrived));
  EXPECT_NEAR(Shown<Int64>(remaining), 10000, 100);
  EXPECT_EQ(Shown<Int64>(idle), 0) << "not shipping";
  StepSeconds(5);
  // The value is refreshed every 500 ms, so it may be up to that much behind the clock; the
  // tolerance of 600 covers one whole step.
  EXPECT_NEAR(Shown<Int64>(remaining), 5000, 600) << "in steps of 500 ms";
  EXPECT_FALSE(Shown<Boolean>(arrived));
  // This brings the total to 10.5 s, past the arrival of order 1 at 10 s, while order 2 still has
  // almost 50 s to go. One arrival is enough to make the map's value true.
  StepSeconds(5.5);
  EXPECT_TRUE(Shown<Boolean>(arrived)) << "the timer for the first arrival";
  EXPECT_EQ(Shown<Int64>(remaining), 0);
  EXPECT_FALSE(Shown<Boolean>(never)) << "more than 30 days away";
}

TEST_F(ExpressOrders, AnOrderWithAMillisecondLeftHasNotArrived) {
  for (const auto& [shipped, arrived] : {std::pair{int64_t{9'999}, false}, std::pair{int64_t{10'000}, true}}) {
    const Ref<DSExpressOrder> order = DSExpressOrder::New();
    order->Members().DeliveryTime->SetValue(Time::NowMillisecond() - shipped);
    order->Members().ShippingTime->SetValue(10);
    const Ref<Orders> orders = Orders::New();
    orders->SetItem(1, order);
    EXPECT_EQ(Shown<Boolean>(AddBound("DPExpressOrderIsCompleted", {{"orderMapDataProvider", Given(orders)}})), arrived)
        << shipped << " ms of 10 s";
  }
}

TEST_F(ExpressOrders, TheSodasHandedInAreTheFirstResourceOfEachTasksPackage) {
  const Ref<DSExpressOrder> order = Order(0, 5);
  // The list order is kept in the result, so 54 comes before 56. Task 54 takes Lemon and Sugar but
  // adds only 12, the first of them; 56 adds 11; 55 is missing until its own input is complete.
  for (const int64_t task : {54, 51, 56, 55}) order->Members().Tasks->AddItem(Int64::New(task));
  Push(56, TaskState::CompleteInput);
  const auto inputs = AddBound("DPExpressOrderInputList", {{"orderDataProvider", Given(order)}});
  EXPECT_THAT(NumbersOf(inputs), ElementsAre(12, 11)) << "51 takes no package, and package 1 is the first of its table";
  // Pushed after the provider was made, so 13 can only appear if the list follows the task's
  // state.
  Push(55, TaskState::CompleteInput);
  EXPECT_THAT(NumbersOf(inputs), ElementsAre(12, 11, 13));
}

TEST_F(ExpressOrders, DailyTasksOrdersAndStamina) {
  const auto daily =
      AddBound("DPExpressDailyIndex", {{"listProvider", Given(List<Int64>::New(std::vector<int64_t>{51, 52, 53}))}});
  // Task 51 is over, so the index stands at 1, on task 52. Finishing 53 early does not move it,
  // and finishing 52 moves it to 2, the place of 53, although that one is over as well.
  EXPECT_EQ(Shown<Int64>(daily), 1);
  Push(53, kOver);
  EXPECT_EQ(Shown<Int64>(daily), 1) << "finished out of order: not seen";
  Push(52, kOver);
  EXPECT_EQ(Shown<Int64>(daily), 2);
  const auto progress = AddBound("DPExpressDailyValue", {{"taskConditionListProvider", Given(List<Int64>::New())},
                                                         {"startValueProvider", Given(Int64::New(40))},
                                                         {"currentValueProvider", Given(Int64::New(55))},
                                                         {"indexProvider", Given(Int64::New(1))}});
  // The progress is the current value less the start value: 55 - 40 = 15.
  EXPECT_EQ(Shown<Int64>(progress), 15);

  const Ref<DSExpressOrder> order = Order(0, 5);
  order->Members().OutputTidCountMap->SetItem(801, 2);
  order->Members().OutputTidCountMap->SetItem(802, 1);
  order->Members().OutputTidCountMap->SetItem(803, 0);
  const auto outputs = AddBound("DPExpressOrderOutputList", {{"orderDataProvider", Given(order)}});
  // Each output is repeated as often as its count says: 801 twice, 802 once, and 803 with a count
  // of 0 not at all.
  EXPECT_THAT(NumbersOf(outputs), ElementsAre(801, 801, 802));
  const Ref<Orders> orders = Orders::New();
  orders->SetItem(1, order);
  const auto started = AddBound("DPExpressOrderStartState", {{"orderMapDataProvider", Given(orders)}});
  int pulses = 0;
  const Subscription counting = Cast<Boolean>(started->Value())->OnValueChanged.Subscribe([&](auto&&...) { ++pulses; });
  order->Members().DeliveryTime->SetValue(Time::NowMillisecond());
  Step();
  // One write of the delivery time notifies twice before the value rests at true, so a listener
  // must expect two calls for one sending.
  EXPECT_EQ(pulses, 2);
  EXPECT_TRUE(Shown<Boolean>(started));

  // 5 stored, 6 an hour, up to 10.
  const Ref<Int64> calculated = Int64::New(Time::NowMillisecond() - 30 * 60 * 1000);
  const auto stamina = AddBound("DPExpressStaminaValue", {{"lastCalculateTimeProvider", Given(calculated)},
                                                          {"lastCalculateStaminaProvider", Given(Double::New(5))},
                                                          {"staminaMaxProvider", Given(Double::New(10))},
                                                          {"speedProvider", Given(Double::New(6))}});
  // Half an hour at 6 an hour adds 3 to the stored 5. The tolerance of 0.01 equals six seconds of
  // refill, room enough for the time the test itself takes.
  EXPECT_NEAR(Shown<Double>(stamina), 8, 0.01);
  // Fifty minutes add 5, which brings the stored 5 to the maximum of 10.
  calculated->SetValue(Time::NowMillisecond() - 50 * 60 * 1000);
  Step();
  EXPECT_DOUBLE_EQ(Shown<Double>(stamina), 10);
}

// Below the maximum the stamina refills as the clock runs, and stops at the maximum.
TEST_F(ExpressOrders, TheStaminaRefillsAsTimeGoesByUpToItsMaximum) {
  // 5 stored now, one a second, up to 6.8: a tick oversteps it.
  const auto stamina =
      AddBound("DPExpressStaminaValue", {{"lastCalculateTimeProvider", Given(Int64::New(Time::NowMillisecond()))},
                                         {"lastCalculateStaminaProvider", Given(Double::New(5))},
                                         {"staminaMaxProvider", Given(Double::New(6.8))},
                                         {"speedProvider", Given(Double::New(3600))}});
  EXPECT_NEAR(Shown<Double>(stamina), 5, 0.01);
  StepSeconds(1.2);
  // A fully fresh value would be 6.2 here. The lower bound accepts one that was last refreshed up
  // to 0.3 s ago.
  EXPECT_GT(Shown<Double>(stamina), 5.9);
  EXPECT_LT(Shown<Double>(stamina), 6.3);
  StepSeconds(3);
  // After 4.2 s the refill alone would give 9.2, so an exact 6.8 shows that the value is cut to
  // the maximum and not left where the last tick put it.
  EXPECT_DOUBLE_EQ(Shown<Double>(stamina), 6.8);
}

}  // namespace
}  // namespace project
