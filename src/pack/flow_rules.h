#pragma once

#include "base/system/files.h"
#include "pack/common.h"
#include "pack/content_rows.h"

namespace pack {

/// Throws ContentError, with the file and line at fault, for a flow's step or a scene's flow that names what exists
/// but cannot mean what it says: a step that runs a flow on no entity, which makes one, of a flow that makes none; a
/// step that puts the player on an island that there is not, or docks a ship part at a connector of no main ship; an
/// error's text for a flow that never fails with it; and a flow run from a scene that sends the player to the island of
/// that very scene, as a ferry that leads to the island it leaves. Then, from where the flows and the sea map lead, the
/// scenes that a player can be in: a sprite or a story point in a scene outside of them, and a dungeon set on an island
/// other than that of the scene that enters it, are refused. `assets` are the content's files, by their paths below
/// `content`.
void CheckFlowMeanings(const ContentRows& rows, const Path& content, std::span<const std::string> assets);

}  // namespace pack
