#pragma once

#include "pack/common.h"
#include "pack/content_rows.h"

namespace pack {

/// Throws ContentError, with the file and line of the offer at fault, where the shops buy an item back for more than
/// they sell it: a player who buys and sells it again and again has coins without end. An offer sells an item where
/// it takes one kind of thing, a currency, and gives one item; it buys one where it takes one item and gives a
/// currency. What a unit costs each way is compared, currency by currency.
void CheckTrades(const ContentRows& rows);

}  // namespace pack
