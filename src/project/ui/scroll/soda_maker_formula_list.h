// The orders of the soda maker's formula list.
#pragma once

#include "project/common.h"

namespace project {

/// What the soda maker's formula list is ordered by; its direction is a setting of its own.
// TODO(ui): SodaMakerFormulaListDataSource, which keeps the studied formulas filtered by taste, workability and demand
// and sorted by this (its SortType).
enum class SodaMakerFormulaSortType : int32_t { Tid = 0, Level = 1, Price = 2 };

}  // namespace project
