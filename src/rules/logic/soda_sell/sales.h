// What the soda shop's screens show of a sale.
#pragma once

#include "rules/common.h"
#include "rules/table/soda_making.schema.h"

namespace rules::logic {

/// How long selling one of the soda takes before the shop's buffs, in ms; saturated.
int64_t SaleTime(const SodaWikiTable& soda);

}  // namespace rules::logic
