/*
 * Checks how the wait of a suspended flow is shown as time run, time left and total, and how a
 * wait on a status and the present time move on. The flow tests suspend a plot's flow with a given
 * age and skip, then read it through providers that find it by entity and flow tid. Exact figures
 * hold only while no frame moves the clock, so tests that step compare with the elapsed time or a
 * range.
 */
#include "binding/common.h"
#include "binding/provider/entity_provider_test.h"
#include "binding/provider/time/now_time.h"

namespace binding {
namespace {

using FlowTimes = EntityProviderTest;

TEST_F(FlowTimes, ASkipCountsAlsoOnceItHasMadeTheWaitDue) {
  struct Case {
    int64_t ago, skip;
    Numbers remainingRunningTotal;
  };
  // The wait is 60'000 milliseconds. Age 57'000 plus skip 5'000 runs to 62'000, shown uncapped
  // while the remainder stops at 0. A start 4'000 ahead lengthens the remainder to 64'000 but
  // makes no negative running time. The last age puts the start at 0, which reads as a flow not
  // started, without even a total.
  const Case cases[] = {
      {10'000, 0, {50'000, 10'000, 60'000}},  {10'000, 5'000, {45'000, 15'000, 60'000}},
      {57'000, 5'000, {0, 62'000, 60'000}},   {-4'000, 0, {64'000, 0, 60'000}},
      {Time::NowMillisecond(), 0, {0, 0, 0}},
  };
  for (const Case& each : cases) {
    const Ref<Entity> plot = AddEntity(kPlot, {}, farm);
    Suspend(plot, each.ago, each.skip);
    Numbers times;
    for (auto type : {"DPRemainTime", "DPRunningTime", "DPTotalTime"}) {
      times.push_back(Shown<Int64>(AddBound(type, {{"entity", ProviderOf(plot)}, {"flowTid", kGrow}})));
    }
    EXPECT_EQ(times, each.remainingRunningTotal) << each.ago << " " << each.skip;
  }
}

TEST_F(FlowTimes, ATimeBuffOnTheFlowSpeedsUpItsWait) {
  buffs->kinds = {{1, {.type = BuffTypeCode::TIME_PASS, .value = 100}}};
  const Ref<Entity> plot = AddEntity(kPlot, {}, farm);
  const Ref<FlowRunning> flow = Suspend(plot, 10'000, 0);
  Change([&] {
    plot->BuffList()->AddItem(Buff::New(1, 1, INT64_MAX));
    flow->AddBuff(plot->Uid(), 1);
  });
  const FieldValues wait = {{"entity", ProviderOf(plot)}, {"flowTid", kGrow}};
  // Change lets time pass, so the elapsed time is taken from the clock. The value 100 adds 100
  // percent, hence twice that time.
  const int64_t doubled = 2 * (Time::NowMillisecond() - flow->StartTime()->Value());
  EXPECT_EQ(Shown<Int64>(AddBound("DPRunningTime", wait)), doubled);
  EXPECT_EQ(Shown<Int64>(AddBound("DPRemainTime", wait)), 60'000 - doubled);

  // Once the skip and the time that has passed make up the wait, the buff no longer counts.
  const Ref<Entity> skipped = AddEntity(kPlot, {}, farm);
  // 20'000 elapsed and 40'000 skipped already make 60'000. Doubling the elapsed part would show
  // 80'000 instead.
  const Ref<FlowRunning> due = Suspend(skipped, 20'000, 40'000);
  OnWorker([&] { due->AddBuff(plot->Uid(), 1); });  // no frame, so that no time passes
  const FieldValues dueWait = {{"entity", ProviderOf(skipped)}, {"flowTid", kGrow}};
  EXPECT_EQ(Shown<Int64>(AddBound("DPRunningTime", dueWait)), 60'000);
  EXPECT_EQ(Shown<Int64>(AddBound("DPRemainTime", dueWait)), 0);
}

// A buff that slows the time lengthens a wait only until the clock and the skip make it up: a wait due this very
// millisecond is over, whatever the buff would still count.
TEST_F(FlowTimes, ASlowingTimeBuffHoldsAWaitBackUntilTheClockMakesItDue) {
  buffs->kinds = {{1, {.type = BuffTypeCode::TIME_PASS, .value = -50}}};
  struct Case {
    int64_t ago, skip;
    Numbers runningRemaining;
  };
  // The value -50 halves the elapsed time but not the skip: 20'000 / 2 + 30'000 = 40'000. In the
  // last case the unslowed sum of 20'000 and 40'000 reaches the wait, so 60'000 is shown and not
  // 50'000.
  const Case cases[] = {
      {10'000, 0, {5'000, 55'000}}, {20'000, 30'000, {40'000, 20'000}}, {20'000, 40'000, {60'000, 0}}};
  for (const Case& each : cases) {
    const Ref<Entity> plot = AddEntity(kPlot, {}, farm);
    const Ref<FlowRunning> flow = Suspend(plot, each.ago, each.skip);
    OnWorker([&] {  // no frame, so that no time passes
      plot->BuffList()->AddItem(Buff::New(1, 1, INT64_MAX));
      flow->AddBuff(plot->Uid(), 1);
    });
    const FieldValues wait = {{"entity", ProviderOf(plot)}, {"flowTid", kGrow}};
    const Numbers times = {Shown<Int64>(AddBound("DPRunningTime", wait)), Shown<Int64>(AddBound("DPRemainTime", wait))};
    EXPECT_EQ(times, each.runningRemaining) << each.ago << " " << each.skip;
  }
}

TEST_F(FlowTimes, CountdownsTickAndFollowFlowsAndChildren) {
  const Ref<Entity> first = AddEntity(kPlot, {}, farm), second = AddEntity(kPlot, {}, farm);
  auto start = AddBound("DPStartTime", {{"entity", ProviderOf(second)}, {"flowTid", kGrow}});
  Ptr<Object> remaining = AddBound("DPChildFlowRemainTime", {{"entity", ProviderOf(farm)},
                                                             {"childrenEntityTid", kPlot},
                                                             {"flowTid", kGrow},
                                                             {"flushType", FlushType::Second}})
                              ->Value();
  EXPECT_EQ(Shown<Int64>(start), 0);

  const Ref<FlowRunning> flow = Suspend(second, 0, 0);
  StepSeconds(10);
  EXPECT_EQ(Shown<Int64>(start), flow->StartTime()->Value());
  // The first plot has no flow and shows 0. The second may lag by its refresh interval and some
  // frames, so up to 550 milliseconds above 50'000 are allowed.
  EXPECT_THAT(NumbersIn(remaining), testing::ElementsAre(0, testing::AllOf(testing::Ge(50'000), testing::Le(50'550))));

  Change([&] {
    farm->Children()->DelItem(0);
    second->FlowRunningMap()->DelItem(kGrow);
  });
  EXPECT_EQ(NumbersIn(remaining), Numbers{0});
  EXPECT_EQ(Shown<Int64>(start), 0);
}

using StatusWait = BindingTest;

TEST_F(StatusWait, AWaitOutlastsItsStatusUnlessToldToStop) {
  auto status = Boolean::New(true);
  auto wait = [&](bool doByInitialize, bool stopOnFalse) {
    auto made = AddBound("DPWaitByStatus", {{"dataProvider", Given(status)},
                                            {"time", 500u},
                                            {"doByInitialize", doByInitialize},
                                            {"stopOnFalse", stopOnFalse}});
    EXPECT_FALSE(Shown<Boolean>(made));
    return made;
  };
  auto plain = wait(true, false), stopping = wait(true, true), late = wait(false, false);
  auto unsaid = AddBound("DPWaitByStatus", {{"dataProvider", Given(status)}, {"time", 500u}});  // as plain
  // The first read starts the time, as it does inside the lambda for the others, so the providers
  // have to be read before the clock is stepped.
  unsaid->Value();
  auto states = [&] {
    return std::vector<bool>{Shown<Boolean>(plain), Shown<Boolean>(stopping), Shown<Boolean>(late),
                             Shown<Boolean>(unsaid)};
  };
  StepSeconds(0.3);
  status->SetValue(false);
  StepSeconds(0.3);
  // After 0.6 seconds the 500 milliseconds are over for plain, although the status fell at 0.3. By
  // then stopping had given up, and late, which ignores the status it finds at first, has seen no
  // change to true.
  EXPECT_EQ(states(), (std::vector{true, false, false, true}));
  status->SetValue(true);
  StepSeconds(0.3);
  // A new true starts the time over for the four of them, also for those that had ended: false
  // after 0.3 seconds, true after 0.6.
  EXPECT_EQ(states(), (std::vector{false, false, false, false}));
  StepSeconds(0.3);
  EXPECT_EQ(states(), (std::vector{true, true, true, true}));
}

TEST_F(StatusWait, TheTimeIsTheDevicesOrTheServersAndMovesOnAtItsPace) {
  constexpr int64_t kHour = 3'600'000;
  Time::SetServerTime(Time::LocalNowMillisecond() + kHour, 0);
  auto server = AddBound("DPNowTime", {{"flushType", FlushType::Second}}),
       local = AddBound("DPNowTime", {{"timeType", TimeType::Local}, {"flushType", FlushType::Frame}}),
       still = AddBound("DPNowTime");
  const int64_t start = Shown<Int64>(still);
  EXPECT_EQ(Shown<Int64>(server), start);
  EXPECT_EQ(Shown<Int64>(local), start - kHour);
  StepSeconds(2);
  // Each is at most one of its intervals and a frame behind.
  constexpr int64_t kFrame = kFrameSeconds * 1000 + 1;
  EXPECT_NEAR(Shown<Int64>(server), Time::NowMillisecond(), 500 + kFrame);
  EXPECT_NEAR(Shown<Int64>(local), Time::LocalNowMillisecond(), 25 + kFrame);
  EXPECT_EQ(Shown<Int64>(still), start);
}

}  // namespace
}  // namespace binding
