#pragma once

#include "rules/common.h"

namespace rules::logic {

/// Counts sodas that have been made, and their variety if these are the first of it.
void AddCountForNormalSoda(Tid sodaTid, int64_t count);

}  // namespace rules::logic
