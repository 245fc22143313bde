// The daily activity screen: the band that a day's soda earnings fall into, its progress, and the best recent days.
#include "binding/base/data_consumer.h"
#include "binding/base/data_provider_of.h"
#include "binding/provider/storage/storage.h"
#include "orvanta/task/task_manager.h"
#include "project/common.h"
#include "rules/logic/soda_sell/sales_awards.h"
#include "rules/table/soda_selling.schema.h"

namespace project {
namespace {

constexpr char kDailyActivity[] = "Project.Tarnwick.DataProvider";

using DailyAmounts = Dictionary<int64_t, Int64>;

/// The unlocked tier with the highest tid; of equal tids the last in the table.
const DailyActivityForSodaSellTable* ActiveTier() {
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  const DailyActivityForSodaSellTable* kept = nullptr;
  for (const DailyActivityForSodaSellTable& row : DailyActivityForSodaSellTable::Get()) {
    if (row.condition != 0 && !(tasks && tasks->IsOver(row.condition))) continue;
    if (!kept || row.tid >= kept->tid) kept = &row;
  }
  return kept;
}

template <class T>
T At(const TableArray<T>& values, int index) {
  return index < values.Count() ? values[index] : T();
}

}  // namespace

/// Writes the grade, the reward package and the icon of the amount's band; 0, 0 and the empty text without one.
class DCDailyActivityLevelIndex : public DataControl {
  REFLECTED(DCDailyActivityLevelIndex);

  binding::Input<Int64> dataProvider;
  Weak<DPStorageForInt64> scoreTextStorage;
  Weak<DPStorageForInt64> packageStorage;
  Weak<DPStorageForString> iconStorage;

  void Initialize() override {
    Write();
    Watch(dataProvider);
  }
  void OnValueChange() override { Write(); }

  void Write() {
    const DailyActivityForSodaSellTable* tier = ActiveTier();
    const std::optional<int> band = tier ? logic::MoneyBandOf(*tier, *dataProvider) : std::nullopt;
    if (scoreTextStorage) scoreTextStorage->SetValue(band ? At(tier->score, *band) : 0);
    if (packageStorage) packageStorage->SetValue(band ? At(tier->package, *band) : 0);
    if (iconStorage) iconStorage->SetValue(band ? At(tier->icon, *band) : std::string());
  }
};
DESCRIBE(DCDailyActivityLevelIndex, kDailyActivity)
    .Relied(FIELD(dataProvider))
    .Field(FIELD(scoreTextStorage))
    .Field(FIELD(packageStorage))
    .Field(FIELD(iconStorage));

/// Read once: a tier unlocked later shows when it initialises again.
class DPDailyActivityCurrentTableTid : public ComputedProvider<Int64> {
  REFLECTED(DPDailyActivityCurrentTableTid);

  int64_t Compute() override {
    const DailyActivityForSodaSellTable* tier = ActiveTier();
    return tier ? tier->tid : 0;
  }
};
DESCRIBE(DPDailyActivityCurrentTableTid, kDailyActivity);

/// How far the amount is into its band, from 0 to 1, in single precision as the slider takes it.
class DPDailyActivitySliderValue : public ComputedProvider<Double> {
  REFLECTED(DPDailyActivitySliderValue);

  binding::Input<Int64> dataProvider;

  double Compute() override {
    const int64_t amount = *dataProvider;
    const DailyActivityForSodaSellTable* tier = ActiveTier();
    const std::optional<int> band = tier ? logic::MoneyBandOf(*tier, amount) : std::nullopt;
    if (!band) return 0;
    const auto done = static_cast<float>(amount - tier->money_min[*band]);
    const auto width = static_cast<float>(tier->money_max[*band] - tier->money_min[*band]);
    return done / width;
  }
};
DESCRIBE(DPDailyActivitySliderValue, kDailyActivity).Relied(FIELD(dataProvider));

/// The best amount of the latest days; 0 for no day. Days added later are followed too, and so are their amounts.
class DPDailyActivityMaxSellSoda : public ComputedProvider<Int64> {
  REFLECTED(DPDailyActivityMaxSellSoda);

  binding::Input<DailyAmounts> dataProvider;
  int32_t days = 0;

  int64_t Compute() override {
    std::vector<std::pair<int64_t, Ptr<Int64>>> entries;
    for (const auto& [day, amount] : *dataProvider.Value()) entries.emplace_back(day, Track(Ptr<Int64>(amount)));
    std::ranges::sort(entries, std::greater{}, &std::pair<int64_t, Ptr<Int64>>::first);
    int64_t best = 0;
    const size_t count = std::min(entries.size(), static_cast<size_t>(std::max(days, 0)));
    for (size_t i = 0; i < count; ++i)
      best = i == 0 ? ValueOf(entries[i].second) : std::max(best, ValueOf(entries[i].second));
    return best;
  }
};
DESCRIBE(DPDailyActivityMaxSellSoda, kDailyActivity).Relied(FIELD(dataProvider)).Field(FIELD(days));

/// The map's own entry for the day `offset` days before the latest; none when that day is missing.
class DPDailyActivityValue : public DataProviderOf<Int64> {
  REFLECTED(DPDailyActivityValue);

  binding::Input<DailyAmounts> activityMapProvider;
  uint32_t offset = 0;

  Ref<Object> Initialize() override {
    WatchItems(activityMapProvider.Provider());
    const std::vector<int64_t> daysKept = activityMapProvider->Keys();
    if (daysKept.empty()) return nullptr;
    const int64_t day = *std::ranges::max_element(daysKept) - static_cast<int64_t>(offset) * 86400;
    return activityMapProvider->GetItem(day);
  }
  void OnItemAdd() override { ReDoInitialize(); }
  void OnItemDeleted() override { ReDoInitialize(); }
};
DESCRIBE(DPDailyActivityValue, kDailyActivity).Relied(FIELD(activityMapProvider)).Field(FIELD(offset));

}  // namespace project
