// What the daily activity's screens show of its reward.
#pragma once

#include "project/common.h"
#include "project/table/soda_selling.schema.h"

namespace project::logic {

/// The band of the activity that a day's money falls in: its minimum is inclusive, its maximum exclusive. A band
/// without both bounds reads as absent.
std::optional<int> MoneyBandOf(const DailyActivityForSodaSellTable& activity, int64_t money);

}  // namespace project::logic
