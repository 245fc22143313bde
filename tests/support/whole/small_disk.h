// A file system of a game's own, small and private, so that a test meets a full disk as a player would.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/system/files.h"

namespace server {

/// A word as the shell reads it back whole.
std::string ShellQuoted(std::string_view word);

/// The arguments of unshare that run a shell's `commands` with a file system of `size` of their own at `mountPoint`,
/// in a mount namespace that nothing outside sees and that goes with the shell (a user namespace too, without root).
/// The shell's `fill` fills it until not one more byte goes in. The shell ends with 125 where none can be mounted.
std::vector<std::string> OnASmallDisk(const Path& mountPoint, std::string_view size, std::string_view commands);

}  // namespace server
