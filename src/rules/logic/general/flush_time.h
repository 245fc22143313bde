// When the daily refreshes fall due, and the windows of a day or a week: the screens show them as the flows check them.
#pragma once

#include "rules/common.h"

namespace rules::logic {

/// The last daily refresh moment that has come, in ms: the latest of today's times of day (seconds from the start of
/// the day) that has passed, or else the latest of yesterday's. A refresh is due while the last one is before it.
/// Throws for no times.
int64_t LatestDailyRefresh(std::vector<int64_t> timesOfDay, int64_t nowMillisecond);

/// The daily refresh moment, in ms, that a refresh last made at `lastMillisecond` has not reached, if one has come.
/// Each time of day is weighed on its own, latest first, so that one set beyond the day (or before it) still counts for
/// the moment it names; then yesterday's latest. Not for no times.
std::optional<int64_t> DueDailyRefresh(std::vector<int64_t> timesOfDay, int64_t lastMillisecond,
                                       int64_t nowMillisecond);

/// Whether an offset into a period lies in a window of it, in one unit. A window holds neither of its bounds; one that
/// ends before it starts goes on into the next period.
bool IsInWindow(int64_t start, int64_t end, int64_t offset);

}  // namespace rules::logic
