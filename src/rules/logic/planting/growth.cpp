// A crop is not ticked. One unit opens a window from the last calculation to the present, others may shorten it, and
// the last one turns it into growth.
#include "rules/logic/planting/crop.h"
#include "rules/table/counters.schema.h"

namespace rules::logic {

/// Pauses or resumes the crop, and opens the window.
class CUFPlantingGrowTime : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto paused = param.RequireStaticValue<Tid>(role::PAUSE_STATE_TID);
    const Ref<Int64> last = param.RequireDynamicProperty<Int64>(DynamicPropertyCode::PLANTING_LAST_CALCULATE_TIME);
    const Ref<Int64> state = param.RequireDynamicProperty<Int64>(DynamicPropertyCode::PLANTING_STATE);
    const auto& seed = RequireRow<SeedInfoTable>(PlantedSeedTid(param));
    auto time = param.GetMemory<int64_t>(role::TIME);

    if (state->Value() != paused) {
      // Only the state changes: last stays, so the time since the last calculation still falls in
      // this window, and the pause takes effect from the next run.
      if (!HasWhatItNeeds(param, seed.tid)) state->SetValue(paused);
    } else if (const std::optional<int64_t> pauseEnd = EndOfPauseBuffs(*param.entity)) {
      // A pause that ended at 5000, seen at 9000, ends the window at 5001. The state is left alone
      // here, so the crop resumes only once the plot carries no pause buff, expired ones included.
      if (*pauseEnd > 0 && *pauseEnd < time) time = *pauseEnd + 1;
    } else {
      if (HasWhatItNeeds(param, seed.tid)) state->SetValue(param.RequireStaticValue<Tid>(role::GROWTH_STATE_TID));
      // Must precede the opening of the window, which starts at last: it is then 1 ms long, plus
      // any skipped time.
      last->SetValue(time - 1);  // The time spent paused gives no growth.
    }
    // Comes after the branches above so that ripeness outranks a pause. A ripe crop may lack
    // manure, since the roll for gigantism uses it up, and would otherwise stay paused.
    if (PlotGrowth(param) >= MaxGrowth(seed)) state->SetValue(param.RequireStaticValue<Tid>(role::RIPE_STATE_TID));

    const int64_t skipped = ValueOf(param.GetDynamicProperty<Int64>(DynamicPropertyCode::PLANTING_ACCELERATE_TIME));
    param.flowRunning->StartTime()->SetValue(last->Value());
    param.flowRunning->SkipDuration()->SetValue(skipped);
    // With last at 1000, time at 4000 and 2000 skipped, the window lasts 5000 and reaches 2000
    // past the present, which AdvanceClock charges to the accelerated time. If last lies after
    // time, only the skip counts.
    param.flowRunning->Duration()->SetValue(SaturatingAdd(std::max<int64_t>(time - last->Value(), 0), skipped));
    return Success;
  }

  // A seed without a water row has no thirst, and water exactly at the need is enough. Manure
  // without a row gives 0, which fails a need of 1 or more.
  static bool HasWhatItNeeds(const ComputeUnitParam& param, Tid seedTid) {
    const auto thirst = SeedWaterInfoTable::Get(seedTid);
    if (thirst && thirst->water_need > 0 && PlotWater(param) < thirst->water_need) return false;
    const Tid manure = ValueOf(param.GetDynamicProperty<Int64>(DynamicPropertyCode::PLANTING_FERTILITY_TID));
    const int64_t need = FertilityNeed(seedTid);
    return need < 1 || ManureFertility(manure) >= need;
  }
};
COMPUTE_UNIT(CUFPlantingGrowTime, ComputeUnitCode::F_PLANTING_GROW_TIME)
    .Uses({DynamicPropertyCode::PLANTING_LAST_CALCULATE_TIME, DynamicPropertyCode::PLANTING_STATE,
           DynamicPropertyCode::PLANTING_SEED_TID, DynamicPropertyCode::PLANTING_WATER,
           DynamicPropertyCode::PLANTING_FERTILITY_TID, DynamicPropertyCode::PLANTING_GROWTH_VALUE,
           DynamicPropertyCode::PLANTING_ACCELERATE_TIME});

