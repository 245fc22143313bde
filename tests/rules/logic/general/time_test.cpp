/*
 * Runs the time steps at chosen moments and compares their verdicts, recorded times, prices and
 * skipped waits with worked values. A test installs small tables and flows as text, moves the
 * clock, starts steps with RunSteps and repeats the same steps with RunAgain. State carries over
 * from one run to the next: refresh times and queues stay in dynamic properties, and a running
 * flow keeps its skipped time in SkipDuration. The order of the calls within a test therefore
 * matters.
 */
#include "orvanta/time/time.h"
#include "rules/common.h"
#include "rules/logic/base/game_unit.h"
#include "rules/logic/general/flush_time.h"
#include "rules/logic/general/time_accelerate.h"
#include "support/rules/game_logic_test.h"
#include "support/rules/recorded_analytics.h"

namespace rules::logic {
namespace {

using testing::ElementsAre;

class TimeUnitTest : public GameLogicTest {
 protected:
  /// Monday 2024-01-01 00:00 in UTC+8.
  static constexpr int64_t kMonday = 1'704'038'400'000;
  // Hours count from kMonday, so 24 is Tuesday's midnight, 168 the next Monday's and -12 Sunday
  // noon. Rounding keeps a fraction such as 10.001 h at its exact 36,003,600 ms, where a plain
  // cast could lose a millisecond.
  static int64_t Hour(double hours) { return kMonday + std::llround(hours * 3'600'000); }
  // Repeats the steps of the last RunSteps, so that call must come first. The server time stays at
  // the given hour afterwards.
  bool PassesAt(double hours) {
    Time::SetServerTime(Hour(hours), 0);
    return RunAgain();
  }
  // The rows are out of order by time, and two of them stand for 60 s. The first of those two
  // counts, so a wait costs one Sand for six seconds: 60 s cost 10 and 120 s cost 20. Sand has the
  // tid 5, which is the key in the dumped price maps below.
  void InstallPrices() {
    Install(R"(
      table TimeAccelerateConsumeTable
        1  time=120 consume=20
        2  time=60 consume=10
        3  time=60 consume=99
      table ResourceTable
        Sand = 5  db_type=2
    )");
  }
};

// The property holds the moment up to which refreshes are used up. A check passes when the latest
// refresh is later than that, then moves it forward, so several missed refreshes give a single
// pass.
TEST_F(TimeUnitTest, ARefreshPassesOnceForEachMomentEvenIfItIsLate) {
  Install("properties Own = 1\n  LAST_TIME_FOR_FIXED_EVERYDAY\n  LAST_TIME_FOR_FIXED_EVERY_WEEK");
  Time::SetServerTime(Hour(1), 0);
  // The points are noon and five in the morning, in no order. Nothing is recorded yet, so the
  // check passes at once and notes the present hour 1, not the refresh of Sunday noon.
  EXPECT_TRUE(RunSteps("FLUSH_TIME_CHECK_FOR_FIXED_EVERYDAY TIME=[43200, 18000]"));
  // Each step is the hour, the verdict and the hour recorded afterwards. At 13 the record becomes
  // 12, the moment of the refresh and not of the check. By hour 75, Thursday at three, the
  // refreshes at 29, 36, 53 and 60 have been missed; one pass uses them all up and records 60.
  const std::tuple<double, bool, double> steps[] = {{4, false, 1},   {5, true, 5},   {11, false, 5}, {13, true, 12},
                                                    {28, false, 12}, {75, true, 60}, {76, false, 60}};
  for (const auto& [hour, passes, noted] : steps) {
    EXPECT_EQ(PassesAt(hour), passes) << hour;
    EXPECT_EQ(Get<Int64>(DynamicPropertyCode::LAST_TIME_FOR_FIXED_EVERYDAY), Hour(noted)) << hour;
  }

  // With an empty list the week turns at Monday's midnight. The first run passes because nothing
  // is recorded, hour 167 is still in the same week, and hour 200 finds the turn at 168.
  EXPECT_TRUE(RunSteps("FLUSH_TIME_CHECK_FOR_FIXED_EVERY_WEEK TIME=[]"));
  EXPECT_FALSE(PassesAt(167));
  EXPECT_TRUE(PassesAt(200));
  EXPECT_EQ(Get<Int64>(DynamicPropertyCode::LAST_TIME_FOR_FIXED_EVERY_WEEK), Hour(168));
}

// The latest refresh is the one whose moment has come, even this very millisecond.
TEST_F(TimeUnitTest, TheLatestRefreshIsOneThatComesThisMillisecond) {
  // At exactly five the refresh of five counts; a millisecond earlier the latest one is noon of
  // the day before, hour -12. Midnight also falls back to that noon, as no point of the new day
  // has come yet.
  const std::pair<int64_t, double> cases[] = {{Hour(5), 5},      {Hour(5) - 1, -12}, {Hour(12), 12},
                                              {Hour(12) - 1, 5}, {Hour(0), -12},     {Hour(23), 12}};
  for (const auto& [now, latest] : cases) {
    EXPECT_EQ(LatestDailyRefresh({43200, 18000}, now), Hour(latest)) << now - kMonday;
  }
}

TEST_F(TimeUnitTest, ARefreshPointPastTheEndOfTheDayCountsForTheMomentItNames) {
  // 90000 s is one in the morning of the next day, so yesterday's such point is one this morning.
  Install("properties Own = 1\n  LAST_TIME_FOR_FIXED_EVERYDAY");
  // The run at midnight records hour 0. At hour 10 the later of the two candidates is today's 0
  // and yesterday's 90000 s, which is hour 1, so the check passes again and records 1.
  Time::SetServerTime(Hour(0), 0);
  EXPECT_TRUE(RunSteps("FLUSH_TIME_CHECK_FOR_FIXED_EVERYDAY TIME=[0, 90000]"));
  EXPECT_TRUE(PassesAt(10));
  EXPECT_EQ(Get<Int64>(DynamicPropertyCode::LAST_TIME_FOR_FIXED_EVERYDAY), Hour(1));
  EXPECT_FALSE(PassesAt(11));
}

// Start and end times are paired by index: ten to twelve, and 22 to two in the morning. An end
// smaller than its start belongs to the next day, which is why hour 25 passes. A time equal to
// either bound is outside.
TEST_F(TimeUnitTest, WindowsExcludeTheirBoundsAndMayCrossMidnight) {
  // The result is not checked here, as this call just sets the steps that PassesAt repeats.
  RunSteps("FLUSH_TIME_CHECK_IN_RANGE START_TIME=[36000, 79200] END_TIME=[43200, 7200]");
  for (const double hour : {10.001, 11.999, 23.0, 25.0}) EXPECT_TRUE(PassesAt(hour)) << hour;
  for (const double hour : {10.0, 12.0, 22.0, 26.0, 27.0}) EXPECT_FALSE(PassesAt(hour)) << hour;
  EXPECT_EQ(ErrorId(), ErrorCode::FLUSH_TIME_CHECK_IN_RANGE_NOW_TIME_NOT_IN_RANGE);

  // The weekly window counts seconds from Monday's midnight, so 432000 to 604800 covers Saturday
  // and Sunday. In the list of days 0 is Sunday and 5 is Friday. Friday fails the window, Saturday
  // fails the list, and Sunday alone satisfies both steps.
  RunSteps(
      "FLUSH_TIME_CHECK_IN_RANGE_FOR_WEEK START_TIME=[432000] END_TIME=[604800]\nFLUSH_TIME_CHECK_FOR_WEEK_DAY "
      "WEEK_DAY_LIST=[0, 5]");
  EXPECT_FALSE(PassesAt(4 * 24 + 1));
  EXPECT_FALSE(PassesAt(5 * 24 + 1));
  EXPECT_TRUE(PassesAt(6 * 24 + 1));
}

// The day is cut at midnight in UTC+8, not in UTC, where kMonday is four in the afternoon. Hour
// 23.999 still yields Monday's start, and hour 24 yields a start 86,400 s later.
TEST_F(TimeUnitTest, TheDaysStartIsTheLastMidnightInSeconds) {
  constexpr int64_t kMondaySecond = kMonday / 1000;
  const std::pair<double, int64_t> moments[] = {
      {0, kMondaySecond}, {13.5, kMondaySecond}, {23.999, kMondaySecond}, {24, kMondaySecond + 86'400}};
  for (const auto& [hour, start] : moments) {
    Time::SetServerTime(Hour(hour), 0);
    ASSERT_TRUE(RunSteps("TIME_NOW_DAY_ZERO_TIME"));
    EXPECT_EQ(Output<int64_t>(ComputeUnitCode::TIME_NOW_DAY_ZERO_TIME), start) << hour;
  }
}

TEST_F(TimeUnitTest, ThePriceFollowsTheTableAndIsRoundedUp) {
  // Without any price rows a wait costs nothing, so this line must run before the prices are
  // installed.
  EXPECT_EQ(CUTimeAccelerateCalculateTimeCurrency::CalcCurrency(5000), 0);
  InstallPrices();
  // Time is first cut to whole seconds, then the price is rounded up. So 999 ms are 0 s and free,
  // 1 s costs 10/60 and becomes 1, and 60.5 s cost the same 10 as 60 s. 61 s cost 10.17, hence 11.
  // Past the last row the price keeps rising: 180 s cost 30.
  const std::pair<int64_t, int64_t> prices[] = {{-1, 0},      {999, 0},     {1000, 1},    {30'000, 5},
                                                {60'500, 10}, {61'000, 11}, {90'001, 15}, {180'000, 30}};
  for (const auto& [time, price] : prices)
    EXPECT_EQ(CUTimeAccelerateCalculateTimeCurrency::CalcCurrency(time), price) << time;
}

TEST_F(TimeUnitTest, ThePriceRisesTowardsTheNearestRowAboveWhateverTheTablesOrder) {
  Install(R"(
    table TimeAccelerateConsumeTable
      1  time=600 consume=600
      2  time=60 consume=10
  )");
  EXPECT_EQ(CUTimeAccelerateCalculateTimeCurrency::CalcCurrency(30'000), 5);
  // Between two rows the price runs in a straight line: 10 + 590 * 60 / 540 is 75.56, rounded up
  // to 76. The row for 600 s comes first in the table, so taking rows in table order would give
  // another result.
  EXPECT_EQ(CUTimeAccelerateCalculateTimeCurrency::CalcCurrency(120'000), 76);
}

TEST_F(TimeUnitTest, ARowAtNoTimeIsTheLeastThatAnyWaitCosts) {
  Install(R"(
    table TimeAccelerateConsumeTable
      1  time=0 consume=5
      2  time=60 consume=65
  )");
  // One millisecond is cut to 0 s, yet it is a wait, so it costs the 5 of the row at zero. No wait
  // at all stays free. 30 s lie halfway between 5 and 65, which gives 35.
  const std::pair<int64_t, int64_t> prices[] = {{-1, 0}, {0, 0}, {1, 5}, {30'000, 35}};
  for (const auto& [time, price] : prices)
    EXPECT_EQ(CUTimeAccelerateCalculateTimeCurrency::CalcCurrency(time), price) << time;
}

TEST_F(TimeUnitTest, PayingSkipsWhatIsLeftOfAnotherFlowsWait) {
  const auto analytics = RecordedAnalytics::Start();
  InstallPrices();
  Install("extend Subject\n  flow Work = 501\n    Wait static.1=120000");
  LogIn({{"Sand", 14}});
  // Work is not running yet, so there is no wait to price and the steps fail. They are still the
  // ones that RunAgain repeats below.
  EXPECT_FALSE(RunSteps(
      "TIME_ACCELERATE_CALCULATE_TIME_CURRENCY_FOR_FLOW FLOW=Work CURRENCY=Sand\nRESOURCE_HANDLE_INPUT CONTAINER=1"));
  Run(Subject(), "Subject.Work");
  const Ref<FlowRunning> wait = Subject()->FlowRunningMap()->GetItem(501);

  // 90 s are left and cost 15, more than the 14 Sand owned. The failed payment must leave the
  // skipped time at 0, or the wait would be shortened for free.
  Clock::Advance(30);
  EXPECT_FALSE(RunAgain());
  EXPECT_EQ(wait->SkipDuration()->Value(), 0);
  // Now 60 s are left for 10 Sand, and the payment skips them. The next run finds nothing left of
  // the wait, so it passes without taking Sand or sending a second report: 14 - 10 leaves 4.
  Clock::Advance(30);
  EXPECT_TRUE(RunAgain());
  EXPECT_TRUE(RunAgain());
  EXPECT_EQ(Owned("Sand"), 4);
  EXPECT_EQ(wait->SkipDuration()->Value(), 60'000);
  Settle();
  EXPECT_THAT(analytics->Take(),
              ElementsAre(Format(R"(sands_cost {{"sands_action":2,"item_id":{0},"time_left":60000,"sands_num":10}})",
                                 Id("Subject"))));
}

// Two accelerations of one request are reported when it succeeds, the later one first.
TEST_F(TimeUnitTest, TheLaterOfTwoAccelerationsIsReportedFirst) {
  const auto analytics = RecordedAnalytics::Start();
  InstallPrices();
  LogIn({{"Sand", 14}});
  Give({int64_t{30'000}, int64_t{60'000}});
  // No step takes the input here, so the 14 Sand need not cover the two prices, 5 and 10.
  EXPECT_TRUE(
      RunSteps("TIME_ACCELERATE_CALCULATE_TIME_CURRENCY CURRENCY=Sand TIME=given.1\n"
               "TIME_ACCELERATE_CALCULATE_TIME_CURRENCY CURRENCY=Sand TIME=given.2"));
  Settle();
  const auto report = [&](int64_t time, int64_t price) {
    return Format(R"(sands_cost {{"sands_action":2,"item_id":{0},"time_left":{1},"sands_num":{2}}})", Id("Subject"),
                  time, price);
  };
  EXPECT_THAT(analytics->Take(), ElementsAre(report(60'000, 10), report(30'000, 5)));
}

TEST_F(TimeUnitTest, AFlowWhoseWaitHasNotStartedOrHasNoLengthHasNothingToSkip) {
  InstallPrices();
  Install("extend Subject\n  flow Work = 501\n    Wait static.1=60000");
  Run(Subject(), "Subject.Work");
  const Ref<FlowRunning> wait = Subject()->FlowRunningMap()->GetItem(501);
  Give({int64_t{30'000}});
  // A start of 0 stands for a wait that has not begun. In both cases the chosen 30 s would
  // otherwise cost 5, so the empty price map shows that the flow's wait is looked at before the
  // chosen time is priced.
  for (const auto& [start, duration] : {std::pair{int64_t{0}, int64_t{60'000}}, {kStartTime, int64_t{0}}}) {
    OnWorker([&] {
      wait->StartTime()->SetValue(start);
      wait->Duration()->SetValue(duration);
    });
    EXPECT_TRUE(
        RunSteps("TIME_ACCELERATE_CALCULATE_TIME_CURRENCY_CUSTOM_TIME_FOR_FLOW FLOW=Work CURRENCY=Sand TIME=given.1"))
        << start;
    EXPECT_EQ(Dump(reached->record->ResourceTidCountMap()), "{}") << start;
    EXPECT_EQ(wait->SkipDuration()->Value(), 0) << start;
  }
}

TEST_F(TimeUnitTest, WithoutAQueueOnlyTheWaitIsPriced) {
  InstallPrices();
  Install("extend Subject\n  flow Work = 501\n    Wait static.1=60000");
  Run(Subject(), "Subject.Work");
  // No queue is set, so the 60 s of the wait are all there is to price: 10 Sand.
  EXPECT_TRUE(RunSteps("TIME_ACCELERATE_CALCULATE_TIME_CURRENCY_FOR_FLOW_TO_CONVERSION FLOW=Work CURRENCY=Sand"));
  EXPECT_EQ(Dump(reached->record->ResourceTidCountMap()), "{5: 10}");
}

TEST_F(TimeUnitTest, QueuedConversionsAddTheirTime) {
  InstallPrices();
  Install(R"(
    table ResourceTable
      ResourceCode.SECOND  type=[ResourceTypeCode.TIME]
    table ResourcePackageTable
      30  resource=[ResourceCode.SECOND] count=[30]
    table TwResourceConversionTable
      4  entities=[Subject] input=[30]
    extend Subject
      flow Work = 501
        Wait static.1=60000
  )");
  // Conversion 4 takes package 30, which holds 30 s. Queued twice it adds 60 s to the 60 s of the
  // wait, and 120 s cost 20.
  Set(tarnwick::DynamicPropertyCode::QUEUE_ALL_TASK, std::vector<int64_t>{4, 4});
  Run(Subject(), "Subject.Work");
  EXPECT_TRUE(RunSteps("TIME_ACCELERATE_CALCULATE_TIME_CURRENCY_FOR_FLOW_TO_CONVERSION FLOW=Work CURRENCY=Sand"));
  EXPECT_EQ(Dump(reached->record->ResourceTidCountMap()), "{5: 20}");
}

TEST_F(TimeUnitTest, ABatchIsPricedByItsSizeAndAChosenTimeMayBeFree) {
  InstallPrices();
  Install(R"(
    table ResourceTable
      ResourceCode.SECOND  type=[ResourceTypeCode.TIME]
    table ResourcePackageTable  resource=[ResourceCode.SECOND]
      30  count=[30]
      31  count=[90]
    table TwResourceConversionTable
      4  entities=[Subject] input=[30, 31] count=[0, 5]
    extend Subject
      flow Work = 501
        Wait static.1=60000
  )");
  Set(tarnwick::DynamicPropertyCode::QUEUE_ALL_TASK, std::vector<int64_t>{4});
  // The map gives the batch size by conversion. Size 5 matches the second entry of count=[0, 5],
  // which selects package 31 with its 90 s in place of package 30.
  Set(tarnwick::DynamicPropertyCode::INTEGER_INTEGER_MAP, Counts::New(CountMap{{4, 5}}));
  Run(Subject(), "Subject.Work");
  const auto priceOf = [&](const char* step) {
    EXPECT_TRUE(RunSteps(Format("TIME_ACCELERATE_CALCULATE_TIME_CURRENCY_{0} FLOW=Work CURRENCY=Sand", step)));
    return Dump(reached->record->ResourceTidCountMap());
  };
  // 999 ms are cut to 0 s and cost nothing; 29,001 ms count as 29 s, whose 4.83 is rounded up to
  // 5.
  Give({int64_t{999}, int64_t{29'001}, int64_t{1'000}});
  EXPECT_EQ(priceOf("CUSTOM_TIME_FOR_FLOW TIME=given.1"), "{}");
  EXPECT_EQ(priceOf("CUSTOM_TIME_FOR_FLOW TIME=given.2"), "{5: 5}");
  // About 30 s of the wait are left, and the package adds 90 s, so 120 s cost 20.
  EXPECT_EQ(priceOf("FOR_FLOW_TO_CONVERSION_FOR_ACCOUNT"), "{5: 20}");
  // The skipped time covers the 60 s of the wait and the 90 s of the conversion, so it can exceed
  // the length of the wait itself.
  EXPECT_EQ(Subject()->FlowRunningMap()->GetItem(501)->SkipDuration()->Value(), 150'000);
  EXPECT_EQ(priceOf("CUSTOM_TIME_FOR_FLOW TIME=given.3"), "{5: 1}");  // the least price is charged too
}

TEST_F(TimeUnitTest, TheTimeCheckPassesAfterAWaitOfWhichEvenAMillisecondWasSkipped) {
  // The clock passes the full 60 s in both rounds, so the wait is over either way and the skipped
  // time alone decides the check.
  for (const int64_t skipped : {1, 0}) {
    ASSERT_TRUE(RunSteps("Wait static.1=60000\nTIME_ACCELERATE_TIME_CHECK"));
    OnWorker([&] { Suspended()->SkipDuration()->SetValue(skipped); });
    Clock::AdvanceMilliseconds(60'000);
    EXPECT_EQ(RunAgain(), skipped > 0) << skipped;
  }
}

TEST_F(TimeUnitTest, DurabilityGrowsWithTheTimePassedAndPassesItsCheckAtTheThreshold) {
  // 60,000 ms at 0.002 a millisecond, halved by the coefficient, make 60. The velocity is per
  // millisecond, not per second.
  Give({kStartTime - 60'000, 0.002});
  EXPECT_TRUE(RunSteps(
      "DURABILITY_CALCULATE_INCREMENT_BY_TIME VELOCITY_COEFFICIENT=0.5 LAST_UPDATE_TIME_MS=given.1 VELOCITY=given.2"));
  EXPECT_DOUBLE_EQ(Output<double>(ComputeUnitCode::DURABILITY_CALCULATE_INCREMENT_BY_TIME), 60);

  // A durability that was never set fails the check. The loop then shows that 4 is too little and
  // that 5, equal to the threshold, is enough.
  EXPECT_FALSE(RunSteps("DURABILITY_CHECK VALUE=5"));
  for (const int64_t durability : {4, 5}) {
    Set(tarnwick::DynamicPropertyCode::DURABILITY, durability);
    EXPECT_EQ(RunAgain(), durability == 5);
  }
}

// The heap is at level 2, whose Fertility is 9, but each removal takes the 4 of level 1. The 8 it
// starts with therefore last for two removals.
TEST_F(TimeUnitTest, AnUpgradedHeapSpendsItsOldLevelsFertility) {
  Install(R"(
    properties Own = 1
      COMPOST_POWER
    entity Heap = 60
      static Fertility = 0
      variant LEVEL=1  Fertility=4
      variant LEVEL=2  Fertility=9
      flow Rot = 61
        Wait static.1=1000
      flow Grown = 62
        F_MANURE_REMOVE_REMAIN_FERTILITY  FLOW=Rot TIME=700 FERTILITY=Fertility
  )");
  const Ref<Entity> heap = AddEntity(
      "Heap", {{tarnwick::DynamicPropertyCode::LEVEL, int64_t{2}}, {DynamicPropertyCode::COMPOST_POWER, 8.0}});
  Run(heap, "Heap.Rot");
  EXPECT_TRUE(Run(heap, "Heap.Grown"));
  EXPECT_EQ(Get<Double>(heap, DynamicPropertyCode::COMPOST_POWER), 4);
  // The clock has not moved, so the new start comes from the end of the old wait of 1000 ms, not
  // from the present time. The next wait is given the 700 ms of TIME.
  EXPECT_EQ(heap->FlowRunningMap()->GetItem(61)->StartTime()->Value(), kStartTime + 1000);
  EXPECT_EQ(heap->FlowRunningMap()->GetItem(61)->Duration()->Value(), 700);
  // The second removal uses up the power. With none left the Rot flow is taken off the map instead
  // of being started again.
  EXPECT_TRUE(Run(heap, "Heap.Grown"));
  EXPECT_EQ(Get<Double>(heap, DynamicPropertyCode::COMPOST_POWER), 0);
  EXPECT_EQ(heap->FlowRunningMap()->Count(), 0);
}

}  // namespace
}  // namespace rules::logic
