/*
 * Builds the unshare arguments and shell text that run commands on a small tmpfs.
 */
#include "support/whole/small_disk.h"

#include <unistd.h>

#include "base/text/text.h"

namespace server {

// Closes the quotes around each inner one: it's becomes 'it'\''s'.
std::string ShellQuoted(std::string_view word) { return "'" + Replace(word, "'", "'\\''") + "'"; }

std::vector<std::string> OnASmallDisk(const Path& mountPoint, std::string_view size, std::string_view commands) {
  std::filesystem::create_directories(mountPoint);
  std::vector<std::string> arguments{"--mount", "--propagation", "private"};
  if (geteuid() != 0) arguments.insert(arguments.begin(), {"--user", "--map-root-user"});
  const std::string shell = Format(R"(mount -t tmpfs -o size={0} island-small-disk "$0" || exit 125
fill() {{ cat /dev/zero >"$0/filler" 2>/dev/null || true; ! echo >>"$0/filler" 2>/dev/null; }}
set -e
{1})",
                                   size, commands);
  // The word after the shell text becomes its $0, so the mount point needs no quoting.
  arguments.insert(arguments.end(), {"/bin/sh", "-c", shell, mountPoint.string()});
  return arguments;
}

}  // namespace server
