/*
 * Runs providers that turn time into values: a flag that holds for a while after a status rises, a
 * pulse that repeats with a period, and the cost of skipping time. Periods are given in
 * milliseconds while the tests step in seconds, and the checks keep clear of the exact end, so
 * single frames spent in between do not matter.
 */
#include "project/bound/shell/shell_fixture.h"
#include "project/common.h"
#include "support/rules/tables.h"

namespace project {
namespace {

using TimeProviders = BindingTest;

TEST_F(TimeProviders, AStatusHoldsForItsTimeOnceItTurnsTrue) {
  const Ref<Boolean> status = Boolean::New(false);
  const Ptr<DataProvider> timing =
      Bound("DPInTimerByStatus", {{"dataProvider", Given(status)}, {"timeDataProvider", Given(Int64::New(3000))}});
  EXPECT_FALSE(Shown<Boolean>(timing));
  status->SetValue(true);
  Step();
  EXPECT_TRUE(Shown<Boolean>(timing));
  // Flipping back and forth neither ends nor restarts it.
  StepSeconds(1);
  status->SetValue(false);
  Step();
  status->SetValue(true);
  Step();
  // About 2.5 of the 3 seconds are over here. After 0.7 more the flag must be down; had the second
  // rise restarted the wait, it would still be up.
  StepSeconds(1.5);
  EXPECT_TRUE(Shown<Boolean>(timing));
  StepSeconds(0.7);
  EXPECT_FALSE(Shown<Boolean>(timing));
}

TEST_F(TimeProviders, AStatusTrueFromTheStartTimesOnlyIfAsked) {
  // With doByInitialize false, a status that is already true counts as no rise and starts nothing.
  for (const bool doByInitialize : {false, true}) {
    const Ptr<DataProvider> timing = Bound("DPInTimerByStatus", {{"dataProvider", Given(Boolean::New(true))},
                                                                 {"timeDataProvider", Given(Int64::New(500))},
                                                                 {"doByInitialize", doByInitialize}});
    EXPECT_EQ(Shown<Boolean>(timing), doByInitialize);
    StepSeconds(0.7);
    EXPECT_FALSE(Shown<Boolean>(timing));
  }
}

TEST_F(TimeProviders, APeriodPulsesAndANewPeriodStartsAgain) {
  const Ref<Int64> period = Int64::New(1000);
  const Ptr<DataProvider> timer =
      Bound("DPTimerByDynamic", {{"dataProvider", Given(period)}, {"stateByInitialize", false}});
  int pulses = 0;
  const Subscription heard = timer->Value()->OnValueChanged.Subscribe(
      [&](Ptr<Object>, const Reference&, const Reference& value) { pulses += value.boolValue() ? 1 : 0; });
  EXPECT_FALSE(Shown<Boolean>(timer));
  StepSeconds(0.9);
  EXPECT_EQ(pulses, 0);
  StepSeconds(0.2);
  EXPECT_EQ(pulses, 1);
  StepSeconds(2);
  // At 3.1 seconds in all, the pulses of seconds 1, 2 and 3 have been heard.
  EXPECT_EQ(pulses, 3);

  period->SetValue(5000);
  Step();
  EXPECT_FALSE(Shown<Boolean>(timer));
}

TEST_F(TimeProviders, SkippingNoTimeCostsNothing) {
  InstallGameContent(R"(
table TimeAccelerateConsumeTable
  1  time=60 consume=10)");
  for (const int64_t time : {0, -5}) {
    EXPECT_EQ(Shown<Int64>(Bound("DPTimeAccelerateCurrencyConsume", {{"dataProvider", Given(Int64::New(time))}})), 0);
  }
  // The exact price is left open; it only has to be above zero.
  EXPECT_GT(Shown<Int64>(Bound("DPTimeAccelerateCurrencyConsume", {{"dataProvider", Given(Int64::New(30000))}})), 0);
}

}  // namespace
}  // namespace project
