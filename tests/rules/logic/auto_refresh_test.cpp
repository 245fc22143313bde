#include "rules/logic/auto_refresh.h"
#include "orvanta/time/time.h"
#include "orvanta/timer/timer_manager.h"
#include "rules/base/visited_entities.h"
#include "rules/logic/properties.schema.h"
#include "support/rules/game_logic_test.h"

namespace rules::logic {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::UnorderedElementsAre;

/// Monday 2024-01-01 00:00 in UTC+8.
constexpr int64_t kMonday = 1'704'038'400'000;
constexpr int64_t Hour(double hours) { return kMonday + static_cast<int64_t>(hours * 3'600'000); }

class AutoRefreshTest : public GameLogicTest {
 protected:
  void SetUp() override {
    StartGame<TarnwickAutoRefresh>();
    Time::SetServerTime(Hour(10), 0);
  }
  // The scheduler indexes the flows once, so they come with the base content.
  std::string BaseContent() const override {
    return GameLogicTest::BaseContent().append(R"(
properties Farming = 77
  Runs = 900032
  Open = 900096
  LAST_TIME_FOR_FIXED_EVERYDAY
  LAST_TIME_FOR_FIXED_EVERY_WEEK
entity Farm = 700  infinitely
  static Noon = [0, 43200]
  static Monday = [0]
  static Broken = ["12:00"]
  flow Daily = 701  autoFlush
    FLUSH_TIME_CHECK_FOR_FIXED_EVERYDAY TIME=Noon
    ASSERT_VALUE_INT64_GREATER VALUE=0 on=Open
    HANDLE_VALUE_INT64_ADD VALUE=1 on=Runs
  flow Weekly = 702  autoFlush
    FLUSH_TIME_CHECK_FOR_FIXED_EVERY_WEEK TIME=Monday
  flow Asks = 703  autoFlush
    FLUSH_TIME_CHECK_FOR_FIXED_EVERYDAY TIME=Noon
    amount = CLIENT_PARAM_INT64
    HANDLE_VALUE_INT64_ADD_FOR_MEMORY VALUE=amount on=Runs
  flow Plain = 704
    FLUSH_TIME_CHECK_FOR_FIXED_EVERYDAY TIME=Noon
entity Barn = 720  infinitely
  static Noon = [0, 43200]
  flow Daily = 721  autoFlush
    FLUSH_TIME_CHECK_FOR_FIXED_EVERYDAY TIME=Noon
    HANDLE_VALUE_INT64_ADD VALUE=1 on=Runs
entity Shed = 710  infinitely
  static Broken = ["12:00"]
  flow Daily = 711  autoFlush
    FLUSH_TIME_CHECK_FOR_FIXED_EVERYDAY TIME=Broken
entity Coop = 740  infinitely
  static Noon = [0, 43200]
  flow Daily = 741  autoFlush
    when LEVEL=1
      FLUSH_TIME_CHECK_FOR_FIXED_EVERYDAY TIME=Noon
    when LEVEL=2
      FLUSH_TIME_CHECK_FOR_FIXED_EVERYDAY TIME=Noon
entity Loft = 730  infinitely
  static Monday = [0]
  flow Both = 731  autoFlush
    FLUSH_TIME_CHECK_FOR_FIXED_EVERYDAY
    FLUSH_TIME_CHECK_FOR_FIXED_EVERY_WEEK TIME=Monday
)");
  }

