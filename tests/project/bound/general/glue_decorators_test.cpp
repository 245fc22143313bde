/*
 * Checks decorators that answer from the server clock: whether the present lies within a daily or
 * weekly window, and how long remains until the next flush time. Cases place the clock relative to
 * a fixed Monday midnight, while bounds and flush times are seconds from the start of the day or
 * week. The clock is set before a decorator is added, so its first value already belongs to the
 * case. Two tests then let time run, to see what moves without a change of input.
 */
#include "binding/provider/storage/storage.h"
#include "binding/provider/time/now_time.h"
#include "orvanta/resource/resource.h"
#include "orvanta/time/time.h"
#include "orvanta/timer/timer_manager.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_resources.h"
#include "support/tarnwick/logic_test.h"
#include "tarnwick/external_action/external_action.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {
namespace {

/// Monday 2024-01-01 00:00 in UTC+8.
constexpr int64_t kMonday = 1'704'038'400'000;
// Rounds to the millisecond, because fractions such as 10 + 1 / 3600.0 are inexact; that one lands
// on 10:00:01. Hours may pass 24: 25 is Tuesday 1:00 and 168 the next Monday.
int64_t At(double hours) { return kMonday + std::llround(hours * 3'600'000); }

Ref<List<Int64>> Times(std::vector<int64_t> seconds) { return List<Int64>::New(seconds); }

/// Every change the provider's value announces, as text.
struct Heard {
  // Listens to the object the provider shows at construction, which must therefore exist; an
  // object put in its place later is not heard. The handler keeps `this`, so a Heard must stay
  // where it was made while subscribed.
  explicit Heard(Ptr<DataProvider> provider)
      : subscription(provider->Value()->OnValueChanged.Subscribe(
            [this](Ptr<Object>, const Reference&, const Reference& value) { changes.push_back(ToText(value)); })) {}
  // Hands over what was heard and starts again from nothing, so the next call reports just newer
  // changes.
  std::vector<std::string> Take() { return std::exchange(changes, {}); }

