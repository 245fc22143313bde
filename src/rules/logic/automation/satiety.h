// How hungry an animal is, which the farm's screens show and the automation feeds by.
#pragma once

#include "rules/common.h"
#include "rules/structure/records/creatures.h"

namespace rules::logic {

/// A CultivateSatietyLevelTable tid: -1 for an animal of no known kind, 0 for a kind without levels. Any thread: it
/// reads the record under its lock.
int64_t SatietyLevelOf(const DSAnimal& record);

}  // namespace rules::logic