  Ref<Entity> Farm(int64_t lastDaily, int64_t lastWeekly, bool open = true) {
    return AddEntity("Farm", {{"Open", Int64::New(open ? 1 : 0)},
                              {logic::DynamicPropertyCode::LAST_TIME_FOR_FIXED_EVERYDAY, Int64::New(lastDaily)},
                              {logic::DynamicPropertyCode::LAST_TIME_FOR_FIXED_EVERY_WEEK, Int64::New(lastWeekly)}});
  }
  static TarnwickAutoRefresh& Refresh() { return *TarnwickAutoRefresh::Instance(); }
  std::vector<int64_t> TimedFlows(Ptr<Entity> entity) {
    const auto* timers = Refresh().Timers().Find(entity->Uid());
    return timers ? timers->Keys() : std::vector<int64_t>{};
  }
  /// Moves both clocks on in one frame, and lets what that starts finish.
  void Pass(double seconds) {
    StepFrames(1, seconds);
    Settle();
  }
};

TEST_F(AutoRefreshTest, NextMomentsFollowThePointsAndTheLastRefresh) {
  Settle();
  struct Case {
    double last, now, next;
  };
  // Hours from Monday 00:00; a next moment equal to now means due.
  const Case daily[] = {
      {-12, 10, 0},   // yesterday's last moment was kept: today's midnight is due
      {12, 13, 24},   // tomorrow's midnight
      {-48, 10, 10},  // a whole day was missed
      {-1e-6, 10, 0},
  };
  const Ref<Entity> farm = Farm(0, 0);
  for (const auto& [last, now, next] : daily) {
    Set(farm, logic::DynamicPropertyCode::LAST_TIME_FOR_FIXED_EVERYDAY, Int64::New(Hour(last)));
    EXPECT_EQ(TarnwickAutoRefresh::GetNextRefreshTimeForDay(
                  701, logic::ComputeUnitCode::FLUSH_TIME_CHECK_FOR_FIXED_EVERYDAY, farm, Hour(now)),
              Hour(next))
        << last;
  }
  Set(farm, logic::DynamicPropertyCode::LAST_TIME_FOR_FIXED_EVERY_WEEK, Int64::New(Hour(0)));
  EXPECT_EQ(TarnwickAutoRefresh::GetNextRefreshTimeForWeek(
                702, logic::ComputeUnitCode::FLUSH_TIME_CHECK_FOR_FIXED_EVERY_WEEK, farm, Hour(50)),
            Hour(168));
  Set(farm, logic::DynamicPropertyCode::LAST_TIME_FOR_FIXED_EVERYDAY, Int64::New(0));
  EXPECT_EQ(TarnwickAutoRefresh::GetNextRefreshTimeForDay(
                701, logic::ComputeUnitCode::FLUSH_TIME_CHECK_FOR_FIXED_EVERYDAY, farm, 5),
            5);
  // The wrong unit, or a flow without the step.
  EXPECT_EQ(TarnwickAutoRefresh::GetNextRefreshTimeForDay(
                701, logic::ComputeUnitCode::FLUSH_TIME_CHECK_FOR_FIXED_EVERY_WEEK, farm, 5),
            -1);
  EXPECT_EQ(TarnwickAutoRefresh::GetNextRefreshTimeForWeek(
                701, logic::ComputeUnitCode::FLUSH_TIME_CHECK_FOR_FIXED_EVERY_WEEK, farm, 5),
            -1);
  EXPECT_EQ(TarnwickAutoRefresh::GetNextRefreshTimeForDay(
                999, logic::ComputeUnitCode::FLUSH_TIME_CHECK_FOR_FIXED_EVERYDAY, farm, 5),
            -1);
  // An entity at a level that the flow has no variant for.
  const Ref<Entity> coop = AddEntity("Coop", {{tarnwick::DynamicPropertyCode::LEVEL, Int64::New(3)}});
  EXPECT_EQ(TarnwickAutoRefresh::GetNextRefreshTimeForDay(
                741, logic::ComputeUnitCode::FLUSH_TIME_CHECK_FOR_FIXED_EVERYDAY, coop, 5),
            -1);
}

TEST_F(AutoRefreshTest, ADailyFlowRunsAtItsPointAndIsScheduledOnceForTheNext) {
  Settle();
  const Ref<Entity> farm = Farm(Hour(0.5), Hour(0));
  Settle();
  // Noon is two hours away; the weekly flow waits for next Monday.
  EXPECT_THAT(TimedFlows(farm), UnorderedElementsAre(701, 702));
  EXPECT_EQ(Get<Int64>(farm, "Runs"), 0);

  Pass(2 * 3600 - 5);
  EXPECT_EQ(Get<Int64>(farm, "Runs"), 0);
  Pass(6);
  EXPECT_EQ(Get<Int64>(farm, "Runs"), 1);
  EXPECT_EQ(Get<Int64>(farm, logic::DynamicPropertyCode::LAST_TIME_FOR_FIXED_EVERYDAY), Hour(12));
  // One timer for the flow, however many paths reschedule it.
  EXPECT_THAT(TimedFlows(farm), UnorderedElementsAre(702, 701));

  // Tomorrow's midnight.
  Pass(12 * 3600 - 5);
  EXPECT_EQ(Get<Int64>(farm, "Runs"), 1);
  Pass(6);
  EXPECT_EQ(Get<Int64>(farm, "Runs"), 2);
  EXPECT_EQ(Get<Int64>(farm, logic::DynamicPropertyCode::LAST_TIME_FOR_FIXED_EVERYDAY), Hour(24));
  EXPECT_THAT(TimedFlows(farm), UnorderedElementsAre(702, 701));
}

TEST_F(AutoRefreshTest, ADueFlowRunsAtOnceAndAFailingOneASecondLaterUntilItSucceeds) {
  Settle();
  const Ref<Entity> farm = Farm(Hour(-48), Hour(0), false);
  Settle();
  // It ran and failed, and waits a second.
  EXPECT_EQ(Get<Int64>(farm, logic::DynamicPropertyCode::LAST_TIME_FOR_FIXED_EVERYDAY), Hour(-48));
  EXPECT_THAT(TimedFlows(farm), UnorderedElementsAre(702, 701));
  Pass(1.1);
  EXPECT_THAT(TimedFlows(farm), UnorderedElementsAre(702, 701));

  Set(farm, "Open", Int64::New(1));
  Pass(0.5);
  EXPECT_EQ(Get<Int64>(farm, "Runs"), 0);
  Pass(0.6);
  EXPECT_EQ(Get<Int64>(farm, "Runs"), 1);
  EXPECT_EQ(Get<Int64>(farm, logic::DynamicPropertyCode::LAST_TIME_FOR_FIXED_EVERYDAY), Hour(0));
  Pass(1.1);
  EXPECT_EQ(Get<Int64>(farm, "Runs"), 1);
}

TEST_F(AutoRefreshTest, AFlowDueWhenItsEntityComesRunsAtOnceAndWaitsForItsNextPoint) {
  Settle();
  constexpr int64_t kDaily = logic::DynamicPropertyCode::LAST_TIME_FOR_FIXED_EVERYDAY;
  constexpr int64_t kWeekly = logic::DynamicPropertyCode::LAST_TIME_FOR_FIXED_EVERY_WEEK;
  const Ref<Entity> barn = AddEntity("Barn", {{kDaily, Int64::New(Hour(-48))}});
  const Ref<Entity> farm = Farm(Hour(-48), Hour(-400));
  Settle();
  // Before any time passed; the new records schedule what follows, one timer for each flow.
  EXPECT_EQ(Get<Int64>(barn, "Runs"), 1);
  EXPECT_EQ(Get<Int64>(farm, "Runs"), 1);
  EXPECT_EQ(Get<Int64>(farm, kDaily), Hour(0));
  EXPECT_EQ(Get<Int64>(farm, kWeekly), Hour(0));
  EXPECT_THAT(TimedFlows(barn), ElementsAre(721));
  EXPECT_THAT(TimedFlows(farm), UnorderedElementsAre(701, 702));
  Pass(2 * 3600);
  EXPECT_EQ(Get<Int64>(barn, "Runs"), 2);
  EXPECT_EQ(Get<Int64>(farm, "Runs"), 2);
}

TEST_F(AutoRefreshTest, OnlyOwnEntitiesWithRefreshFlowsThatParseAreScheduled) {
  Settle();
  VisitedEntities::EntityUids.Add(Manager().LargestUid() + 1);
  const Ref<Entity> visited = Farm(0, 0);
  Settle();
  EXPECT_EQ(Get<Int64>(visited, "Runs"), 0);
  EXPECT_TRUE(TimedFlows(visited).empty());
  VisitedEntities::EntityUids.Clear();

  // Neither the flow with a client parameter nor the one that is not auto-flushed.
  const Ref<Entity> farm = Farm(Hour(0.5), Hour(0));
  Settle();
  EXPECT_THAT(TimedFlows(farm), UnorderedElementsAre(701, 702));

  const Ref<Entity> shed = AddEntity("Shed");
  Settle();
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("\"12:00\" of flow 711")));
  EXPECT_TRUE(TimedFlows(shed).empty());

  // A new record is told just before its entity goes: by the time the main thread hears of it, nothing is left.
  OnWorker([&] {
    Manager().DynamicPropertyChangeEvent.Raise(farm, logic::DynamicPropertyCode::LAST_TIME_FOR_FIXED_EVERYDAY,
                                               Any(Hour(1)), false);
    Manager().RemoveEntity(farm->Uid());
  });
  Settle();
  EXPECT_TRUE(TimedFlows(farm).empty());
}

