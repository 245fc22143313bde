/*
 * Here a plot gets water from a can, and its growth window is cut to the time for which its
 * present state of water lasts. Pouring changes the stored water. The window step only reads it,
 * works out what will be left at the end, and hands its results on through the flow's duration,
 * the plot's buffs and a depletion mark in memory. The lookups of WaterBands serve that second
 * step: one gives the time left in a band, the other the band's buff.
 */
#include "rules/logic/planting/crop.h"
#include "rules/table/buffs.schema.h"
#include "rules/table/counters.schema.h"

namespace rules::logic {

// Time until the water sinks to the lower bound of the first band that holds it. In a band from 20
// to 50, water at 35 gives the time to use 15. Bands whose upper bound is not above zero are
// passed over.
std::optional<int64_t> WaterBands::MsInBand(double water) const {
  // A shorter column reads as absent: the band has no bounds.
  const int bands =
      std::min({thirst.water_buff.Count(), thirst.water_percent_min.Count(), thirst.water_percent_max.Count()});
  for (int band = 0; band < bands; ++band) {
    if (High(band) > 0 && Holds(band, water)) return ToInt64(MsToUseWater(thirst, water - Low(band)));
  }
  return std::nullopt;
}

// A band whose buff has no row is skipped, so a later band that also holds the water can still
// answer. The result 0 means no buff.
Tid WaterBands::BuffAt(double water) const {
  for (int band = 0; band < thirst.water_buff.Count(); ++band) {
    if (TwBuffTable::Get(thirst.water_buff[band]) && Holds(band, water)) return thirst.water_buff[band];
  }
  return 0;
}

/// Pours from a watering can.
class CUFPlantingAddWater : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto capacity = param.RequireStaticValue<int64_t>(role::MAX_WATER);
    const auto can = param.RequireMemory<Ref<Resource>>(role::WATER_TOOL);
    auto amount = param.GetMemory<int64_t>(role::WATER_AMOUNT);
    // The amount is often the client's.
    if (amount < 0) return Fail();
    // With the flag set, the can is neither checked nor emptied, and the whole amount asked for is
    // poured.
    if (!param.GetMemory<bool>(role::NO_DEDUCT_TOOL_WATER)) {
      const auto held = Require(As<Int64>(can->GetExtra(ResourcePropertyCode::WATERINGCAN_SODA)), "the can's water");
      if (held->Value() < 1) return Refuse(role::TOOL_WATER_NOT_ENOUGH);
      // A can that holds 30 and is asked for 50 pours 30 and is left with 0.
      amount = std::min(amount, held->Value());
      held->SetValue(SaturatingSubtract(held->Value(), amount));
    }

    // Buffs change what reaches the plot, not what the can loses, so they are settled after the
    // deduction.
    amount = TarnwickBuffSettlement::CalcBuffEffectValue(param, tarnwick::BuffTypeCode::STATIC_PROPERTY, amount);
    // Water above the capacity is lost: 90 and 20 on a plot for 100 give 100.
    param.SetDynamicProperty(DynamicPropertyCode::PLANTING_WATER,
                             std::min<double>(PlotWater(param) + amount, capacity));
    if (const auto counters = TaskCounterManager::Instance())
      counters->Add(CounterTypeCode::PLANTATION_ADD_WATER_TOTAL_TIMES, 1);
    return Success;
  }
};
COMPUTE_UNIT(CUFPlantingAddWater, ComputeUnitCode::F_PLANTING_ADD_WATER).Uses({DynamicPropertyCode::PLANTING_WATER});

/// Ends the growth window where the water leaves its band or falls to the seed's need, and gives the plot the buff of
/// the band that the whole window would end in.
class CUFPlantingGrowthWaterBuffCalculate : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto capacity = param.RequireStaticValue<int64_t>(role::MAX_WATER);
    const auto& thirst = RequireRow<SeedWaterInfoTable>(PlantedSeedTid(param));
    const WaterBands bands{thirst, capacity};
    const Ref<Int64>& duration = param.flowRunning->Duration();
    const double water = PlotWater(param);
    // This must be worked out before the duration is shortened below, because the depletion mark
    // and the choice of buff both rest on the whole window.
    const double waterAtEnd = WaterAfter(thirst, water, duration->Value());
    const bool depleted = thirst.water_need > 0 && waterAtEnd < thirst.water_need;

    int64_t life = kEndlessLife;
    if (thirst.water_cost_per_hour > 0) {
      life = MsUntilDry(thirst, water);
      if (thirst.water_need > 0) duration->SetValue(std::min(duration->Value(), life));
      // The shortest time wins: a window of 60000, dry after 40000 and out of the band after
      // 25000, becomes 25000. The floor of 1 keeps water that already stands on a bound from
      // giving an empty window.
      if (const std::optional<int64_t> inBand = bands.MsInBand(water))
        duration->SetValue(std::max<int64_t>(std::min({duration->Value(), life, *inBand}), 1));
    } else if (depleted) {
      // With no hourly cost there is no moment at which to cut, so a plot under its need gets no
      // window at all.
      duration->SetValue(0);
    }

    // If the plot is dry already, or would end below water_consume, its buffs stay as they are.
    if (life > 0 && (thirst.water_consume < 1 || waterAtEnd >= thirst.water_consume))
      KeepOnlyBuff(param, thirst, bands.BuffAt(waterAtEnd), life);
    param.SetMemory(role::WATER_DEPLETION_STATE, depleted);
    return Success;
  }

  // Removes the seed's other water buffs and leaves buffs from elsewhere alone. A tid of 0
  // therefore clears all the water buffs of this seed.
  static void KeepOnlyBuff(ComputeUnitParam& param, const SeedWaterInfoTable& thirst, Tid buffTid, int64_t life) {
    RemoveBuffs(*param.entity, [&](const Buff& buff) {
      return buff.Tid()->Value() != buffTid && thirst.water_buff.Contains(buff.Tid()->Value());
    });
    if (buffTid == 0) return;

    const auto now = param.GetMemory<int64_t>(role::NOW_TIME);
    Ref<Buff> latest;
    for (const Ref<Buff>& buff : param.entity->BuffList()) {
      if (buff->Tid()->Value() == buffTid) latest = buff;
    }
    // A buff that covers the span from now on is left untouched. With now at 1000 and a life of
    // 500, one from 800 to 2000 stays, while one that ends at 1200 is renewed. The saturating sum
    // keeps a very long life from overflowing.
    if (!latest) {
      param.entity->BuffList()->AddItem(Buff::New(buffTid, now, life));
    } else if (latest->StartTime()->Value() > now || latest->EndTime() < SaturatingAdd(now, life)) {
      RenewBuff(param, latest, now, life);
    }
  }
};
COMPUTE_UNIT(CUFPlantingGrowthWaterBuffCalculate, ComputeUnitCode::F_PLANTING_GROWTH_WATER_BUFF_CALCULATE)
    .Uses({DynamicPropertyCode::PLANTING_SEED_TID, DynamicPropertyCode::PLANTING_WATER});

}  // namespace rules::logic
