// The work table's screens: the formulas that it offers, how much of what is staged still fits into its container,
// and its heat as it cools between server updates.
#include "binding/base/data_provider_of.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/time/time.h"
#include "project/bound/general/auto_flush.h"
#include "rules/table/workshop.schema.h"

namespace project {

/// The formulas that a work table of the type offers at its level, or at its level only, in table order.
class DPWorkTableAvailableFormulaTidList : public ComputedProvider<List<Int64>> {
  REFLECTED(DPWorkTableAvailableFormulaTidList);

  bool OwnsElements() const override { return true; }

  Input<Int64> dpEntityLevel;
  Input<Int64> dpEntityType;
  bool currentLevelOnly = false;

  std::vector<int64_t> Compute() override {
    const int64_t level = *dpEntityLevel, type = *dpEntityType;
    std::vector<int64_t> formulas;
    for (const WorkTableFormulaInfoTable& row : WorkTableFormulaInfoTable::Get()) {
      const bool offered = std::ranges::find(row.work_table_type_filter, type) != row.work_table_type_filter.end();
      const bool levelled = currentLevelOnly ? row.level_requirement == level : row.level_requirement <= level;
      if (offered && levelled) formulas.push_back(row.tid);
    }
    return formulas;
  }
  /// Every change starts it afresh.
  bool RebuildsOnChange() const override { return true; }
};

DESCRIBE(DPWorkTableAvailableFormulaTidList, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(dpEntityLevel))
    .Relied(FIELD(dpEntityType))
    .Field(FIELD(currentLevelOnly));

/// How much of each staged resource still fits into the container: the room of its partly filled entries first, then
/// one new entry for each free place. What does not fit at all, and currencies, are left out.
class DPWorkTableAvailableResTidCountMap : public ComputedProvider<Dictionary<int64_t, Int64>> {
  REFLECTED(DPWorkTableAvailableResTidCountMap);

  bool OwnsElements() const override { return true; }

 public:
  Input<Dictionary<int64_t, Int64>> dpStagedResMap;
  int64_t containerTid = 0;

  static OrderedMap<int64_t, int64_t> Get(int64_t containerTid, const Dictionary<int64_t, Int64>& stagedResMap) {
    OrderedMap<int64_t, int64_t> fits;
    const Ref<ResourceContainer> container = FindResourceContainer(containerTid);
    if (!container) return fits;  // nothing to put anything into
    const auto rules = ResourceManager::ExternalAction();
    int64_t free = ValueOf(container->Members().Capacity) - container->Resources()->Count();
    for (const auto& [tid, staged] : stagedResMap) {
      if (IsCurrency(tid)) continue;
      const int64_t perEntry = rules ? rules->GetResourceMaxSuperposition(tid) : 0;
      int64_t rest = staged->Value();
      for (const Ref<Resource>& entry : *container->Resources()) {
        if (entry && entry->Tid() == tid) rest = rest - perEntry + entry->Count();
      }
      while (rest >= 1 && free > 0) {
        --free;
        rest -= perEntry;
      }
      if (rest != staged->Value()) fits.Set(tid, staged->Value() - std::max<int64_t>(rest, 0));
    }
    return fits;
  }

 private:
  OrderedMap<int64_t, int64_t> Compute() override {
    const Ptr<Dictionary<int64_t, Int64>> staged = dpStagedResMap.Value();
    for (const auto& [tid, count] : *staged) Track(count);
    return Get(containerTid, *staged);
  }
  /// Every change starts it afresh.
  bool RebuildsOnChange() const override { return true; }
};

DESCRIBE(DPWorkTableAvailableResTidCountMap, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(dpStagedResMap))
    .Field(FIELD(containerTid));

/// The work table's heat now, as it cools from what was stored; polled while it may still cool.
class DPWorkTableCurrentHeat : public ComputedProvider<Double, DPAutoFlushBase> {
  REFLECTED(DPWorkTableCurrentHeat);

  Input<Double> dpHeat;
  Input<Int64> dpLastUpdateTimeMs;
  /// Heat lost a second.
  Input<Double> dpCoolingVelocity;

  double Compute() override {
    const double heat = *dpHeat;
    const int64_t last = *dpLastUpdateTimeMs;
    if (heat <= 0 || last < 0) {
      StopTimer();
      return heat;
    }
    // It keeps polling at 0, until a stored heat of 0 stops it.
    StartTimer();
    const auto elapsed = static_cast<double>(Time::NowMillisecond() - last);
    return std::max(0.0, heat - *dpCoolingVelocity / 1000 * elapsed);
  }
  void OnTimer(uint32_t) override {
    if (Result()) Refresh();
  }
};

DESCRIBE(DPWorkTableCurrentHeat, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(dpHeat))
    .Relied(FIELD(dpLastUpdateTimeMs))
    .Relied(FIELD(dpCoolingVelocity));

}  // namespace project
