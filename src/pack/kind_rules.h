#pragma once

#include "pack/common.h"
#include "pack/content_rows.h"

namespace pack {

/// Throws ContentError, with the file and line of the row at fault, where two rows that belong together say two
/// things about what a thing is or who serves it: a seed that a package gives with no crop to grow or not on the seed
/// bar; a fish that a pool draws with no tapping challenge, or a pool for a tid that is no island; a piece of the
/// wardrobe worn on another part than its item's type says, or whose skin no skeleton of the content has; an offer,
/// a dish or a seed for an entity that has no flow to trade, cook or sow it, and a building's automated work that
/// runs another entity's flow; a character with an errand who stands in no scene; two scene rows of one scene file;
/// a chapter with no task; and two rows of a table that show one name.
void CheckKindsAgree(const ContentRows& rows, const Path& content, std::span<const std::string> assets);

}  // namespace pack
