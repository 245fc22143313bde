// The ways into and out of an entity's production queue, for a game that adds units of its own to these families.
#pragma once

#include "tarnwick/compute_unit/formula/formula_book.h"

namespace tarnwick {

/// Declares a unit that queues a formula: that of its input FORMULA_TID, or without one the client's. The dynamic
/// property `extraPlaces`, if given, adds to its static QUEUE_CAPACITY.
DeclaredUnit DeclareQueuing(UnitName name, Tid tid, const FormulaBook& book, Tid extraPlaces = 0);

/// Declares a unit that collects one completed formula: that at its input TASK_INDEX, or without one at the client's.
DeclaredUnit DeclareCollectingOne(UnitName name, Tid tid, const FormulaBook& book);

}  // namespace tarnwick
