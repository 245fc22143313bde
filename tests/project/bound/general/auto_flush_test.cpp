/*
 * Drives a small polling provider to check when the timer base starts, polls and stops. Computing
 * the value starts or stops the timer according to the input; a timer call raises the count and
 * refreshes an existing result, which computes the value again. Starting is therefore repeated on
 * a running timer and must not create another.
 */
#include "project/bound/general/auto_flush.h"
#include "project/common.h"

#include "orvanta/timer/timer_manager.h"
#include "support/binding/binding_test.h"

namespace project {
namespace {

/// Counts the polls; polls while its input is true.
class DPPolledForTest : public ComputedProvider<Int64, DPAutoFlushBase> {
  REFLECTED(DPPolledForTest);

 public:
  Input<Boolean> running;
  int64_t polls = 0;

  using DPAutoFlushBase::StartTimer;
  using DPAutoFlushBase::StopTimer;

 private:
  int64_t Compute() override {
    if (*running) {
      StartTimer();
    } else {
      StopTimer();
    }
    return polls;
  }
  void OnTimer(uint32_t) override {
    ++polls;
    // Before there is a result there is nothing to refresh; the raised count is picked up by the
    // next Compute.
    if (Result()) Refresh();
  }
};

DESCRIBE(DPPolledForTest, "Project.Tarnwick.DataProvider").Relied(FIELD(running));

using AutoFlushTest = BindingTest;

TEST_F(AutoFlushTest, PollsAtItsSpeedWhileItsValueMoves) {
  struct Case {
    DPAutoFlushBase::FlushType flushType;
    // Bounds for two seconds of stepping: Second polls about every half second, so near 4, and
    // Frame, at one poll per 50 ms, comes near 40.
    int64_t minPolls, maxPolls;
  };
  // The wheel ticks every 50 ms, so a frame poll comes once a tick.
  for (const Case& c : {Case{DPAutoFlushBase::FlushType::None, 0, 0}, Case{DPAutoFlushBase::FlushType::Second, 3, 5},
                        Case{DPAutoFlushBase::FlushType::Frame, 30, 42}}) {
    const Ref<Boolean> running = Boolean::New(true);
    const auto polled = AddBound<DPPolledForTest>("DPPolledForTest", {{"running", Given(running)}});
    polled->flushType = c.flushType;
    // The provider was added with its default type, so it is initialized again to take up the new
    // one.
    polled->ReDoInitialize();
    StepSeconds(2);
    EXPECT_GE(polled->polls, c.minPolls) << static_cast<int>(c.flushType);
    EXPECT_LE(polled->polls, c.maxPolls) << static_cast<int>(c.flushType);
    EXPECT_EQ(Shown<Int64>(polled), polled->polls);

    running->SetValue(false);
    Step();
    // The count is taken after the step in which the false input reaches Compute and stops the
    // timer.
    const int64_t stopped = polled->polls;
    StepSeconds(2);
    EXPECT_EQ(polled->polls, stopped) << "polls at rest";
  }
}

TEST_F(AutoFlushTest, OwnsOneTimerAtMost) {
  const Ref<Boolean> running = Boolean::New(false);
  const auto polled = AddBound<DPPolledForTest>("DPPolledForTest", {{"running", Given(running)}});
  EXPECT_EQ(polled->flushType, DPAutoFlushBase::FlushType::Second);
  polled->StopTimer();
  EXPECT_EQ(polled->TimerId(), 0u);

  polled->StartTimer();
  const uint32_t first = polled->TimerId();
  EXPECT_NE(first, 0u);
  polled->StartTimer();
  EXPECT_EQ(polled->TimerId(), first);
  StepSeconds(2);
  EXPECT_LE(polled->polls, 5) << "two timers";

  polled->StopTimer();
  EXPECT_EQ(polled->TimerId(), 0u);
  EXPECT_FALSE(TimerManager::IsRunning(first));
  polled->StartTimer();
  // A start after a stop gets a fresh id, so an id kept from before does not name the new timer.
  EXPECT_NE(polled->TimerId(), first);

  polled->flushType = static_cast<DPAutoFlushBase::FlushType>(7);
  EXPECT_ANY_THROW(polled->StopTimer());
}

}  // namespace
}  // namespace project
