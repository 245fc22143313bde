// The management scale's level questions that other screens ask as well: at which level a static formula unlocks,
// and at which its build count rises next.
#pragma once

#include "project/common.h"

namespace project {

/// The level at which the static formula unlocks, whether that step is reached or not; 0 when no step unlocks it.
int64_t CalcStaticFormulaUnlockLevel(Tid formula);
/// The level of the first step not yet reached that raises the formula's build count; 0 when none is left.
int64_t CalcStaticFormulaCountAddLevel(Tid formula);
/// The level that an unlock task stands for; 0 when it is no step's task.
int64_t GetManagementScaleLevelByTask(Tid taskTid);

}  // namespace project
