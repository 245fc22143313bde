// Small things that many of the game's units ask of a property or a resource.
#pragma once

#include "orvanta/data_structure/observables.h"
#include "rules/common.h"
#include "tarnwick/runtime/compute_unit_param.h"

namespace rules::logic {

/// The usual property that maps tids to numbers.
using Counts = Dictionary<int64_t, Int64>;

/// An entry of such a property; 0 when either is absent.
int64_t CountIn(const ComputeUnitParam& param, Tid propertyId, int64_t key);

// For a List<Int64> property that serves as a set.
bool IsListedIn(const ComputeUnitParam& param, Tid propertyId, int64_t value);
/// Creates the list if need be, and appends the value unless it is there.
void AddToListIn(ComputeUnitParam& param, Tid propertyId, int64_t value);

/// False for a resource without a row.
bool IsOfResourceType(Tid resourceTid, Tid resourceType);
/// For the text of an error: the resource's name, or else the number.
std::string ResourceNameOr(Tid resourceTid, int64_t number);

}  // namespace rules::logic
