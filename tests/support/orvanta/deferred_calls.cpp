/*
 * Gives RoutineUtility the transform of a new scene object as its host.
 */
#include "support/orvanta/deferred_calls.h"

#include "engine/scene/scene_object.h"
#include "orvanta/utility/routine_utility.h"

namespace orvanta {

void ServeDeferredCalls() { RoutineUtility::Init(SceneObject::Create("Deferred calls")->GetTransform()); }

}  // namespace orvanta
