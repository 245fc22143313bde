#pragma once

#include "pack/common.h"
#include "pack/content_rows.h"
#include "server/common.h"

namespace pack {

/// Throws ContentError, with the file and line of the row at fault, where the content asks a player for what no
/// player can come by. What can be had is worked out over the whole content, from what the flows hand out (a new
/// player's first stock among them): what a reward, a gift, a drop or a catch gives, and what a shop, a recipe or a
/// harvest gives once what it takes can be had, again and again until nothing more can. Then every item that a task
/// asks for or a seed bar offers to sow can be had, every recipe and shop offer some package that it takes, and every
/// other price (an upgrade, a study) can be paid. A harvest gives something, the crop among it; a fish pool draws
/// something (a weight above 0), a task's goals are above 0, and where the content has languages,
/// an item that the player holds has a name and a description (which the reference check finds in each of them).
void CheckItemSources(const ContentRows& rows, bool hasLanguages);

}  // namespace pack
