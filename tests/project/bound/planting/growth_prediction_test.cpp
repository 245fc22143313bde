/*
 * Checks what is foretold of a plot between two calculations of the server: when something next
 * changes, how far growth and water have come, and how long is left. Sow stores a plot's values
 * with the present as their calculation time, Flush or Display binds a provider to it, and Pass
 * moves the clock so that timers fall due. The expected numbers follow from the small tables in
 * SetUp. Pulses gather in the global s_Pulses, which has to be emptied before a stretch that is to
 * be measured.
 */
#include "binding/base/data_consumer.h"
#include "orvanta/time/time.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "rules/logic/properties.schema.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

using Plot = logic::DynamicPropertyCode;
constexpr int64_t kHour = 3'600'000;
// The last three are handed to the providers by States(). Growing is not: to them it is simply a
// state that is none of those.
constexpr int64_t kGrowing = 1, kPaused = 2, kDead = 3, kRipe = 4;

// Global because PulseCount is made by its type name and the tests hold no typed pointer to it;
// SetUp sets it back to 0.
int s_Pulses = 0;

/// Counts what it hears of its provider.
class PulseCount : public ValueRenderer {
  REFLECTED(PulseCount);

  std::vector<Input<>> needs;

  void Execute() override { ++s_Pulses; }
};
DESCRIBE(PulseCount, "Tests").Relied(FIELD(needs));

