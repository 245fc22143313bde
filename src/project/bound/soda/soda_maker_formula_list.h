// The orders of the soda maker's formula list.
#pragma once

#include "project/common.h"

namespace project {

/// What the soda maker's formula list is ordered by; its direction is a setting of its own. It is the list source's
/// SortType.
enum class SodaMakerFormulaSortType : int32_t { Tid = 0, Level = 1, Price = 2 };

}  // namespace project
