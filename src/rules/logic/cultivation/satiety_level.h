// How hungry an animal is, by the bounds of its kind's satiety levels.
#pragma once

#include "rules/common.h"
#include "rules/table/animals.schema.h"

namespace rules::logic {

/// The kind's `satiety_level` for a satiety: the first level whose bound the satiety does not pass, the last one for a
/// satiety beyond every bound, 0 for a kind without levels. A bound that the shorter column lacks reads as absent.
/// A satiety equal to a bound has that bound's level when `boundHolds` (the screens and the automation), the next one
/// otherwise (the farm's own reckoning, which decides the hunger buff and the bonus output).
Tid SatietyLevelFor(const CultivatePrimaryAnimalInfoTable& kind, double satiety, bool boundHolds);

}  // namespace rules::logic
