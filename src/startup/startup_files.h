// Where the files that start-up reads lie, and how they are written.
#pragma once

#include "engine/assets/manifest.h"
#include "startup/common.h"

namespace startup {

/// A file in the download folder, which a new version of the application wipes.
Path GetDownloadDataPath(std::string_view file);

/// The N of the first entry named like "manifest_vN_hash.json". 1 when there is none; and, with a logged error, when
/// that entry has no number.
int32_t BuildNumber(const VersionFile& versions);

/// The setting ISLAND_CODE_KEY of the environment: 20 letters and digits, shared with whoever packs code files.
/// Throws when it is missing or malformed. A build that contains its code never asks.
std::string CodeKey();

/// Scrambles or unscrambles a code file; it is its own inverse.
std::string Encryption(std::string bytes, std::string_view key);

}  // namespace startup