  std::vector<std::string> changes;
  Subscription subscription;
};

using TimeDecorators = BindingTest;

TEST_F(TimeDecorators, AWindowHoldsStrictlyInsideItsBounds) {
  struct Case {
    const char* type;
    int64_t start, end;
    double hours;
    bool inside;
  };
  // 36000 to 64800 is 10:00 to 18:00 with both ends outside, so equal bounds hold nothing. 79200
  // to 7200 runs from 22:00 to 2:00: 23:00 and 1:00 are in, 3:00 is not. The weekly window 0 to
  // 86400 covers Monday and comes round again at hour 169.
  const Case cases[] = {
      {"DDInTimeForFixedEveryday", 36000, 64800, 10, false},
      {"DDInTimeForFixedEveryday", 36000, 64800, 10 + 1 / 3600.0, true},
      {"DDInTimeForFixedEveryday", 36000, 64800, 18 - 1 / 3600.0, true},
      {"DDInTimeForFixedEveryday", 36000, 64800, 18, false},
      {"DDInTimeForFixedEveryday", 36000, 36000, 10, false},
      // Across midnight: after its start, or before its end.
      {"DDInTimeForFixedEveryday", 79200, 7200, 23, true},
      {"DDInTimeForFixedEveryday", 79200, 7200, 25, true},
      {"DDInTimeForFixedEveryday", 79200, 7200, 27, false},
      {"DDInTimeForFixedEveryWeek", 0, 86400, 1 / 3600.0, true},
      {"DDInTimeForFixedEveryWeek", 0, 86400, 24 - 1 / 3600.0, true},
      {"DDInTimeForFixedEveryWeek", 0, 86400, 24, false},
      {"DDInTimeForFixedEveryWeek", 0, 86400, 168 + 1, true},
  };
  for (const auto& [type, start, end, hours, inside] : cases) {
    Time::SetServerTime(At(hours), 0);
    const Ptr<DataProvider> window =
        AddBound(Format("Project.Tarnwick.DataDecorator.{0}", type),
                 {{"startDataProvider", Given(Int64::New(start))}, {"endDataProvider", Given(Int64::New(end))}});
    EXPECT_EQ(Shown<Boolean>(window), inside) << type << " " << start << " " << end << " at " << hours;
  }
}

TEST_F(TimeDecorators, AWindowFollowsTheClockOnItsOwnTimer) {
  // The clock starts 600 ms before the window opens at 10:00. Two seconds later it is past the
  // start, with neither bound changed.
  Time::SetServerTime(At(10) - 600, 0);
  const Ptr<DataProvider> window =
      AddBound("Project.Tarnwick.DataDecorator.DDInTimeForFixedEveryday",
               {{"startDataProvider", Given(Int64::New(36000))}, {"endDataProvider", Given(Int64::New(64800))}});
  EXPECT_FALSE(Shown<Boolean>(window));
  StepSeconds(2);
  EXPECT_TRUE(Shown<Boolean>(window));
}

TEST_F(TimeDecorators, TheRemainingTimeRunsToTheNextFlushTime) {
  // 43200 is 12:00 and 72000 is 20:00. At exactly 12:00 the remainder is 0; a second later the
  // next time is 20:00, 28799 s away. At 21:00 both are over, so it runs 15 hours to 12:00
  // tomorrow. An empty list gives 0.
  const std::tuple<const char*, std::vector<int64_t>, double, int64_t> cases[] = {
      {"Everyday", {43200, 72000}, 11, 3'600'000},
      {"Everyday", {43200, 72000}, 12, 0},
      {"Everyday", {43200, 72000}, 12 + 1 / 3600.0, 28'799'000},
      {"Everyday", {43200, 72000}, 21, 54'000'000},
      {"Everyday", {72000, 43200}, 11.5, 1'800'000},
      {"Everyday", {}, 11, 0},
      {"EveryWeek", {0}, 1, 167 * 3'600'000LL},
      {"EveryWeek", {86400, 0}, 1, 23 * 3'600'000LL},
  };
  for (const auto& [period, seconds, hours, remaining] : cases) {
    Time::SetServerTime(At(hours) + 400, 0);  // parts of a second are dropped
    const Ref<List<Int64>> times = Times(seconds);
    const Ptr<DataProvider> remain =
        AddBound(Format("Project.Tarnwick.DataDecorator.DDRemainTimeSinceNextFlushTimeForFixed{0}", period),
                 {{"dataProvider", Given(times)}});
    EXPECT_EQ(Shown<Int64>(remain), remaining) << period << " " << hours;
    // The list that was passed in is itself put in ascending order, as 72000, 43200 shows, so
    // whoever shares it sees the new order.
    EXPECT_TRUE(std::ranges::is_sorted(times->Value(), {}, [](const Ref<Int64>& time) { return time->Value(); }));
  }
}

TEST_F(TimeDecorators, TheRemainingTimeFollowsTheListAndItsFlushType) {
  Time::SetServerTime(At(11), 0);
  const Ref<List<Int64>> times = Times({});
  const Ptr<DataProvider> still =
      AddBound("Project.Tarnwick.DataDecorator.DDRemainTimeSinceNextFlushTimeForFixedEveryday",
               {{"dataProvider", Given(times)}});
  const Ptr<DataProvider> ticking =
      AddBound("Project.Tarnwick.DataDecorator.DDRemainTimeSinceNextFlushTimeForFixedEveryday",
               {{"dataProvider", Given(times)}, {"flushType", binding::FlushType::Second}});
  EXPECT_EQ(Shown<Int64>(still), 0);
  // Adding 12:00 at 11:00 is a change of the list, which is followed even without a flush type.
  times->AddItem(Int64::New(43200));
  Step();
  EXPECT_EQ(Shown<Int64>(still), 3'600'000);
  StepSeconds(10);
  // Without a flush type the value stands still for the ten seconds, while the ticking one has
  // lost 10000 ms.
  EXPECT_EQ(Shown<Int64>(still), 3'600'000);
  EXPECT_EQ(Shown<Int64>(ticking), 3'590'000);
}
}  // namespace
}  // namespace project
