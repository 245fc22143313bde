#pragma once

#include "pack/common.h"
#include "pack/content_rows.h"

namespace pack {

/// Throws ContentError, with the file and line of the row at fault, for a number that reads well but that the game
/// cannot mean where it stands: a time, a speed or an amount that the rules wait for, divide by or add and that is
/// below 1 (a round of 0 seconds, a hen that lays every 0 seconds, a feed that fills nothing); a time in milliseconds
/// below a second, which was meant in seconds; a chance in ten thousand above ten thousand; weights that are all 0,
/// so that nothing is drawn; values that the rules rank and that stand in the wrong order (the stars of a round, a
/// fish's biggest weight and its usual ones, a start above its most); a buff that takes more than all of what it
/// lowers; a sprite that is down from the start, or a player that cannot move; and an entry of a package that gives
/// or takes nothing, or that no container keeps.
void CheckNumberMeanings(const ContentRows& rows);

}  // namespace pack
