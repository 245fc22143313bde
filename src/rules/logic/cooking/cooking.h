// What the kitchen's screens show of cooking.
#pragma once

#include "rules/common.h"
#include "rules/table/food.schema.h"

namespace rules::logic {

/// The quality-weight pool by which a formula draws its dish for that main ingredient: that of the ingredient's first
/// entry; 0 where it has none.
Tid QualityWeightPoolOf(const FoodFormulaTable& formula, Tid majorIngredient);

}  // namespace rules::logic
