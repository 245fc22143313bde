// When the daily refreshes fall due, which the screens show as well as the flows check.
#pragma once

#include "project/common.h"

namespace project::logic {

/// The last daily refresh moment that has come, in ms: the latest of today's times of day (seconds from the start of
/// the day) that has passed, or else the latest of yesterday's. A refresh is due while the last one is before it.
/// Throws for no times.
int64_t LatestDailyRefresh(std::vector<int64_t> timesOfDay, int64_t nowMillisecond);

}  // namespace project::logic
