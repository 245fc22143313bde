// Buying ships at the dock.
#pragma once

#include "rules/common.h"
#include "rules/table/ships.schema.h"

namespace rules::logic {

/// The package that pays for the `ordinal`-th module of its kind: that of the highest threshold the purchase reaches,
/// of equal ones the later, and the last package for a threshold beyond them. 0 for a module without packages.
Tid ModuleShipPrice(const ShipModuleInfoTable& module, int64_t ordinal);

}  // namespace rules::logic
