#pragma once

#include "base/system/files.h"
#include "pack/common.h"
#include "pack/content_rows.h"

namespace pack {

/// Makes a role of nobody in the game's own logic, from the tables that `entries` give the archive, as the server makes
/// a new player's on the first login, with its start-up flows, in a scratch folder. Throws ContentError where any of
/// them fails, or the start logs an error: with the row of the flow's `StartupTable`, its file and line, and the
/// reason. Every new player would start without what the flow gives.
void CheckNewPlayer(std::span<const std::pair<std::string, std::string>> entries, const ContentRows& rows);

}  // namespace pack
