#pragma once

#include "base/system/files.h"
#include "engine/common.h"

namespace engine {

/// Writes a zip file of (name, bytes) entries, in that order. The same entries give the same file. A failure throws,
/// and leaves an earlier file as it was.
void WriteZip(const Path& path, const std::vector<std::pair<std::string, std::string>>& entries, bool compress = false);

}  // namespace engine