/// The subject is a plot. Every seed but Slow grows 100 an hour, with stages at 100 and 400. Rice drinks 10 an hour and
/// needs 20; Melon drinks 10 an hour in two bands of a plot that holds 100.
class GrowthPrediction : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    s_Pulses = 0;
    // Rows inherit the values on their table's line. Slow and Bare have no water row, so water
    // plays no part for them, and Bare has no stages either. A Swift value of 100 per hundred adds
    // the whole speed once more: 100 an hour becomes 200.
    Install(R"(
      table ResourceTable  db_type=2 level=1
        Weed = 11
        Rice = 12
        Melon = 14
        Slow = 15
        Bare = 16
      table SeedInfoTable  grow_speed=100 lifecycle=[1, 2, 3] lifecycle_value=[0, 100, 400]
        Weed
        Rice
        Melon
        Slow  grow_speed=1 lifecycle=[1, 2] lifecycle_value=[0, 1194]
        Bare  lifecycle=[] lifecycle_value=[]
      table SeedWaterInfoTable  water_cost_per_hour=10
        Weed  water_cost_per_hour=0
        Rice  water_need=20
        Melon  water_percent_min=[0, 30] water_percent_max=[30, 100] water_buff=[41, 42]
      table TwBuffTable  style=BuffStyleCode.PER_HUNDRED life=3600
        Swift = 45  type=BuffTypeCode.STATIC_PROPERTY value=100 condition=7
        Other = 46  type=BuffTypeCode.STATIC_PROPERTY value=100 condition=8
        Frozen = 47  type=PLANTING_GROWTH_PAUSE
      properties OnPlot = 1
        PLANTING_SEED_TID
        PLANTING_TIME
        PLANTING_STATE
        PLANTING_LAST_CALCULATE_TIME
        PLANTING_GROWTH_VALUE
        PLANTING_WATER
        PLANTING_EVENT_GROWTH_VALUE
      extend Subject
        static MaxWater = 100
    )");
    Step();  // the timer wheel takes its time at its first frame
  }

  // The defaults are a growing Rice halfway to its stage at 100, with water for 8 hours before it
  // falls to the need of 20. A case names only what differs.
  struct Sown {
    Named seed = "Rice";
    double growth = 50;
    double water = 100;
    int64_t state = kGrowing;
    double eventGrowth = 0;
  };
  /// On a new plot, which becomes the subject; or on the subject.
  void Sow(const Sown& sown, bool onNewPlot = true) {
    if (onNewPlot) SetSubject(AddEntity("Subject"));
    Set(Plot::PLANTING_SEED_TID, Id(sown.seed));
    Set(Plot::PLANTING_STATE, sown.state);
    Set(Plot::PLANTING_GROWTH_VALUE, sown.growth);
    Set(Plot::PLANTING_WATER, sown.water);
    // Predictions count from this time, so a freshly sown plot has its stored growth and water as
    // they stand.
    Set(Plot::PLANTING_LAST_CALCULATE_TIME, Time::NowMillisecond());
    Set(Plot::PLANTING_EVENT_GROWTH_VALUE, sown.eventGrowth);
  }
  /// Changes the plot on the worker, as a flow would, and lets the providers hear of it.
  void Change(const std::function<void()>& change) {
    CommitOnWorker(change);
    Settle();
    Step();
  }
  // Start and life are in milliseconds, and the buff ends at their sum.
  void PutBuff(Named buff, int64_t start, int64_t life) {
    Change([&] { Subject()->BuffList()->AddItem(Buff::New(Id(buff), start, life)); });
  }
  // Condition 7 is that of Swift; Other has 8 and must be left out of the speed.
  static std::vector<std::pair<std::string_view, Any>> States() {
    return {{"pauseState", kPaused}, {"deathState", kDead}, {"ripeState", kRipe}, {"buffCondition", int64_t{7}}};
  }
  Ptr<DataProvider> Flush() {
    auto flush =
        AddBound("DPPlantingFlushState",
                 {{"dataProvider", AddBound("DPEntityByUid", {{"dataProvider", Given(Int64::New(Subject()->Uid()))}})},
                  {"maxWaterPropertyTid", Id("Subject.MaxWater")}});
    for (const auto& [name, value] : States()) SetField(*flush, name, value);
    const auto note =
        AddBound<Component>("PulseCount", {{"needs", std::vector<Any>{Ptr<DataProvider>(flush)}}}, flush->Owner());
    AddBound<Component>("RTEventListener", {{"dataRenderer", note}}, flush->Owner());
    // The first read and the two steps let the provider start up. Pulses from this are counted
    // too, so most tests empty the count after Flush().
    flush->Value();
    Step(2);
    return flush;
  }
  Ptr<DataProvider> Display(std::string_view type) {
    auto display = AddBound(type, {{"dataProvider", Given(Subject())}});
    for (const auto& [name, value] : States()) {
      // The water display is the one type here that is not given a buffCondition.
      if (type != "DPPlantingWaterValue" || name != "buffCondition") SetField(*display, name, value);
    }
    // The fields were set after the display was bound, so it is initialized again to work with
    // them.
    display->ReDoInitialize();
    return display;
  }
  /// Moves the clock on, and runs the timers that fall due.
  void Pass(int64_t milliseconds) {
    Clock::AdvanceMilliseconds(milliseconds);
    Step(3);
  }
  // Returns the count and sets it to 0; a call whose result is dropped serves to forget earlier
  // pulses.
  static int Pulses() { return std::exchange(s_Pulses, 0); }
};

