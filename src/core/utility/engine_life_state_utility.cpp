/*
 * Registers EngineLifeStateUtility for reflection, with `active` as its described field.
 */
#include "core/utility/engine_life_state_utility.h"

namespace core {

DESCRIBE(EngineLifeStateUtility, "Core.Utility").Field(FIELD(active));

}  // namespace core
