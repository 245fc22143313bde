// What a machine has been asked to make, and what a conversion formula makes.
#pragma once

#include "orvanta/resource/resource.h"
#include "rules/common.h"
#include "tarnwick/runtime/compute_unit_param.h"

namespace rules::logic {

/// The last task in QUEUE_ALL_TASK, which the unit must declare.
std::optional<Tid> NewestQueuedFormula(const ComputeUnitParam& param);

/// The contents of its output package; empty for an unknown formula.
CountMap OutputCountsOf(Tid formulaTid, bool unpackBox = false);
/// The first resource of them, which stands for the formula; or 0.
Tid FirstOutputOf(Tid formulaTid);
/// The same contents as new stacks.
ResourceArray OutputStacksOf(Tid formulaTid);

}  // namespace rules::logic
