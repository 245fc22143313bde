// When an island store is open: the flows refuse a purchase outside its hours, and the screens show them alike.
#pragma once

#include "rules/common.h"
#include "rules/table/stores.schema.h"

namespace rules::logic {

/// Whether the store is open at a second of the day (from 00:00 UTC+8). Closed at both bounds. Hours across midnight
/// end before they begin, or after more than a day.
bool IsStoreOpenAt(const IslandStoreTable& store, int64_t secondOfDay);

}  // namespace rules::logic