TEST_F(AutoRefreshTest, AFlowGoesByItsFirstCheckStepThatHasItsPoints) {
  Settle();
  // The daily step names no points; the weekly one waits for next Monday.
  const Ref<Entity> loft =
      AddEntity("Loft", {{logic::DynamicPropertyCode::LAST_TIME_FOR_FIXED_EVERY_WEEK, Int64::New(Hour(0))}});
  Settle();
  EXPECT_THAT(TimedFlows(loft), ElementsAre(731));
}

TEST_F(AutoRefreshTest, ARecordThatTheServerSetsBackMakesItsFlowDueAtOnce) {
  Settle();
  constexpr int64_t kDaily = logic::DynamicPropertyCode::LAST_TIME_FOR_FIXED_EVERYDAY;
  constexpr int64_t kWeekly = logic::DynamicPropertyCode::LAST_TIME_FOR_FIXED_EVERY_WEEK;
  const Ref<Entity> farm = Farm(Hour(0.5), Hour(0));
  Settle();
  // As the server's change arrives: stored, then told.
  const auto record = [&](int64_t property, int64_t value) {
    Set(farm, property, Int64::New(value));
    OnWorker([&] { Manager().DynamicPropertyChangeEvent.Raise(farm, property, Any(value), true); });
    Settle();
  };

  // Noon is two hours away, but the day's record is two days old now.
  record(kDaily, Hour(-48));
  Pass(1.1);
  EXPECT_EQ(Get<Int64>(farm, "Runs"), 1);
  EXPECT_EQ(Get<Int64>(farm, kDaily), Hour(0));

  // The same for the week's record, which waited for next Monday.
  record(kWeekly, Hour(-400));
  Pass(1.1);
  EXPECT_EQ(Get<Int64>(farm, kWeekly), Hour(0));
  EXPECT_EQ(Get<Int64>(farm, "Runs"), 1);
}

