#pragma once

#include "base/system/files.h"
#include "server/common.h"

namespace server {

/// Installs every table from the archive of a packed content folder, on this thread. Throws, naming the archive.
void LoadTables(const Path& package);

}  // namespace server
