// What the screens show of the rewards of selling: the daily activity's band, and that of a rank on the billboard.
#pragma once

#include "rules/common.h"
#include "rules/table/soda_selling.schema.h"

namespace rules::logic {

/// The band of the activity that a day's money falls in: its minimum is inclusive, its maximum exclusive. A band
/// without both bounds reads as absent.
std::optional<int> MoneyBandOf(const DailyActivityForSodaSellTable& activity, int64_t money);
/// The band of the billboard's awards that a rank falls in, both bounds inclusive. A band without both reads as absent.
std::optional<int> RankBandOf(const BillboardSodaSellTable& awards, int64_t rank);

}  // namespace rules::logic
