/*
 * Drives TimerManager and the Timer component with a simulated clock and checks when actions run.
 * The fixture moves the clock to the start of a frame, keeps that time in origin and steps frames
 * by hand; its Add makes a timer that records its tick less origin in runs. The tests add timers,
 * let time go by with Pass or one long frame, and then look at what ran, at IsRunning or at the
 * logged errors.
 */
#include "orvanta/timer/timer.h"

#include "base/system/clock.h"
#include "support/orvanta/runtime_fixture.h"

namespace orvanta {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class TimerTest : public RuntimeTest {
 protected:
  TimerTest() {
    Start();
    // To a frame's start by the whole clock: a test before may have left it past the wrap of the 32-bit tick.
    Clock::AdvanceMilliseconds(Timer::FRAME_TIME - Timer::Now() % Timer::FRAME_TIME);
    origin = Timer::NowTime();
    StepFrames(1, 0);
  }

  /// Records its times, counted from the start of the test.
  uint32_t Add(uint32_t start, uint32_t interval, int32_t repeat) {
    // Both numbers are unsigned 32-bit, so the difference stays right when the tick wraps between
    // origin and the run.
    return TimerManager::Add(
        nullptr, start, interval, repeat, [this](uint32_t tick) { runs.push_back(tick - origin); }, "");
  }
  void Pass(int milliseconds) { StepFrames(milliseconds / 10, 0.01); }

  uint32_t origin;
  std::vector<uint32_t> runs;
};

TEST_F(TimerTest, RunsOnceCountedOrEndlessly) {
  const struct {
    uint32_t start, interval;
    int32_t repeat;
    std::vector<uint32_t> runs;
    bool stillRunning;
  } cases[] = {
      {0, 0, 1, {50}, false},
      {220, 0, 1, {200}, false},
      {100, 200, 3, {100, 300, 500}, false},
      {100, 300, 0, {100, 400, 700, 1000}, true},
  };
  for (const auto& each : cases) {
    Add(50, 0, 1);  // only a tick that finds something counts as having processed its slot
    Pass(50);
    // Drops the run of the timer above and counts from here: a start of 0 runs at 50, and 220
    // falls into the slot at 200. The endless case stands last, as its timer goes on.
    runs.clear();
    origin = Timer::NowTime();

    const uint32_t id = Add(each.start, each.interval, each.repeat);
    Pass(1000);
    EXPECT_EQ(runs, each.runs);
    EXPECT_EQ(TimerManager::IsRunning(id), each.stillRunning);
  }
}

TEST_F(TimerTest, SkipsTheRunsMissedInALongFrameAndCountsThem) {
  const uint32_t five = Add(500, 500, 5);
  const uint32_t three = TimerManager::Add(nullptr, 500, 500, 3, [] {}, "");
  // All five due times, 500 to 2500, lie in this one frame. The action runs at 2530 and once more
  // at 2550; the other three count without running.
  StepFrames(1, 2.53);
  EXPECT_FALSE(TimerManager::IsRunning(three));
  Pass(2000);
  EXPECT_THAT(runs, ElementsAre(2530, 2550));
  EXPECT_FALSE(TimerManager::IsRunning(five));
}

TEST_F(TimerTest, ATickRunsAllItCollectedLastFirst) {
  std::string order;
  uint32_t first = 0, self = 0;
  first = TimerManager::Add(nullptr, 50, 50, 0, [&] { order += "a"; }, "");
  TimerManager::Add(nullptr, 50, 0, 1, [&] { order += "b", TimerManager::Remove(first); }, "");
  self = TimerManager::Add(nullptr, 100, 50, 0, [&] { order += "c", TimerManager::Remove(self); }, "");
  TimerManager::Remove(TimerManager::Add(nullptr, 100, 0, 1, [&] { order += "removed"; }, ""));
  // One frame covers 50 and 100, so a, b and c are collected together. b removes the timer of a,
  // yet a still runs in this tick, and later ticks find nothing left.
  StepFrames(1, 0.1);
  Pass(300);
  EXPECT_EQ(order, "cba");
}

TEST_F(TimerTest, ErrorsAreLoggedAndCountAsRuns) {
  EXPECT_EQ(Add(1000, 0, 0), 0);
  const uint32_t id = TimerManager::Add(nullptr, 50, 50, 2, [] { throw Error("action"); }, "");
  Pass(300);
  EXPECT_FALSE(TimerManager::IsRunning(id));
  EXPECT_THAT(TakeErrors(),
              ElementsAre("定时器参数异常: 1000, 0, 0", testing::HasSubstr("action"), testing::HasSubstr("action")));
}

TEST_F(TimerTest, EndsWithItsOwnerAndWithTheManager) {
  struct Counter : RefCounted {
    void Count() { ++*count; }
    int* count;
  };
  int count = 0;
  auto counter = Make<Counter>();
  counter->count = &count;
  const uint32_t owned = OnWorker([&] { return TimerManager::Add(counter, 50, 50, 0, &Counter::Count, ""); });
  Pass(100);
  // The timer does not keep its owner alive: two runs by 100 ms, none after the reset.
  counter.Reset();
  Pass(100);
  EXPECT_EQ(count, 2);
  EXPECT_FALSE(TimerManager::IsRunning(owned));

  const uint32_t pending = Add(50, 50, 0);
  SingletonManager::Shutdown();
  Pass(100);
  EXPECT_FALSE(TimerManager::IsRunning(pending));
  EXPECT_EQ(Add(50, 50, 0), 0);
  EXPECT_THAT(runs, IsEmpty());
}

TEST_F(TimerTest, ATimerAddedBeforeItsFirstFrameCountsFromThePresent) {
  Pass(2'000);  // far from the clock's zero
  const Ptr<SceneObject> object = SceneObject::Create("Timer");
  const Ptr<Timer> timer = object->AddComponent<Timer>();
  origin = Timer::NowTime();
  timer->Add(500, {.Action = [this](uint32_t tick) { runs.push_back(tick - origin); }, .Interval = 500, .Repeat = 2});
  Pass(1'100);
  EXPECT_THAT(runs, ElementsAre(500, 1'000));
}

TEST_F(TimerTest, DelaysThatReachPastTheWrapOfTheTickWaitTheirTime) {
  // A whole frame at least 1000 ms before the 32-bit tick wraps, so 3000 ms later the tick is a
  // small number that could pass for long gone.
  const int64_t beforeWrap = ((int64_t{1} << 32) - 1'000) / Timer::FRAME_TIME * Timer::FRAME_TIME;
  Clock::AdvanceMilliseconds(beforeWrap - Timer::Now());
  Pass(50);
  origin = Timer::NowTime();
  const uint32_t across = Add(3'000, 0, 1);
  // Above 2^31, where a signed 32-bit difference would turn negative.
  const uint32_t distant = Add(4'000'000'000, 0, 1);
  Pass(1'500);
  EXPECT_THAT(runs, IsEmpty());
  Pass(2'000);
  EXPECT_THAT(runs, ElementsAre(3'000));
  EXPECT_FALSE(TimerManager::IsRunning(across));
  EXPECT_TRUE(TimerManager::IsRunning(distant));
}

}  // namespace
}  // namespace orvanta
