// The calendar of daily and weekly refreshes. Their static values are seconds from the start of the day or the week.
#include "rules/logic/general/flush_time.h"

#include "orvanta/time/time.h"
#include "rules/logic/base/game_unit.h"

namespace rules::logic {
namespace {

/// A day or a week.
struct Period {
  int64_t seconds;
  /// In seconds.
  int64_t (*startAt)(int64_t millisecond);
};
constexpr Period kDaily{Time::DAY, [](int64_t millisecond) { return Time::GetZeroTime(millisecond / 1000); }};
constexpr Period kWeekly{Time::WEEK, [](int64_t millisecond) { return Time::GetWeekZeroTime(millisecond) / 1000; }};

int64_t MomentOf(int64_t from, int64_t point) { return SaturatingMultiply(SaturatingAdd(from, point), 1000); }

/// The last of this period's moments that has come, or else the last of the period before. Not for no points.
int64_t LatestMoment(std::vector<int64_t> points, int64_t now, const Period& period) {
  std::ranges::sort(points, std::greater());
  const int64_t start = period.startAt(now);
  for (const int64_t point : points) {
    if (now >= MomentOf(start, point)) return MomentOf(start, point);
  }
  return MomentOf(start - period.seconds, points.front());
}

/// The moment that a refresh last made at `last` has not reached, if one has come. Not for no points.
std::optional<int64_t> DueMoment(std::vector<int64_t> points, int64_t last, int64_t now, const Period& period) {
  std::ranges::sort(points, std::greater());
  const int64_t start = period.startAt(now);
  for (const int64_t point : points) {
    const int64_t moment = MomentOf(start, point);
    if (now >= moment && last < moment) return moment;
  }
  const int64_t before = MomentOf(start - period.seconds, points.front());
  return last < before ? std::optional(before) : std::nullopt;
}

/// Passes once after each refresh moment. Its property holds that moment, and not the time of the test; but the first
/// test always passes, and notes its own time.
class RefreshIsDue : public FamilyUnit {
 public:
  RefreshIsDue(Tid lastRefresh, Period period) : FamilyUnit(lastRefresh), m_Period(period) {}

 private:
  Status Run(ComputeUnitParam& param) override {
    const Ref<Int64> last = param.GetDynamicProperty<Int64>(m_Target);
    const auto points = param.GetStaticValue<std::vector<int64_t>>(Slot(role::TIME).id);
    if (!last || !points) {
      param.SetDynamicProperty(m_Target, param.nowMillisecond);
      return Success;
    }
    const std::optional<int64_t> due =
        DueMoment(points->empty() ? std::vector<int64_t>{0} : *points, last->Value(), param.nowMillisecond, m_Period);
    if (!due) return Fail();
    last->SetValue(*due);
    return Success;
  }

  const Period m_Period;
};

}  // namespace

int64_t LatestDailyRefresh(std::vector<int64_t> timesOfDay, int64_t nowMillisecond) {
  if (timesOfDay.empty()) ThrowAbsent("refresh times of day");
  return LatestMoment(std::move(timesOfDay), nowMillisecond, kDaily);
}

std::optional<int64_t> DueDailyRefresh(std::vector<int64_t> timesOfDay, int64_t lastMillisecond,
                                       int64_t nowMillisecond) {
  if (timesOfDay.empty()) ThrowAbsent("refresh times of day");
  return DueMoment(std::move(timesOfDay), lastMillisecond, nowMillisecond, kDaily);
}

bool IsInWindow(int64_t start, int64_t end, int64_t offset) {
  const bool started = start < offset, notEnded = offset < end;
  return end < start ? started || notEnded : started && notEnded;
}

namespace {

class InWindow : public FamilyUnit {
 public:
  explicit InWindow(Period period) : m_Period(period) {}

 private:
  Status Run(ComputeUnitParam& param) override {
    const auto starts = param.Read<std::vector<int64_t>>(Slot(role::START_TIME));
    const auto ends = param.Read<std::vector<int64_t>>(Slot(role::END_TIME));
    if (starts.size() != ends.size()) return Fail();

    const int64_t now = param.nowSecond - m_Period.startAt(param.nowMillisecond);
    for (size_t i = 0; i < starts.size(); ++i) {
      if (IsInWindow(starts[i], ends[i], now)) return Success;
    }
    return Refuse(role::NOW_TIME_NOT_IN_RANGE);
  }

  const Period m_Period;
};

ON_LOAD(FlushTimeUnits) {
  using Code = ComputeUnitCode;

  DeclareOn<RefreshIsDue>(DynamicPropertyCode::LAST_TIME_FOR_FIXED_EVERYDAY, "CUFlushTimeCheckForFixedEveryday",
                          Code::FLUSH_TIME_CHECK_FOR_FIXED_EVERYDAY, kDaily);
  DeclareOn<RefreshIsDue>(DynamicPropertyCode::LAST_TIME_FOR_FIXED_EVERY_WEEK, "CUFlushTimeCheckForFixedEveryWeek",
                          Code::FLUSH_TIME_CHECK_FOR_FIXED_EVERY_WEEK, kWeekly);
  DeclareUnit<InWindow>("CUFlushTimeCheckInRange", Code::FLUSH_TIME_CHECK_IN_RANGE, kDaily);
  DeclareUnit<InWindow>("CUFlushTimeCheckInRangeForWeek", Code::FLUSH_TIME_CHECK_IN_RANGE_FOR_WEEK, kWeekly);
}

/// Sunday is 0.
class CUFlushTimeCheckForWeekDay : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto days = param.Read<std::vector<int64_t>>(Slot(role::WEEK_DAY_LIST));
    return SucceedIf(std::ranges::count(days, Time::GetWeekDay(param.nowMillisecond)) > 0);
  }
};
COMPUTE_UNIT(CUFlushTimeCheckForWeekDay, ComputeUnitCode::FLUSH_TIME_CHECK_FOR_WEEK_DAY);

class CUTimeNowDayZeroTime : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    param.SetMemory(role::VALUE, Time::GetZeroTime(param.nowSecond));
    return Success;
  }
};
COMPUTE_UNIT(CUTimeNowDayZeroTime, ComputeUnitCode::TIME_NOW_DAY_ZERO_TIME);

}  // namespace
}  // namespace rules::logic
