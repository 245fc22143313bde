/*
 * Registers the component for reflection, with `active` as a described field.
 */
#include "toolkit/utility/engine_life_state_utility.h"

namespace toolkit {

DESCRIBE(EngineLifeStateUtility, "Core.Utility").Field(FIELD(active));

}  // namespace toolkit
