// The time-bound order challenge: what the share of its orders handed in earns.
#pragma once

#include "rules/common.h"
#include "rules/table/orders.schema.h"

namespace rules::logic {

/// The last threshold of `rate_of_completion`, in order, up to the first that the share of orders handed in falls short
/// of; none below the first. A challenge without orders falls short of no threshold. The same index gives the grade and
/// the reward.
std::optional<int> ReachedGrade(const TimeBoundOrderChallengeTable& row, int64_t handedIn, int64_t orders);

}  // namespace rules::logic