/// Closes the window of a plot whose fertility is below the seed's need.
class CUFPlantingGrowthFertilityBuffCalculate : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const int64_t need = RequireRow<SeedFertilityInfoTable>(PlantedSeedTid(param)).fertility_need;
    const double fertility = ValueOf(param.GetDynamicProperty<Double>(DynamicPropertyCode::PLANTING_FERTILITY));
    const bool depleted = need > 0 && fertility < need;
    // An empty window also holds the clock and the hourly water cost still: AdvanceClock adds 0 to
    // the last calculation time, and WaterAfter takes off nothing. So this has to run before the
    // growth is calculated.
    if (depleted) param.flowRunning->Duration()->SetValue(0);
    param.SetMemory(role::FERTILITY_DEPLETION_STATE, depleted);
    return Success;
  }
};
COMPUTE_UNIT(CUFPlantingGrowthFertilityBuffCalculate, ComputeUnitCode::F_PLANTING_GROWTH_FERTILITY_BUFF_CALCULATE)
    .Uses({DynamicPropertyCode::PLANTING_SEED_TID, DynamicPropertyCode::PLANTING_FERTILITY});

/// Grows the crop through the window, at the cost of its water.
class CUFPlantingGrowthValueCalculate : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto ripe = param.RequireStaticValue<Tid>(role::RIPE_STATE_TID);
    const auto now = param.GetMemory<int64_t>(role::NOW_TIME);
    const auto& seed = RequireRow<SeedInfoTable>(PlantedSeedTid(param));
    const int64_t maxGrowth = MaxGrowth(seed);
    // Read before GrowthInWindow, which can shorten the window. Clock and water are charged for
    // this whole length, even if the crop ripens partway.
    const int64_t duration = param.flowRunning->Duration()->Value();

    const double growth = std::max(std::min<double>(maxGrowth, PlotGrowth(param) + GrowthInWindow(param, seed)), 0.0);
    param.SetDynamicProperty(DynamicPropertyCode::PLANTING_GROWTH_VALUE, growth);
    AdvanceClock(param, duration, now);
    if (growth >= maxGrowth) {
      param.SetMemory(role::RIPE_STATE, true);
      param.SetDynamicProperty(DynamicPropertyCode::PLANTING_STATE, ripe);
    }

    const GrowthStage stage = StageOf(seed, growth);
    // The highest threshold is the maximum growth, so this holds once the crop is ripe and at no
    // stage before.
    const bool atLastStage = stage.threshold == maxGrowth;
    UseWater(param, seed.tid, duration, atLastStage);
    if (atLastStage) RollForGigantism(param, now);
    if (const auto counters = TaskCounterManager::Instance()) {
      for (const Tid stageTid : seed.lifecycle) {
        // Each stage gets a call, with true for the one that the crop is in, so that a stage left
        // behind is given false.
        counters->ResetForDynamic(CounterTypeCode::PLANTATION_GROWTH_STEP, param.entity->Uid(), stageTid == stage.tid,
                                  nullptr, {stageTid});
      }
    }
    return Success;
  }

  /// The part of the window that lies beyond `now` is paid for with accelerated time.
  static void AdvanceClock(ComputeUnitParam& param, int64_t duration, int64_t now) {
    const Ref<Int64> last = param.RequireDynamicProperty<Int64>(DynamicPropertyCode::PLANTING_LAST_CALCULATE_TIME);
    const Ref<Int64> accelerated = param.GetDynamicProperty<Int64>(DynamicPropertyCode::PLANTING_ACCELERATE_TIME);
    const int64_t end = SaturatingAdd(last->Value(), duration);
    // A last of 1000 and a duration of 5000 end at 6000. With now at 4000, the 2000 beyond it
    // comes off the accelerated time and last becomes 4000, so the clock does not run ahead of
    // now.
    if (ValueOf(accelerated) > 0 && end > now) accelerated->SetValue(accelerated->Value() - (end - now));
    last->SetValue(std::min(end, now));
  }

  static void UseWater(ComputeUnitParam& param, Tid seedTid, int64_t duration, bool atLastStage) {
    double water = PlotWater(param);
    if (water <= 0) return;
    const auto& thirst = RequireRow<SeedWaterInfoTable>(seedTid);
    // Paid on top of the hourly cost, in full or not at all. With a consumption of 4 and one hour
    // at 2, 10 water becomes 4, but 3 becomes 1, since 3 does not cover the 4.
    if (atLastStage && thirst.water_consume > 0 && water >= thirst.water_consume) water -= thirst.water_consume;
    param.SetDynamicProperty(DynamicPropertyCode::PLANTING_WATER, WaterAfter(thirst, water, duration));
  }

  /// Uses the manure up, so there is one roll for each application.
  static void RollForGigantism(ComputeUnitParam& param, int64_t now) {
    const Ref<Int64> manure = param.GetDynamicProperty<Int64>(DynamicPropertyCode::PLANTING_FERTILITY_TID);
    if (ValueOf(manure) == 0) return;
    manure->SetValue(0);
    const bool giant = Random::SeededByLocalTicks().Fraction() <= ChanceOfGigantism(param.entity, now);
    param.SetDynamicProperty(DynamicPropertyCode::PLANTING_GIGANTISM, giant);
    if (giant) return;

    const BuffTest raisesOutput = OfType(tarnwick::BuffTypeCode::RESOURCE_OUTPUT);
    // A giant has returned above and keeps its output buffs. For the others they must go from the
    // run's buffMap as well as from the plot, or later steps of the flow could still count them.
    RemoveBuffs(*param.entity, raisesOutput);
    for (auto& [uid, buffs] : param.buffMap)
      std::erase_if(buffs, [&](const auto& buff) { return raisesOutput(*buff); });
  }

  /// From the plot's own buffs, whether or not the flow has taken them up.
  static double ChanceOfGigantism(Ptr<Entity> plot, int64_t now) {
    constexpr int64_t kType = BuffTypeCode::PLANTING_GIGANTISM_PROBABILITY;
    Buffs buffs = plot->BuffList()->Value();
    std::erase_if(buffs, [](const Ref<Buff>& buff) { return !IsBuffOfType(buff->Tid()->Value(), kType); });
    // The effect is worked out on a base of 1.0, and the chance is what the buffs add to it: a
    // result of 1.25 gives 0.25.
    return TarnwickBuffSettlement::CalcBuffEffectValue(now, plot, {{plot->Uid(), buffs}}, now, 1, kType, 1.0) - 1;
  }
};
COMPUTE_UNIT(CUFPlantingGrowthValueCalculate, ComputeUnitCode::F_PLANTING_GROWTH_VALUE_CALCULATE)
    .Uses({DynamicPropertyCode::PLANTING_SEED_TID, DynamicPropertyCode::PLANTING_LAST_CALCULATE_TIME,
           DynamicPropertyCode::PLANTING_GROWTH_VALUE, DynamicPropertyCode::PLANTING_ACCELERATE_TIME,
           DynamicPropertyCode::PLANTING_STATE, DynamicPropertyCode::PLANTING_WATER,
           DynamicPropertyCode::PLANTING_FERTILITY_TID, DynamicPropertyCode::PLANTING_GIGANTISM});

