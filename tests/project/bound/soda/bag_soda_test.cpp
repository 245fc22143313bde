/*
 * Checks that the provider keeps showing the latest rise of an amount, both when the number
 * changes in place and when another number object is given.
 */
#include "project/bound/shell/shell_fixture.h"
#include "project/common.h"

namespace project {
namespace {

using testing::ElementsAre;
using BagSoda = BindingTest;

TEST_F(BagSoda, TheLastRiseIsShownUntilTheNext) {
  const Ref<Int64> amount = Int64::New(10);
  const Ptr<DataProvider> change = Bound("DPBagSodaChange", {{"dataProvider", Given(amount)}});
  std::vector<int64_t> shown{Shown<Int64>(change)};
  for (const int64_t next : {15, 12, 20}) {
    amount->SetValue(next);
    Step();
    shown.push_back(Shown<Int64>(change));
  }
  // The fall from 15 to 12 keeps the 5 on show but still moves the base: the next rise is 20 - 12
  // = 8, not 20 - 15.
  EXPECT_THAT(shown, ElementsAre(0, 5, 5, 8));
}

TEST_F(BagSoda, ARebuiltAmountRisesFromTheLastOneAndNoAmountBetweenKeepsTheShownRise) {
  const Ptr<binding::GivenProvider> amount = Given(Int64::New(10));
  const Ptr<DataProvider> change = Bound("DPBagSodaChange", {{"dataProvider", amount}});
  amount->Give(Int64::New(14));
  Step();
  const int64_t before = Shown<Int64>(change);
  std::vector<int64_t> shown;
  for (const Ref<Int64>& next : {Ref<Int64>(), Int64::New(20), Int64::New(18)}) {
    amount->Give(next);
    Step();
    shown.push_back(Shown<Int64>(change));
  }
  // The empty Ref keeps the rise of 4 and does not reset the base, so 20 counts from 14 and gives
  // 6; 18 is a fall and changes nothing.
  EXPECT_THAT(shown, ElementsAre(before, 6, 6));
}

}  // namespace
}  // namespace project
