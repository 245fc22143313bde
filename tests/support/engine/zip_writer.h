#pragma once

#include "base/system/files.h"
#include "engine/common.h"

namespace engine {

/// Writes a zip file of (name, bytes) entries, uncompressed and in that order.
void WriteZip(const Path& path, const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace engine
