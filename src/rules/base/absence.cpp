#include "rules/base/absence.h"

#include "base/system/fresh_start.h"

namespace rules {

// The next login says how long the player was away; until then, a former role's absence counts for nobody.
ON_FRESH_START(Absence) { Absence::s_Last = {}; }

}  // namespace rules
