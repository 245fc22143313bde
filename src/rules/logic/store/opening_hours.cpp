/*
 * Tells whether a store is open by comparing a second of the day with its two bounds, which may
 * lie on either side of midnight.
 */
#include "rules/logic/store/opening_hours.h"

#include "orvanta/time/time.h"

namespace rules::logic {

bool IsStoreOpenAt(const IslandStoreTable& store, int64_t secondOfDay) {
  const int64_t opens = store.opening_time, closes = store.closing_time;
  // Opening at 20:00 and closing at 26:00 means open after 20:00 or before 02:00.
  if (closes > Time::DAY) return secondOfDay > opens || secondOfDay < closes - Time::DAY;
  if (closes < opens) return secondOfDay > opens || secondOfDay < closes;
  return secondOfDay > opens && secondOfDay < closes;
}

}  // namespace rules::logic
