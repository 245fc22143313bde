#pragma once

#include "base/system/files.h"
#include "engine/assets/json.h"
#include "server/common.h"

namespace server {

/// Throws ContentError, with `file` and the line, for a component's field that names a game table that there is
/// not, or a column that its table lacks: the game would show nothing there. What fields those are, their classes'
/// descriptions say. A component whose class is unknown is left to the reading of the scene.
void CheckTableFields(const Path& file, const Json& root);

}  // namespace server
