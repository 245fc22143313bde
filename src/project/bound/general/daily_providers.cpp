// The daily refresh, and the first of a list's tids that a table's targets name.
#include "binding/base/data_provider_of.h"
#include "orvanta/time/time.h"
#include "project/common.h"
#include "rules/logic/general/flush_time.h"

namespace project {

/// Whether a daily refresh is due: from the moment a refresh time of day passes until the last refresh is moved past
/// it. Times of day are seconds after midnight at UTC+8; the last refresh is in milliseconds.
class DPCanFlushForEveryTime : public ComputedProvider<Boolean> {
  REFLECTED(DPCanFlushForEveryTime);

  Input<orvanta::List<Int64>> flushTimePointDataProvider;
  Weak<DataProvider> lastFlushTimeDataProvider;

  void Subscribe() override {
    flushTimePointDataProvider->Sort();
    WatchItems(flushTimePointDataProvider.Provider());
    Follow(lastFlushTimeDataProvider);
    StartTimer(0, 25, 0, &Self::Refresh, "DPCanFlushForEveryTime.StartTimer");
  }

  void OnItemAdd() override { SortAndRefresh(); }
  void OnItemDeleted() override { SortAndRefresh(); }
  // The list is heard through its items alone; the last refresh through its value.
  void OnValueChange() override {}
  void OnValueChangeOf(Ptr<Object> obj, const Reference&) override {
    if (!Same(obj, flushTimePointDataProvider.Value())) Refresh();
  }
  void SortAndRefresh() {
    flushTimePointDataProvider->Sort();
    Refresh();
  }

  bool Compute() override {
    const std::vector<Ref<Int64>> points = flushTimePointDataProvider->Value();
    if (points.empty()) return false;  // no refresh time, so none is ever due
    const Ptr<Int64> lastValue =
        lastFlushTimeDataProvider ? As<Int64>(Track(lastFlushTimeDataProvider->Value())) : nullptr;
    const int64_t last = lastValue ? lastValue->Value() : 0;
    std::vector<int64_t> timesOfDay;
    for (const Ref<Int64>& point : points) timesOfDay.push_back(point->Value());
    return rules::logic::DueDailyRefresh(std::move(timesOfDay), last, Time::NowMillisecond()).has_value();
  }
};

DESCRIBE(DPCanFlushForEveryTime, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/时间-是否能刷新（每天刷新）")
    .Relied(FIELD(flushTimePointDataProvider), "刷新时间点数据提供器")
    .Field(FIELD(lastFlushTimeDataProvider), "上次刷新时间数据提供器");

/// The first tid of the list that is one of the targets. Without one there is no value, and dependents wait.
class DPFirstMatchTableTidInList : public RebuiltProvider<Int64> {
  REFLECTED(DPFirstMatchTableTidInList);

  Input<orvanta::List<Int64>> dpTidList;
  std::string tableName;
  std::vector<int64_t> targetTides;

  Ref<Object> Initialize() override {
    Watch(dpTidList);
    WatchItems(dpTidList.Provider());
    for (const Ref<Int64>& each : dpTidList->Value()) {
      const int64_t tid = each->Value();
      if (std::ranges::find(targetTides, tid) != targetTides.end()) return Int64::New(tid);
    }
    return nullptr;
  }
};

DESCRIBE(DPFirstMatchTableTidInList, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/业务功能/表格-表格编号列表中首个匹配项")
    .Relied(FIELD(dpTidList), "表格编号列表")
    .Field(FIELD(tableName), "目标表格", TableAttribute{})
    .Field(FIELD(targetTides), "目标表格编号");

}  // namespace project
