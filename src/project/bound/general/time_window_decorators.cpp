// The clock as daily and weekly activities show it. The values move with time alone, so each also runs on a timer.
#include "binding/provider/time/now_time.h"
#include "orvanta/time/time.h"
#include "project/common.h"
#include "rules/logic/general/flush_time.h"

namespace project {
namespace {

/// A day or a week, whose offsets are whole seconds from its start in UTC+8.
struct Period {
  int64_t seconds;
  int64_t (*offsetOf)(int64_t millisecond);
};
constexpr Period kDay{Time::DAY, [](int64_t millisecond) {
                        const int64_t second = millisecond / 1000;
                        return second - Time::GetZeroTime(second);
                      }};
constexpr Period kWeek{
    Time::WEEK, [](int64_t millisecond) { return millisecond / 1000 - Time::GetWeekZeroTime(millisecond) / 1000; }};

template <const Period& kPeriod>
struct PeriodName;
template <>
struct PeriodName<kDay> {
  static constexpr ProfilerTag kWindow = "DDInTimeForFixedEveryday.StartTimer";
  static constexpr ProfilerTag kRemain = "DDRemainTimeSinceNextFlushTimeForFixedEveryday.StartTimer";
};
template <>
struct PeriodName<kWeek> {
  static constexpr ProfilerTag kWindow = "DDInTimeForFixedEveryWeek.StartTimer";
  static constexpr ProfilerTag kRemain = "DDRemainTimeSinceNextFlushTimeForFixedEveryWeek.StartTimer";
};

/// Whether now lies strictly inside a window of the period. A window that ends before it starts runs on into the next
/// period: it holds after its start and before its end.
template <const Period& kPeriod>
class InTimeForFixed : public ComputedDecorator<Boolean, Int64> {
  REFLECTED(InTimeForFixed);

  Input<Int64> startDataProvider;
  Input<Int64> endDataProvider;
  TimeType timeType = TimeType::Server;

  static void Describe(DescriptionOf<Self> type) {
    type.Relied(FIELD(startDataProvider), "开始时间").Relied(FIELD(endDataProvider), "结束时间");
    type.Field(FIELD(timeType), "时间类型");
  }
  void Subscribe() override { StartTimer(0, 500, 0, &Self::Refresh, PeriodName<kPeriod>::kWindow); }
  bool Compute() override {
    return logic::IsInWindow(*startDataProvider, *endDataProvider, kPeriod.offsetOf(ReadClock(timeType)));
  }
};

/// Milliseconds, in whole seconds, until the next of the period's flush times; 0 without any. The source list is kept
/// sorted in place whenever elements come or go.
template <const Period& kPeriod>
class RemainTimeForFixed : public ClockedProvider<Int64, DecoratorFrom<List<Int64>>> {
  REFLECTED(RemainTimeForFixed);

  Input<List<Int64>> dataProvider;

  static void Describe(DescriptionOf<Self> type) { type.Relied(FIELD(dataProvider), "刷新时间列表"); }
  void Subscribe() override {
    WatchItems(dataProvider);
    dataProvider->Sort();
    StartClock(PeriodName<kPeriod>::kRemain);
  }
  void OnItemAdd() override {
    if (const Ptr<List<Int64>> times = dataProvider.Value()) times->Sort();
    Refresh();
  }
  void OnItemDeleted() override { OnItemAdd(); }
  int64_t Compute() override {
    std::vector<int64_t> times;
    for (const Ref<Int64>& time : dataProvider->Value()) times.push_back(time->Value());
    if (times.empty()) return 0;
    const int64_t now = kPeriod.offsetOf(Now());
    if (times.back() < now) return (times.front() - now) * 1000 + kPeriod.seconds * 1000;
    const int64_t next = *std::ranges::find_if(times, [now](int64_t time) { return time >= now; });
    return std::max<int64_t>(next - now, 0) * 1000;
  }
};

}  // namespace

ON_LOAD(TimeWindowDecorators) {
  DescribeAs<InTimeForFixed<kDay>>("Project.Tarnwick.DataDecorator.DDInTimeForFixedEveryday");
  DescribeAs<InTimeForFixed<kWeek>>("Project.Tarnwick.DataDecorator.DDInTimeForFixedEveryWeek");
  DescribeAs<RemainTimeForFixed<kDay>>("Project.Tarnwick.DataDecorator.DDRemainTimeSinceNextFlushTimeForFixedEveryday");
  DescribeAs<RemainTimeForFixed<kWeek>>(
      "Project.Tarnwick.DataDecorator.DDRemainTimeSinceNextFlushTimeForFixedEveryWeek");
}

}  // namespace project
