// What the units of a planting plot share. See docs/game/farming.md.
#pragma once

#include "rules/common.h"
#include "rules/logic/base/buff_list.h"
#include "rules/logic/base/game_unit.h"
#include "rules/table/planting.schema.h"

namespace rules::logic {

/// Where a growth value lies in a seed's life.
struct GrowthStage {
  Tid tid = -1;
  /// The growth at which it begins.
  int64_t threshold = 0;
};

/// The growth at which the crop is ripe. Fails the step for a seed without stages.
int64_t MaxGrowth(const SeedInfoTable& seed);
/// The stage with the highest threshold that has been reached; of equal ones, the later.
GrowthStage StageOf(const SeedInfoTable& seed, double growth);

/// Fails the step unless the plot has the property.
Tid PlantedSeedTid(const ComputeUnitParam& param);
double PlotGrowth(const ComputeUnitParam& param);
double PlotWater(const ComputeUnitParam& param);

/// What the crop grows in the run's window, under the run's buffs. The window is cut short where that reaches `most`.
double GrowthInWindow(ComputeUnitParam& param, const SeedInfoTable& seed,
                      double most = std::numeric_limits<double>::max());

/// What is left after so many milliseconds.
double WaterAfter(const SeedWaterInfoTable& thirst, double water, int64_t durationMs);
/// In milliseconds. These two are for a seed with an hourly cost.
double MsToUseWater(const SeedWaterInfoTable& thirst, double amount);
/// Until the water has fallen to the seed's need. With a need of 1 or none, until it has run out.
int64_t MsUntilDry(const SeedWaterInfoTable& thirst, double water);

/// The latest end of the plot's growth pauses, saturated; nothing when it carries none, expired or not.
std::optional<int64_t> EndOfPauseBuffs(const Entity& plot);

/// The ranges of a plot's water level, each of which gives a buff. One includes its upper edge, not its lower.
struct WaterBands {
  double Low(int band) const { return thirst.water_percent_min[band] / 100.0 * capacity; }
  double High(int band) const { return thirst.water_percent_max[band] / 100.0 * capacity; }
  bool Holds(int band, double water) const { return Low(band) < water && water <= High(band); }

  /// Until the falling water leaves the band that it is in, if any. For a seed with an hourly cost.
  std::optional<int64_t> MsInBand(double water) const;
  /// 0 for none.
  Tid BuffAt(double water) const;

  const SeedWaterInfoTable& thirst;
  int64_t capacity;
};

/// 0 for a seed that needs none, and for what is no manure.
int64_t FertilityNeed(Tid seedTid);
int64_t ManureFertility(Tid manureTid);

}  // namespace rules::logic
