/*
 * One step decides whether a seed may go onto a plot, the other swaps an item for the seed it
 * stands for. The exchange leaves its result in memory under SEED_TID, the role from which the
 * check reads its seed. The check puts its refusals before its writes: only when all conditions
 * hold does it set the crop's times, clear the gigantism mark and update the sowing counters.
 */
#include "rules/logic/planting/crop.h"
#include "rules/table/counters.schema.h"
#include "rules/table/resource.schema.h"

namespace rules::logic {

/// Whether the seed may be sown on the plot; if so, starts the crop's clock. The flow itself stores the seed.
class CUFPlantingCheck : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto limit = param.RequireStaticValue<int64_t>(role::MAX_PLANT_COUNT);
    const int64_t harvests =
        ValueOf(param.GetDynamicProperty<Int64>(DynamicPropertyCode::PLANTING_TOTAL_HARVEST_TIMES));
    // A limit of zero or less means no limit. With a limit of 3, a plot harvested 3 times takes no
    // further seed.
    if (limit > 0 && harvests >= limit) return Fail();

    const auto seedTid = param.GetMemory<Tid>(role::SEED_TID);
    const auto resource = ResourceTable::Get(seedTid);
    const auto seed = SeedInfoTable::Get(seedTid);
    // Both rows are needed: ResourceTable holds the level that the seed asks for, SeedInfoTable
    // the plots that it suits.
    if (!resource || !seed) return Refuse(role::SEED_INFO_NOT_FOUND);
    if (!seed->entity.Contains(param.entity->Tid())) return Refuse(role::SEED_ENTITY_NOT_MATCH);
    if (param.RequireDynamicProperty<Int64>(tarnwick::DynamicPropertyCode::LEVEL)->Value() < resource->level)
      return Refuse(role::ENTITY_LEVEL_NOT_ENOUGH);

    param.SetDynamicProperty(DynamicPropertyCode::PLANTING_LAST_CALCULATE_TIME, param.nowMillisecond);
    param.SetDynamicProperty(DynamicPropertyCode::PLANTING_TIME, param.nowMillisecond);
    param.SetDynamicProperty(DynamicPropertyCode::PLANTING_GIGANTISM, false);
    // This only makes sure that the property exists. The tid of manure applied before the sowing
    // stays.
    param.GetOrCreateDynamicProperty<Int64>(DynamicPropertyCode::PLANTING_DEFAULT_FERTILITY_TID);
    CountSowing(param.entity->Uid(), *resource);
    return Success;
  }

  static void CountSowing(Uid plotUid, const ResourceTable& seed) {
    const auto counters = TaskCounterManager::Instance();
    if (!counters) return;
    counters->Add(CounterTypeCode::PLANTING_SEED, 1, nullptr, {seed.tid});
    counters->Add(CounterTypeCode::PLANTATION_TOTAL_SOWING_TIMES, 1);
    counters->AddForDynamic(CounterTypeCode::PLANTATION_SOWING_TIMES_REACHED, plotUid, 1);
    // The total was raised just above, so it includes this sowing. On the fourth, the counter with
    // parameter 4 is set to 1 and the one with 3 back to 0, which leaves only the present number
    // marked.
    if (const std::optional<int64_t> sowings = SowingsOf(*counters, plotUid)) {
      counters->ResetForDynamic(CounterTypeCode::PLANTATION_SOWING_TIMES, plotUid, 1, nullptr, {*sowings});
      counters->ResetForDynamic(CounterTypeCode::PLANTATION_SOWING_TIMES, plotUid, 0, nullptr, {*sowings - 1});
    }
    // A seed of level 5 sets 5 here and -6 below. As -level - 1 is at least -N just when the level
    // is under N, level 5 meets "under 7" (-6 against -7) and level 7 does not (-8).
    counters->ResetForDynamic(CounterTypeCode::PLANTATION_SEED_LEVEL_REACHED, plotUid, seed.level);
    // Tasks can only ask for "at least", so "under" counts backwards.
    counters->ResetForDynamic(CounterTypeCode::PLANTATION_SEED_LEVEL_UNDER, plotUid, -seed.level - 1);
  }

  // Reads the plot's total through the first listed counter of its type. Without a catalogue or a
  // listed counter there is no number, and the caller leaves the counters for exact times alone.
  static std::optional<int64_t> SowingsOf(TaskCounterManager& counters, Uid plotUid) {
    const auto catalogue = TaskCounterManager::ExternalAction();
    if (!catalogue) return std::nullopt;
    const auto listed = catalogue->GetCountersByType(CounterTypeCode::PLANTATION_SOWING_TIMES_REACHED, {});
    if (listed.empty()) return std::nullopt;
    return counters.ReadCounter(listed.front(), plotUid);
  }
};
COMPUTE_UNIT(CUFPlantingCheck, ComputeUnitCode::F_PLANTING_CHECK)
    .Uses({DynamicPropertyCode::PLANTING_TOTAL_HARVEST_TIMES, tarnwick::DynamicPropertyCode::LEVEL,
           DynamicPropertyCode::PLANTING_TIME, DynamicPropertyCode::PLANTING_LAST_CALCULATE_TIME,
           DynamicPropertyCode::PLANTING_GIGANTISM, DynamicPropertyCode::PLANTING_DEFAULT_FERTILITY_TID});

/// The seed that an item turns into when it is sown; usually itself.
class CUFPlantingSeedExchange : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto original = param.GetMemory<Tid>(role::ORIGINAL_TID);
    const auto exchange = SeedExchangeTable::Get(original);
    // An exchange counts only if its target has a seed row. Otherwise the original tid passes on
    // unchanged, and CUFPlantingCheck refuses it if it is no seed either.
    const bool exchanged = exchange && SeedInfoTable::Get(exchange->seed);
    param.SetMemory(role::SEED_TID, exchanged ? exchange->seed : original);
    return Success;
  }
};
COMPUTE_UNIT(CUFPlantingSeedExchange, ComputeUnitCode::F_PLANTING_SEED_EXCHANGE);

}  // namespace rules::logic