TEST_F(AutoRefreshTest, ASchedulerThatGoesAwayTakesItsTimersWithIt) {
  Settle();
  const Ref<Entity> farm = Farm(Hour(0.5), Hour(0));
  Settle();
  std::vector<uint32_t> ids;
  {
    const Ref<TarnwickAutoRefresh> other = Make<TarnwickAutoRefresh>();
    other->SetUp();
    ids = other->Timers().Find(farm->Uid())->Values();
    ASSERT_EQ(ids.size(), 2u);
    for (const uint32_t id : ids) EXPECT_TRUE(TimerManager::IsRunning(id));
  }
  for (const uint32_t id : ids) EXPECT_FALSE(TimerManager::IsRunning(id));
  EXPECT_THAT(TimedFlows(farm), UnorderedElementsAre(701, 702));
}

// Shut down before its tables are in, as when the game quits while it loads: the set-up that was waiting does nothing.
TEST_F(AutoRefreshTest, ASchedulerShutDownBeforeItsSetUpStaysDown) {
  Settle();
  const Ref<Entity> farm = Farm(Hour(0.5), Hour(0));
  Settle();
  struct Early : TarnwickAutoRefresh {
    void Start() { Initialize(); }
    void Stop() { Shutdown(); }
  };
  const Ref<Early> early = Make<Early>();
  early->Start();
  early->Stop();
  Pass(0.1);
  Pass(0.1);
  EXPECT_FALSE(early->Ready());
  EXPECT_FALSE(early->Timers().Find(farm->Uid()));
}

}  // namespace
}  // namespace rules::logic