TEST_F(GrowthPrediction, TheFlushStatePulsesAtTheNearestPointOfChange) {
  struct Case {
    const char* what;
    Sown sown;
    int64_t delay;  // -1: none; 0: at once
  };
  // The nearest change wins. Rice at 100 with water 21 reaches its need after 1/10 hour, long
  // before the stage at 400. Melon with 50 leaves the band above 30 after 20/10 = 2 hours. An
  // event at 0.5 lies at half of the full growth of 400, so from 100 it takes 1 hour; from 300 it
  // is past and the stage at 400 counts. The 0.000001 of water above a band is drunk in less than
  // a millisecond, hence at once.
  const Case cases[] = {
      {"next stage", {}, kHour / 2},
      {"a stage value aims at the next", {.growth = 100}, 3 * kHour},
      {"water falls to the need", {.growth = 100, .water = 21}, kHour / 10},
      {"water at the need predicts only the stage", {.water = 20}, kHour / 2},
      {"water leaves its band", {.seed = "Melon", .growth = 100, .water = 50}, 2 * kHour},
      {"the top of a band is in it", {.seed = "Melon", .growth = 100, .water = 30}, 3 * kHour},
      {"water about to leave its band", {.seed = "Melon", .growth = 100, .water = 30.000001}, 0},
      {"a planting event", {.growth = 100, .eventGrowth = 0.5}, kHour},
      {"an event already passed", {.growth = 300, .eventGrowth = 0.5}, kHour},
      {"dead", {.state = kDead}, -1},
      {"ripe plants still drink", {.state = kRipe}, 8 * kHour},
      {"ripe and dry", {.seed = "Weed", .state = kRipe}, -1},
      {"paused off a stage", {.state = kPaused}, -1},
      {"no seed row", {.seed = "Bare"}, -1},
  };
  for (const Case& c : cases) {
    Sow(c.sown);
    const auto flush = Flush();
    EXPECT_EQ(Shown<Boolean>(flush), c.delay == 0) << c.what;
    Pulses();
    if (c.delay < 0) {
      // Longer than any delay in the table, so a pulse that should not exist would have come by
      // then.
      Pass(9 * kHour);
      EXPECT_EQ(Pulses(), 0) << c.what;
    } else if (c.delay > 0) {
      // The pulse must fall within 200 ms of the predicted time: none before that window, and
      // exactly one by its end.
      Pass(c.delay - 200);
      EXPECT_EQ(Pulses(), 0) << c.what;
      Pass(400);
      EXPECT_EQ(Pulses(), 1) << c.what;
    }
    // The cases share one counter, so this provider must be gone before the next case, or its
    // timers could add to that count.
    DestroyNow(flush->Owner());
    Step();
  }
}

TEST_F(GrowthPrediction, APausedPlantPulsesAtOnceAtAStageAndAgainWhenItsPauseEnds) {
  Sow({.growth = 99.999995, .state = kPaused});
  const int64_t pauseEnd = Time::NowMillisecond() + 5000;
  // Began a second ago and ends at pauseEnd, 5 s ahead.
  PutBuff("Frozen", pauseEnd - 6000, 6000);
  EXPECT_TRUE(Shown<Boolean>(Flush())) << "forced at a stage";
  Pulses();

  // Takes the plant off its stage, so that the end of the pause is the only thing left to wait
  // for.
  Set(Plot::PLANTING_GROWTH_VALUE, 50.0);
  Step(2);
  EXPECT_EQ(Pulses(), 0);
  Pass(pauseEnd - Time::NowMillisecond() - 200);
  EXPECT_EQ(Pulses(), 0);
  Pass(400);
  EXPECT_EQ(Pulses(), 1) << "the pause is over";
}

TEST_F(GrowthPrediction, AnEndlessPauseOutlastsAShortOne) {
  // Its end saturates: a sum by hand wraps below the short pause's end, and the plant would be asked for in vain.
  Sow({.state = kPaused});
  const int64_t now = Time::NowMillisecond();
  PutBuff("Frozen", now - 1000, std::numeric_limits<int64_t>::max());
  PutBuff("Frozen", now - 1000, 6000);
  Flush();
  Pulses();
  // The short pause ends 5000 ms after now; this goes past that, while the endless one still
  // holds.
  Pass(5400);
  EXPECT_EQ(Pulses(), 0);
}

TEST_F(GrowthPrediction, ADriveTimeThatAppearsLaterIsFollowedAsOneThatWasThere) {
  // Paused at a stage, every forced recompute pulses at once.
  Sow({.growth = 99.999995, .state = kPaused});
  Flush();
  EXPECT_EQ(Pulses(), 1) << "forced at the start";

  Manager().GetDynamicProperties()->SetItem(Plot::G_DRIVE_START_TIME, Int64::New(Time::NowMillisecond()));
  Step(2);
  EXPECT_EQ(Pulses(), 1) << "the drive's start appears";
  Manager().GetDynamicProperty<Int64>(Plot::G_DRIVE_START_TIME)->SetValue(Time::NowMillisecond() + 1);
  Step(2);
  EXPECT_EQ(Pulses(), 1) << "and is watched from then on";
}

