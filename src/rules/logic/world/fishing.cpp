// Fishing is played on the client. These units check the catch that it sends, and weigh each fish.
#include "rules/logic/base/common_steps.h"
#include "rules/table/counters.schema.h"
#include "rules/table/fishing.schema.h"
#include "rules/table/resource.schema.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"

namespace rules::logic {
namespace {

/// Stages the catch, unless one of its fish does not live at the island.
class CUFFishingResultCheck : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto rod = Require(param.GetMemory<Ref<Resource>>(role::ROD), "a rod");
    const auto rules = ResourceManager::ExternalAction();
    if (!rules || !rules->IsResourceType(rod->Tid(), ResourceTypeCode::ROD)) {
      return Refuse(role::FISHING_ROD_NOT_WEAR);
    }
    const auto caught = param.GetMemory<CountMap>(role::FISH_COUNT_MAP);
    if (caught.Empty()) return Fail();
    const auto& waters =
        RequireRow<IslandFishPoolTable>(ValueOf(param.GetDynamicProperty<Int64>(DynamicPropertyCode::G_ISLAND)));

    for (const auto& [fish, count] : caught) {
      if (count < 0 || !LivesIn(waters, fish)) return Refuse(role::FISHING_RESULT_INVALID);
      if (FishTable::Get(fish)) AddToListIn(param, DynamicPropertyCode::UNLOCK_FISH_LIST, fish);
      StageCount(param, fish, count);
    }
    return Success;
  }

  static bool LivesIn(const IslandFishPoolTable& waters, Tid fish) {
    return std::ranges::any_of(waters.fish_pool, [&](Tid tid) {
      const auto pool = FishPoolTable::Get(tid);
      return pool && pool->fish.Contains(fish);
    });
  }
};
COMPUTE_UNIT(CUFFishingResultCheck, ComputeUnitCode::F_CHECK_FISHING_RESULT)
    .Uses({DynamicPropertyCode::G_ISLAND, DynamicPropertyCode::UNLOCK_FISH_LIST});

/// Turns the staged counts into single fish, each with its weight. What has no row of FishTable is not weighed.
class CUFFishingWeightCalculate : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto& staged = param.flowRunning->ResourceTidCountMap();
    for (const auto& [fish, count] : ToPlain(staged)) {
      for (int64_t i = 0; i < count; ++i) Land(param, fish);
    }
    staged->Clear();
    return Success;
  }

  static void Land(ComputeUnitParam& param, Tid fish) {
    const ResourceArray made = Inventory().Create(fish, 1);
    if (const auto row = FishTable::Get(fish)) {
      const int64_t weight = DrawWeight(*row);
      param.SetDynamicProperty(DynamicPropertyCode::RESULT_FISH_WEIGHT, weight);
      SetFishMaxWeight(weight, fish);
      if (!made.empty()) made.front()->SetExtra(ResourcePropertyCode::FISH_WEIGHT, weight);
    }
    param.SetDynamicProperty(DynamicPropertyCode::RESULT_FISH_TID, fish);
    AddFishCount(fish);
    StageResources(param, made);
  }

  static int64_t DrawWeight(const FishTable& fish) {
    // A generator per fish: two fish weighed within one clock tick weigh the same.
    Random draw = Random::SeededByLocalTicks();
    if (draw.Int64(0, 10'000) >= fish.biggest_probability) {
      return draw.Int64(fish.normal_weight_min, fish.normal_weight_max + 1);
    }
    AddBiggestFishCount(fish.tid);
    return fish.biggest_weight;
  }

  // The check run draws other weights than the real one, so it counts nothing.
  static bool IsChecking() { return TarnwickManager::Instance()->CheckState(); }

  static void AddFishCount(Tid fish) {
    CountCatch(fish, CounterTypeCode::FISH_COUNT, CounterTypeCode::FISH_COLLECT_COUNT);
  }
  static void AddBiggestFishCount(Tid fish) {
    CountCatch(fish, CounterTypeCode::FISH_BIGGEST_COUNT, CounterTypeCode::FISH_COLLECT_COUNT_FOR_BIGGEST);
  }
  static void SetFishMaxWeight(int64_t weight, Tid fish) {
    if (!IsChecking()) Counters().SetMax(CounterTypeCode::FISH_WEIGHT_MAX, weight, nullptr, {fish});
  }

  /// The first catch of a kind also counts towards the collection.
  static void CountCatch(Tid fish, Tid catchesType, Tid kindsType) {
    const auto catalogue = TaskCounterManager::ExternalAction();
    if (IsChecking() || !catalogue) return;
    const std::vector<Tid> counters = catalogue->GetCountersByType(catchesType, {fish});
    const bool isFirst = counters.empty() || Counters().ReadCounter(counters.front()).value_or(0) == 0;
    if (isFirst && FishTable::Get(fish)) Counters().Add(kindsType, 1);
    Counters().Add(catchesType, 1, nullptr, {fish});
  }
};
COMPUTE_UNIT(CUFFishingWeightCalculate, ComputeUnitCode::F_FISHING_CALCULATE_WEIGHT)
    .Uses({DynamicPropertyCode::RESULT_FISH_TID, DynamicPropertyCode::RESULT_FISH_WEIGHT});

}  // namespace
}  // namespace rules::logic
