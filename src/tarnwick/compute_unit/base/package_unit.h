// What a source file with compute units of the logic package starts from. The game's units have codes of their own, and
// start from compute_unit.h.
#pragma once

#include "tarnwick/external_action/host_interfaces.h"
#include "tarnwick/runtime/compute_unit.h"
#include "tarnwick/runtime/tarnwick_buff_settlement.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/compute_unit_code.schema.h"
#include "tarnwick/table/logic_code.schema.h"

namespace tarnwick {

// A unit names its slots by role (docs/logic/logic.md); the schema's long constants are for tests and tools.

}  // namespace tarnwick