TEST_F(GrowthPrediction, OnlyGrowthBuffsOfItsConditionSpeedTheStageUp) {
  Sow({});
  // Runs from the distant past to far beyond the test, yet start plus life stays well within 64
  // bits.
  PutBuff("Other", 1, INT64_MAX / 4);
  Flush();
  Pulses();
  // Growth 50 reaches 100 in half an hour, or in a quarter at double speed. Just past the quarter,
  // a wrongly counted buff would have pulsed.
  Pass(kHour / 4 + 200);
  EXPECT_EQ(Pulses(), 0) << "a buff of another condition";

  PutBuff("Swift", 1, INT64_MAX / 4);
  EXPECT_EQ(Pulses(), 1) << "twice as fast: the stage is already due";
}

TEST_F(GrowthPrediction, AWaitBeyondTheWheelsReachDoesNotWakeEarlyWithAPulse) {
  // 1194 hours are 2^32 ms and 57 minutes: the wheel, handed the low 32 bits, wakes after 57 minutes and only looks
  // again.
  Sow({.seed = "Slow", .growth = 0});
  Flush();
  Pulses();
  Pass(kHour);
  EXPECT_EQ(Pulses(), 0);
  // The wheel keeps real time, which a busy machine lets run on between the test's steps: the last look is kept an
  // hour off the stage.
  Pass(1192 * kHour);
  EXPECT_EQ(Pulses(), 0);
  // 1 + 1192 hours have gone by, so this one more hour reaches the 1194 that Slow needs at a
  // growth of 1 an hour.
  Pass(kHour + 400);
  EXPECT_EQ(Pulses(), 1) << "at the stage";
}

TEST_F(GrowthPrediction, GrowthAndWaterMoveOnFromTheLastCalculation) {
  Sow({.growth = 350});
  const auto growth = Display("DPPlantingGrowthValue");
  const auto water = Display("DPPlantingWaterValue");
  EXPECT_DOUBLE_EQ(Shown<Double>(growth), 350);
  // One hour adds 100 to the growth of 350 and takes 10 from the water of 100.
  Pass(kHour);
  EXPECT_NEAR(Shown<Double>(growth), 450, 0.1) << "past full growth until the server calculates";
  EXPECT_NEAR(Shown<Double>(water), 90, 0.01);

  // The buff starts before the plot was sown, so the hour already passed counts double as well:
  // 350 + 200 = 550.
  PutBuff("Swift", 1, INT64_MAX / 4);
  Pass(1000);
  EXPECT_NEAR(Shown<Double>(growth), 550, 0.2) << "the buff doubles the speed from the start";
  Pass(10 * kHour);
  EXPECT_DOUBLE_EQ(Shown<Double>(water), 0) << "water stops at 0";

  // The pause makes both displays drop their predictions and go back to the stored values.
  Set(Plot::PLANTING_STATE, kPaused);
  Set(Plot::PLANTING_WATER, 40.0);
  Step(2);
  EXPECT_DOUBLE_EQ(Shown<Double>(growth), 350) << "paused: as stored";
  EXPECT_DOUBLE_EQ(Shown<Double>(water), 40);

  Set(Plot::PLANTING_STATE, kGrowing);
  // A stored growth past the last stage is shown as 400, unlike a predicted one, which ran to 450
  // above.
  Set(Plot::PLANTING_GROWTH_VALUE, 420.0);
  Step(2);
  EXPECT_DOUBLE_EQ(Shown<Double>(growth), 400) << "stored at full growth";
}

