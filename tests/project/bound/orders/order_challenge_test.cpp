/*
 * Checks how the share of finished orders in a timed challenge turns into a grade text and a
 * reward package. One provider counts the finished orders, and the grade and reward providers take
 * that count together with the challenge, so a change in an order reaches them through the count.
 * The tests cover the thresholds first, then which changes keep the count's value object and which
 * replace it.
 */
#include "project/common.h"
#include "rules/structure/records/orders.h"
#include "support/binding/binding_test.h"
#include "support/rules/tables.h"

namespace project {
namespace {

class OrderChallenge : public BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    InstallGameContent(R"(
table TimeBoundOrderChallengeTable
  1  rate_of_completion=[0, 0.5, 1] grade_text=[61, 62, 63] reward=[71, 72, 73]
  2  rate_of_completion=[0.3, 0.6] grade_text=[61, 62] reward=[71, 72]
  3  rate_of_completion=[0.5, 0.3] grade_text=[61, 62] reward=[71, 72]
  4  rate_of_completion=[0, 1] grade_text=[61] reward=[71]
)");
  }

  /// A challenge of that row with `orders` orders, the first `finished` of them over.
  static Ref<DSTimeBoundOrderChallenge> Challenge(Tid tid, int orders, int finished) {
    const Ref<DSTimeBoundOrderChallenge> challenge = DSTimeBoundOrderChallenge::New();
    challenge->Members().Tid->SetValue(tid);
    for (int i = 0; i < orders; ++i) {
      const Ref<DSTimeBoundOrder> order = DSTimeBoundOrder::New();
      // The finished orders come first in the list, so a test that starts with none finished can
      // complete them one by one by index.
      order->Members().Over->SetValue(i < finished);
      challenge->Members().OrderList->AddItem(order);
    }
    return challenge;
  }
};

TEST_F(OrderChallenge, TheShareOfFinishedOrdersReachesAGradeAndAReward) {
  // The share is compared with the thresholds in row order, and reaching one exactly is enough. In
  // row 1, 4 of 10 gives 0.4, which passes 0 but not 0.5, so the first grade holds with 61 and 71;
  // 5 of 10 gives 0.5 and the second, 62 and 72. A result of 0 means no grade was reached or
  // nothing is named for it.
  const struct {
    Tid tid;
    int orders, finished;
    int64_t grade, reward;
  } cases[] = {
      {1, 10, 4, 61, 71}, {1, 10, 5, 62, 72}, {1, 10, 10, 63, 73},
      {2, 10, 2, 0, 0},   {1, 0, 0, 63, 73},  // no orders: 0 / 0 is below no threshold, so the last one is reached
      {2, 0, 0, 62, 72},                      // also where a share of 0 would reach none
      {9, 10, 10, 0, 0},                      // a challenge without a row
      {3, 10, 4, 0, 0},                       // short of the first threshold, as the settlement stops there
      {4, 10, 10, 0, 0},                      // a grade the row names no text or reward for
  };
  for (const auto& [tid, orders, finished, grade, reward] : cases) {
    const Ptr<DataProvider> challenge = Given(Challenge(tid, orders, finished));
    const auto count = AddBound("DPTimeBoundOrderChallengeOverCount", {{"challengeProvider", challenge}});
    // Both providers get the same count provider, so text and reward are worked out from one
    // number and cannot disagree about how many orders are over.
    const FieldValues inputs = {{"challengeProvider", challenge}, {"overCountProvider", count}};
    const auto gradeText = AddBound("DPTimeBoundOrderChallengeGradeText", inputs);
    const auto package = AddBound("DPTimeBoundOrderChallengeRewardPackage", inputs);
    EXPECT_EQ(Shown<Int64>(count), finished) << tid << " " << orders;
    EXPECT_EQ(Shown<Int64>(gradeText), grade) << tid << " " << finished << "/" << orders;
    EXPECT_EQ(Shown<Int64>(package), reward) << tid << " " << finished << "/" << orders;
  }
}

TEST_F(OrderChallenge, AFinishedOrderIsCountedInPlaceAndMovesTheGrade) {
  const Ref<DSTimeBoundOrderChallenge> challenge = Challenge(1, 2, 0);
  const auto count = AddBound("DPTimeBoundOrderChallengeOverCount", {{"challengeProvider", Given(challenge)}});
  const auto grade = AddBound("DPTimeBoundOrderChallengeGradeText",
                              {{"challengeProvider", Given(challenge)}, {"overCountProvider", count}});
  // Kept to compare at the end: the count must change inside this object, so that whoever holds it
  // sees the new number.
  const Ptr<Object> value = count->Value();
  for (const auto& [order, finished, expected] :
       std::vector<std::tuple<int, int64_t, int64_t>>{{0, 1, 62}, {1, 2, 63}}) {
    // Row 1 has its thresholds at 0, 0.5 and 1. The first order makes 1 of 2, a share of 0.5 and
    // grade 62; the second makes 2 of 2 and grade 63.
    challenge->Members().OrderList->GetItem(order)->Members().Over->SetValue(true);
    Step();
    EXPECT_EQ(Shown<Int64>(count), finished);
    EXPECT_EQ(Shown<Int64>(grade), expected);
  }
  EXPECT_TRUE(Same(value, count->Value()));
}

TEST_F(OrderChallenge, AChangedChallengeStartsTheCountAfreshAndTheGradeFollowsEachChange) {
  const Ref<DSTimeBoundOrderChallenge> challenge = Challenge(1, 2, 0);
  const auto count = AddBound("DPTimeBoundOrderChallengeOverCount", {{"challengeProvider", Given(challenge)}});
  const auto grade = AddBound("DPTimeBoundOrderChallengeGradeText",
                              {{"challengeProvider", Given(challenge)}, {"overCountProvider", count}});
  Ptr<Object> counted = count->Value(), graded = grade->Value();

  challenge->Members().OrderList->GetItem(0)->Members().Over->SetValue(true);
  Step();
  EXPECT_TRUE(Same(counted, count->Value())) << "a flag counts in place";
  EXPECT_FALSE(Same(graded, grade->Value())) << "a new count makes a new grade";
  EXPECT_EQ(Shown<Int64>(grade), 62);
  // Only the grade is fetched again, as its object was just replaced. The count still lives in the
  // object taken at the start, which the next check relies on.
  graded = grade->Value();

  // The providers keep the same challenge reference and only its value is swapped, here for one
  // with both orders over. The count then comes in a new object, so one held from before would no
  // longer follow.
  challenge->SetValue(Challenge(1, 2, 2)->Value());
  Step();
  EXPECT_FALSE(Same(counted, count->Value())) << "a new challenge makes a new count";
  EXPECT_EQ(Shown<Int64>(count), 2);
  EXPECT_FALSE(Same(graded, grade->Value()));
  EXPECT_EQ(Shown<Int64>(grade), 63);
}

}  // namespace
}  // namespace project
