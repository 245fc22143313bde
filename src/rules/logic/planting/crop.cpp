/*
 * Does the arithmetic on growth, water and fertility that the planting units share, from a plot's
 * properties and a seed's table rows. The functions keep no state between calls. GrowthInWindow
 * also depends on the flow's window, so a caller has to set that first. The water sums convert
 * between the hours in which a seed's cost is given and the milliseconds of the clock.
 */
#include "rules/logic/planting/crop.h"

namespace rules::logic {
namespace {

constexpr double kHourMs = 3'600'000;

}  // namespace

int64_t MaxGrowth(const SeedInfoTable& seed) {
  // The maximum of an empty range is undefined, hence the check first.
  if (seed.lifecycle_value.empty()) ThrowMissingInStep("growth stages of seed [{0}]", seed.tid);
  return std::ranges::max(seed.lifecycle_value);
}

GrowthStage StageOf(const SeedInfoTable& seed, double growth) {
  GrowthStage stage;
  for (int index = 0; index < seed.lifecycle_value.Count(); ++index) {
    const int64_t threshold = seed.lifecycle_value[index];
    // The thresholds need not be in order. With 0, 100 and 300, a growth of 150 gives the second;
    // if none is reached, the tid stays -1.
    if (threshold >= stage.threshold && growth >= threshold) stage = {seed.lifecycle[index], threshold};
  }
  return stage;
}

Tid PlantedSeedTid(const ComputeUnitParam& param) {
  return param.RequireDynamicProperty<Int64>(DynamicPropertyCode::PLANTING_SEED_TID)->Value();
}

double PlotGrowth(const ComputeUnitParam& param) {
  return ValueOf(param.GetDynamicProperty<Double>(DynamicPropertyCode::PLANTING_GROWTH_VALUE));
}

double PlotWater(const ComputeUnitParam& param) {
  return ValueOf(param.GetDynamicProperty<Double>(DynamicPropertyCode::PLANTING_WATER));
}

double GrowthInWindow(ComputeUnitParam& param, const SeedInfoTable& seed, double most) {
  return TarnwickBuffSettlement::CalcBuffEffectWorkValue<double>(param, tarnwick::BuffTypeCode::STATIC_PROPERTY,
                                                                 seed.grow_speed, most);
}

double WaterAfter(const SeedWaterInfoTable& thirst, double water, int64_t durationMs) {
  if (thirst.water_cost_per_hour < 1) return water;
  // Part hours count: 10 water at 4 an hour is 4 after 90 minutes.
  return std::max(water - durationMs / kHourMs * thirst.water_cost_per_hour, 0.0);
}

double MsToUseWater(const SeedWaterInfoTable& thirst, double amount) {
  return amount * kHourMs / thirst.water_cost_per_hour;
}

int64_t MsUntilDry(const SeedWaterInfoTable& thirst, double water) {
  // Water 10, need 4 and a cost of 2 an hour give three hours.
  const int64_t reserve = thirst.water_need > 1 ? thirst.water_need : 0;
  return ToInt64(std::max(MsToUseWater(thirst, water - reserve), 0.0));
}

std::optional<int64_t> EndOfPauseBuffs(const Entity& plot) {
  std::optional<int64_t> end;
  for (const Ref<Buff>& buff : plot.BuffList()) {
    if (IsBuffOfType(buff->Tid()->Value(), BuffTypeCode::PLANTING_GROWTH_PAUSE))
      end = std::max(end.value_or(0), buff->EndTime());
  }
  return end;
}

int64_t FertilityNeed(Tid seedTid) {
  const auto row = SeedFertilityInfoTable::Get(seedTid);
  return row ? row->fertility_need : 0;
}

int64_t ManureFertility(Tid manureTid) {
  const auto row = ManureInfoTable::Get(manureTid);
  return row ? row->fertility : 0;
}

}  // namespace rules::logic