TEST_F(GrowthPrediction, TheCountdownsFollowTheStateAndTheWater) {
  struct Case {
    const char* what;
    Sown sown;
    int64_t remain, accelerate;
  };
  // Remaining is the time to full growth: from 50 it is 350 / 100 = 3.5 hours. Acceleration also
  // ends when the water falls to the need: 30 is down to 20 after 1 hour. A dead plant shows -1
  // remaining but 0 for acceleration, and a paused one keeps its remaining hour while its
  // acceleration is 0.
  const Case cases[] = {
      {"growing", {.growth = 50, .water = 100}, 7 * kHour / 2, 7 * kHour / 2},
      {"the water runs out first", {.growth = 50, .water = 30}, 7 * kHour / 2, kHour},
      {"dead", {.state = kDead}, -1, 0},
      {"ripe", {.state = kRipe}, 0, 0},
      {"paused", {.growth = 300, .state = kPaused}, kHour, 0},
      {"stored at full growth", {.growth = 400}, 0, 0},
      {"no seed row", {.seed = "Bare"}, 0, 0},
  };
  for (const Case& c : cases) {
    Sow(c.sown);
    const auto remain = Display("DPPlantingRemainTime");
    const auto accelerate = Display("DPPlantingAccelerateTime");
    // The settlement may take a millisecond more to reach a growth.
    EXPECT_NEAR(Shown<Int64>(remain), c.remain, 1) << c.what;
    EXPECT_NEAR(Shown<Int64>(accelerate), c.accelerate, 1) << c.what;
    // A countdown at its end stands still: it ticks on to no time below none.
    int64_t lowest = 0;
    const Subscription watching = Cast<Int64>(accelerate->Value())
                                      ->OnValueChanged.Subscribe([&](Ptr<Object>, const int64_t&, const int64_t& now) {
                                        lowest = std::min(lowest, now);
                                      });
    const int64_t start = Time::NowMillisecond();
    Pass(1000);
    EXPECT_EQ(lowest, 0) << c.what;
    const bool paused = c.sown.state == kPaused;
    const int64_t passed = Time::NowMillisecond() - start;
    // A running countdown must have lost the time that passed, give or take a quarter of a second;
    // one that is paused or at its end must not have moved.
    EXPECT_NEAR(Shown<Int64>(remain), c.remain > 0 && !paused ? c.remain - passed : c.remain, 251) << c.what;
    EXPECT_NEAR(Shown<Int64>(accelerate), c.accelerate > 0 ? c.accelerate - passed : c.accelerate, 251) << c.what;
    DestroyNow(remain->Owner());
    DestroyNow(accelerate->Owner());
    Step();
  }
}

// Past full growth, until the server calculates again, each tick writes the time since full growth and then 0.
TEST_F(GrowthPrediction, AnAccelerationWithoutWaterCountsFromFullGrowthEvenPastIt) {
  Sow({.seed = "Weed", .growth = 350});  // Weed drinks nothing
  const auto accelerate = Display("DPPlantingAccelerateTime");
  // From 350, full growth at 400 is half an hour away, so the hour passed next ends half an hour
  // beyond it.
  const int64_t ripe = Time::NowMillisecond() + kHour / 2;
  Pass(kHour);
  EXPECT_EQ(Shown<Int64>(accelerate), 0);
  std::vector<int64_t> written;
  const Subscription watching =
      Cast<Int64>(accelerate->Value())->OnValueChanged.Subscribe([&](Ptr<Object>, const int64_t&, const int64_t& now) {
        written.push_back(now);
      });
  Pass(1000);
  ASSERT_FALSE(written.empty());
  // The lowest value written is negative, about minus half an hour, as it is counted from the
  // moment of full growth.
  EXPECT_NEAR(*std::ranges::min_element(written), ripe - Time::NowMillisecond(), 250);
  EXPECT_EQ(written.back(), 0);
}

TEST_F(GrowthPrediction, TheRemainingTimeWaitsForItsSeedAndRestartsOnANewState) {
  // Bound before anything is sown, so the display first finds no seed and shows 0.
  const auto remain = Display("DPPlantingRemainTime");
  EXPECT_EQ(Shown<Int64>(remain), 0);
  // Sown on the same subject, since the display is bound to that plot and would not see a new one.
  Sow({.growth = 350}, /*onNewPlot=*/false);
  Step(2);
  EXPECT_NEAR(Shown<Int64>(remain), kHour / 2, 100);
  Set(Plot::PLANTING_STATE, kDead);
  Step(2);
  EXPECT_EQ(Shown<Int64>(remain), -1);
  // The stored growth is still 350, so leaving the dead state brings the half hour back.
  Set(Plot::PLANTING_STATE, kGrowing);
  Step(2);
  EXPECT_NEAR(Shown<Int64>(remain), kHour / 2, 100);
}

}  // namespace
}  // namespace project
