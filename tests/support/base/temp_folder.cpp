/*
 * Makes a uniquely named folder under the system's temporary directory, fills it on request, and
 * removes it with its contents on destruction.
 */
#include "support/base/temp_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace base {

TempFolder::TempFolder() : m_Maker(getpid()) {
  // mkdtemp replaces the six X's in place, so `pattern` holds the real name only after the call
  // succeeds.
  std::string pattern = std::filesystem::temp_directory_path() / "island-XXXXXX";
  if (!mkdtemp(pattern.data())) throw FileError("Cannot create " + pattern);
  m_Root = pattern;
}

TempFolder::~TempFolder() {
  if (getpid() != m_Maker) return;
  // With an error code remove_all reports a failure there instead of throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(m_Root, ignored);
}

Path TempFolder::Write(std::string_view name, std::string_view bytes) const {
  const Path path = m_Root / name;
  // Lets `name` contain folders: "a/b.txt" first creates "a" under the root.
  std::filesystem::create_directories(path.parent_path());
  // Not WriteFile, which waits for the disk.
  if (!(std::ofstream(path, std::ios::binary) << bytes << std::flush)) throw FileError("Cannot write " + path.native());
  return path;
}

}  // namespace base
