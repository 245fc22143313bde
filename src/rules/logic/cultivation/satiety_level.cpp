/*
 * Walks a kind's levels and bounds in step, so the bounds must ascend for the first match to be
 * the right one.
 */
#include "rules/logic/cultivation/satiety_level.h"

namespace rules::logic {

Tid SatietyLevelFor(const CultivatePrimaryAnimalInfoTable& kind, double satiety, bool boundHolds) {
  if (kind.satiety_level.empty()) return 0;
  for (int level = 0; level < kind.satiety_level.Count() && level < kind.satiety_level_value.Count(); ++level) {
    const auto bound = static_cast<double>(kind.satiety_level_value[level]);
    if (boundHolds ? satiety <= bound : satiety < bound) return kind.satiety_level[level];
  }
  // Also reached when there are levels but no bounds.
  return kind.satiety_level[kind.satiety_level.Count() - 1];
}

}  // namespace rules::logic