/// How much time the player may skip: until the crop is ripe, or its water has fallen to its need.
class CUFPlantingAccelerateTime : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto paused = param.RequireStaticValue<Tid>(role::PAUSE_STATE_TID);
    const auto dead = param.RequireStaticValue<Tid>(role::DEATH_STATE_TID);
    const Tid state = param.RequireDynamicProperty<Int64>(DynamicPropertyCode::PLANTING_STATE)->Value();
    if (state == paused || state == dead) return Fail();

    const auto& seed = RequireRow<SeedInfoTable>(PlantedSeedTid(param));
    // RipeningTime is a point on the clock, not a length: ripe at 6000 with the present at 4000
    // leaves 2000. A crop that is already due gives 0.
    int64_t time = std::max<int64_t>(RipeningTime(param, seed) - param.nowMillisecond, 0);
    const auto thirst = SeedWaterInfoTable::Get(seed.tid);
    // MsUntilDry divides by the hourly cost, so that must be above 0. Five hours to ripen and
    // three until the water is down to the need give three.
    if (thirst && thirst->water_cost_per_hour > 0 && thirst->water_need > 0)
      time = std::min(time, MsUntilDry(*thirst, PlotWater(param)));
    param.SetMemory(role::TIME, time);
    return Success;
  }

  /// Borrows the run's window, and leaves it empty.
  static int64_t RipeningTime(ComputeUnitParam& param, const SeedInfoTable& seed) {
    const int64_t last =
        param.RequireDynamicProperty<Int64>(DynamicPropertyCode::PLANTING_LAST_CALCULATE_TIME)->Value();
    const FlowRunning& window = *param.flowRunning;
    window.StartTime()->SetValue(last);
    window.Duration()->SetValue(last + kEndlessLife);
    // Called for its effect on the window, not for the growth it returns: the endless duration is
    // cut to the time that the missing growth takes. At 400 of 500, that is the time to grow 100.
    GrowthInWindow(param, seed, MaxGrowth(seed) - PlotGrowth(param));
    const int64_t end = last + window.Duration()->Value();
    window.StartTime()->SetValue(0);
    window.Duration()->SetValue(0);
    return end;
  }
};
COMPUTE_UNIT(CUFPlantingAccelerateTime, ComputeUnitCode::F_PLANTING_ACCELERATE_TIME)
    .Uses({DynamicPropertyCode::PLANTING_STATE, DynamicPropertyCode::PLANTING_SEED_TID,
           DynamicPropertyCode::PLANTING_LAST_CALCULATE_TIME, DynamicPropertyCode::PLANTING_GROWTH_VALUE,
           DynamicPropertyCode::PLANTING_WATER});

}  // namespace rules::logic
