#include <gmock/gmock.h>

#include "base/system/clock.h"
#include "engine/frame/waiting.h"
#include "project/bound/automation/automation_fixture.h"
#include "project/bound/general/auto_flush.h"
#include "project/common.h"
#include "support/binding/binding_test.h"

namespace project {
namespace {

using State = EntityAutomationState;

/// The automation has 10 bubbles.
class ReservedBubbles : public AutomationTest {
 protected:
  void Pass(int64_t milliseconds) {
    Clock::AdvanceMilliseconds(milliseconds);
    Step(3);
  }
};

TEST_F(ReservedBubbles, OverlappingWindowsAreUsedUpEvenlyAndAShortageShows) {
  LogInAt(std::nullopt);
  const auto used = AddBound("DPUsedPreDeductBubbleCount");
  const auto total = AddBound("DPPreDeductBubbleTotalCount");
  const auto lacking = AddBound("DPAutomationBubbleNoEnough");
  EXPECT_EQ(Shown<Int64>(used), 0);
  EXPECT_EQ(Cast<DPAutoFlushBase>(used)->TimerId(), 0u) << "nothing to follow";
  EXPECT_EQ(Shown<Int64>(total), 0);
  EXPECT_FALSE(Shown<Boolean>(lacking));

  // 4 bubbles over [0, 4 s] and 6 over [2 s, 5 s].
  const int64_t start = Now();
  OnWorker([start] {
    State::AddBubblePreDeduct(5, 4, start, 4000);
    State::AddBubblePreDeduct(6, 6, start + 2000, 3000);
  });
  // Heard on the worker, each waits for the main thread under its own name.
  EXPECT_THAT(Waiting::List(), testing::IsSupersetOf({"callback DPPreDeductBubbleTotalCount.OnPreDeductChanged",
                                                      "callback DPUsedPreDeductBubbleCount.OnPreDeductInfoAdded"}));
  Step(2);
  EXPECT_EQ(Shown<Int64>(total), 10);
  EXPECT_EQ(Shown<Int64>(used), 0);
  Pass(1000);
  EXPECT_EQ(Shown<Int64>(used), 1);
  Pass(2000);
  EXPECT_EQ(Shown<Int64>(used), 3 + 2);
  Pass(3000);
  EXPECT_EQ(Shown<Int64>(used), 10);

  // Taken back after its window, a reservation takes all its bubbles with it.
  OnWorker([] { State::RemoveBubblePreDeduct(5); });
  EXPECT_THAT(Waiting::List(), testing::Contains("callback DPUsedPreDeductBubbleCount.OnPreDeductInfoRemoved"));
  Step(2);
  EXPECT_EQ(Shown<Int64>(used), 6);
  EXPECT_EQ(Shown<Int64>(total), 6);

  OnWorker([] { State::AddBubblePreDeduct(7, 100, 0, 0); });
  Step(2);
  EXPECT_TRUE(Shown<Boolean>(lacking));
  EXPECT_EQ(Shown<Int64>(total), 6);

  // A new provider builds the same schedule from what is reserved.
  const auto later = AddBound("DPUsedPreDeductBubbleCount");
  EXPECT_EQ(Shown<Int64>(later), 6);
}

TEST_F(ReservedBubbles, AReservationBeforeTheScheduleAndOneOfNoLength) {
  LogInAt(std::nullopt);
  const int64_t base = Now() + 10'000;
  const auto at = [&](int64_t time) { Pass(base + time - Now()); };  // frames move the clock a little more
  State::AddBubblePreDeduct(5, 3, base + 1000, 1000);
  const auto used = AddBound("DPUsedPreDeductBubbleCount");
  State::AddBubblePreDeduct(6, 4, base - 14'000, 2000);  // over, and before the first point
  State::AddBubblePreDeduct(7, 2, base, 0);              // used up at once
  Step(2);
  EXPECT_EQ(Shown<Int64>(used), 4);
  EXPECT_NE(Cast<DPAutoFlushBase>(used)->TimerId(), 0u);
  at(500);
  EXPECT_EQ(Shown<Int64>(used), 6);
  at(1450);
  EXPECT_EQ(Shown<Int64>(used), 6 + 1);
  at(2500);
  EXPECT_EQ(Shown<Int64>(used), 9);
}

}  // namespace
}  // namespace project
