#include "rules/common.h"
#include "rules/structure/records/orders.h"
#include "support/base/clock_seeded.h"
#include "support/rules/feature_test.h"

namespace rules::logic {
namespace {

constexpr std::string_view kBegin = "F_TIME_BOUND_ORDER_CHALLENGE_FLUSH TIME=given.1";
constexpr std::string_view kFill = "F_TIME_BOUND_ORDER_INPUT INDEX=given.1";
constexpr std::string_view kSettle =
    "F_TIME_BOUND_ORDER_CHALLENGE_CHECK TIME=given.1\nF_TIME_BOUND_ORDER_CHALLENGE_SETTLE TIME=given.1";
constexpr std::string_view kCollect = "F_TIME_BOUND_ORDER_CHALLENGE_GET_REWARD TIME=given.1";

/// One to four orders over two equal levels, with a minute to fill them and ten seconds to wait.
class TimeBoundOrders : public FeatureTest {
 protected:
  void SetUp() override {
    StartFeature("CURRENT_TIME_BOUND_ORDER_CHALLENGE G_UNLOCKED_RESOURCES", R"(
table TimeBoundOrderChallengeTable  order_count_range=[1, 4] order_material_count=8
  Worthless = 1  condition=Gate order_total_worth=0
  Plain = 2  order_total_worth=100 time_limit=60 settle_time=10 rate_of_completion=[0.5, 1] reward=[TwoWood, TenGold]
table OrderDifficultyLevelTable  worth_weight=1 count_weight=1
  Easy = 5
  Hard = 6
table OrderMaterialInfoTable
  Wood  worth=10 difficulty=Easy buff_currency_count=3
  13  worth=1000 difficulty=Easy
  Stone  worth=0.01 difficulty=Hard
  Twig = 14  worth=12.5 difficulty=Easy
  Bundle = 15  worth=150 difficulty=Easy
)");
    Set(Prop::G_UNLOCKED_RESOURCES, IdList::New(Numbers{13, 12, 11}));
  }

  /// At the time 1000. The count is drawn by a generator of its own, seeded with the clock's ticks: the clock is moved
  /// to a tick where it draws `orders`, and the shared generator, scripted to another count, has no say.
  void Begin(int orders) {
    MoveClockUntil([&](Random& random) { return random.Int64(1, 5) == orders; });
    Draw(std::vector<double>(1 + orders, orders == 4 ? 0.0 : 0.999));
    ASSERT_TRUE(Try(kBegin, {1000}));
    Random::Script({});
  }
  /// "index:material*count"
  Texts Orders() {
    Texts texts;
    const auto challenge = Cast<DSTimeBoundOrderChallenge>(Property(Prop::CURRENT_TIME_BOUND_ORDER_CHALLENGE));
    for (const Ref<DSTimeBoundOrder>& order : challenge->Members().OrderList) {
      const auto& [index, tid, count, over] = order->Members();
      texts.push_back(Format("{0}:{1}*{2}", index->Value(), tid->Value(), count->Value()));
    }
    return texts;
  }
  Tid Collected(int64_t time) {
    return Try(kCollect, {time}) ? Output<Tid>(ComputeUnitCode::F_TIME_BOUND_ORDER_CHALLENGE_GET_REWARD) : -1;
  }
};

TEST_F(TimeBoundOrders, ShareTheWorthOutAndRoundHalvesToEven) {
  Begin(3);  // 1.5 a level makes 2; 25 an order makes 2.5 wood, and more stone than an order may ask for
  EXPECT_EQ(Orders(), (Texts{"-1:11*2", "0:11*2", "1:12*8"}));
  ExpectRefused(kBegin, {{"one is under way", {1000}}});
}

// A material worth exactly the least of the range is in it: the range is only widened where none is.
TEST_F(TimeBoundOrders, TakeAMaterialAtTheEdgeOfTheirRangeOfWorth) {
  // One order of 100, for 12.5 to 100 a piece. Were the range widened, the bundle would come first in it, and the
  // level's draw, from a generator seeded in the same tick as the count's, would take it.
  Set(Prop::G_UNLOCKED_RESOURCES, IdList::New(Numbers{15, 14}));
  Begin(1);
  EXPECT_THAT(Orders(), ElementsAre(testing::EndsWith(":14*8")));
}

TEST_F(TimeBoundOrders, AreSettledAtTheDeadlineByTheShareHandedIn) {
  Begin(4);
  ASSERT_TRUE(Try(kFill, {0}) && Try(kFill, {-1}));
  EXPECT_EQ(Output<CountMap>(ComputeUnitCode::F_TIME_BOUND_ORDER_INPUT).At(Id("Wood")), 2);
  EXPECT_EQ(Output<int64_t>(ComputeUnitCode::F_TIME_BOUND_ORDER_INPUT, 2), 3);
  ExpectRefused(kFill, {{"no such order", {3}}});
  ExpectRefused(kSettle, {{"there is time left", {60'999}}});

  ASSERT_TRUE(Try(kSettle, {500'000}));
  EXPECT_TRUE(Output<bool>(ComputeUnitCode::F_TIME_BOUND_ORDER_CHALLENGE_CHECK)) << "the flow is told that it settles";
  ExpectRefused(kSettle, {{"settled already", {500'000}}});
  EXPECT_EQ(Collected(70'999), -1);
  EXPECT_EQ(Collected(71'000), Id("TwoWood"));
  EXPECT_TRUE(Try(kBegin, {80'000}));
}

// Unsettled, it dates from 0: once the waiting time has passed from then it goes, with no reward, orders open or not.
TEST_F(TimeBoundOrders, NeverSettledAreGivenUpForNothingAfterTheWaitingTime) {
  Begin(4);
  ASSERT_TRUE(Try(kFill, {0}));
  EXPECT_EQ(Collected(9'999), -1);
  EXPECT_TRUE(Property(Prop::CURRENT_TIME_BOUND_ORDER_CHALLENGE));
  EXPECT_EQ(Collected(10'000), 0);
  EXPECT_FALSE(Property(Prop::CURRENT_TIME_BOUND_ORDER_CHALLENGE));
  EXPECT_TRUE(Try(kBegin, {20'000}));
}

TEST_F(TimeBoundOrders, WithNothingOpenAreSettledAtOnce) {
  Begin(1);  // 0.5 a level makes 0
  EXPECT_EQ(Orders(), Texts());
  ASSERT_TRUE(Try(kSettle, {2000}));
  EXPECT_EQ(Collected(12'000), Id("TenGold"));
}

TEST_F(TimeBoundOrders, NeedMaterialsAndAWorth) {
  Finish("Gate");
  // Four orders, so that each level has at least one. A refusal looked for in the usual way would settle first, and
  // the clock would move on.
  MoveClockUntil([](Random& random) { return random.Int64(1, 5) == 4; });
  Draw({0, 0});
  EXPECT_FALSE(Try(kBegin, {1000})) << "no range of worth would ever hold a material";
  EXPECT_FALSE(Property(Prop::CURRENT_TIME_BOUND_ORDER_CHALLENGE));
  Random::Script({});
  LogIn();
  Set(Prop::G_UNLOCKED_RESOURCES, IdList::New(Numbers{10}));
  ExpectRefused(kBegin, {{"no material is unlocked", {1000}}});
}

}  // namespace
}  // namespace rules::logic
