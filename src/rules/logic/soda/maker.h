// How the soda maker reckons a player's proficiency in a taste, which the soda maker's screen shows.
#pragma once

#include "rules/common.h"

namespace rules::logic {

/// The points at which each taste-proficiency level is complete, in the table's order: its rows' points added up,
/// saturated.
std::vector<int64_t> TasteProficiencyThresholds();
/// The level being filled, from 1; past the last threshold, one more than the rows.
int64_t GetTasteProficiencyLevel(int64_t proficiency);

}  // namespace rules::logic
