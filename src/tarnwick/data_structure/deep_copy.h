#pragma once

#include "orvanta/data_structure/observables.h"
#include "tarnwick/common.h"

namespace tarnwick {

/// A new observable of the same class and value; a list or a dictionary gets elements of its own. None for none.
Ref<Object> DeepCopy(Ptr<const Object> original);

}  // namespace tarnwick
