// Fight attributes need a type row each: a reset or a hit stops at one that has none.
#pragma once

#include "rules/common.h"

namespace rules {

/// Gives every attribute of the catalogue that has no type row yet a plain one: a unit of 1, HP spent as a pool, the
/// additions as additions and the two switches as switches. Rows installed before it stay as they are.
void CompleteFightAttributeTypes();

}  // namespace rules
