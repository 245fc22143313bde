// The steps of a harvest that the client and the local server share.
#pragma once

#include "rules/common.h"
#include "rules/logic/base/game_unit.h"
#include "rules/table/fight.schema.h"

namespace rules::logic {

/// The row that lists what the seed's crop yields. Fails the step without one.
const FightSpriteTable& CropOfSeed(Tid seedTid);

/// Delivers that yield, with whatever the flow has staged. False unless it all fits.
bool StoreHarvest(ComputeUnitParam& param, const FightSpriteTable& crop, Tid containerTid);

}  // namespace rules::logic
