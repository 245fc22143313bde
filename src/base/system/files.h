#pragma once

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/object/error.h"

namespace base {

using Path = std::filesystem::path;

/// Names the file and the system's reason, which `Code` gives too: a full disk asks the player for something else than
/// a folder that may not be written.
class FileError : public Error {
 public:
  explicit FileError(const std::string& message, std::error_code code = {}) : Error(message), m_Code(code) {}

  std::error_code Code() const { return m_Code; }
  /// No space, or no quota, is left where it was written.
  bool IsFull() const {
    return m_Code == std::errc::no_space_on_device || m_Code == std::error_code(EDQUOT, std::generic_category());
  }

 private:
  std::error_code m_Code;
};

bool FileExists(const Path& path);
std::string ReadFile(const Path& path);
/// Nothing when there is no such file. Any other failure throws, so that an unreadable file is not taken for none.
std::optional<std::string> ReadFileIfExists(const Path& path);
/// Creates the folders that are missing. Atomic: whatever happens to the process or the machine, the file has its old
/// or its new content. A `secret` file is readable by its owner only.
void WriteFile(const Path& path, std::string_view bytes, bool secret = false);
/// The files in and below a folder as relative paths, sorted, without hidden ones; none when there is no such folder.
std::vector<std::string> ListFiles(const Path& folder);

/// Whether `name` is a relative path that cannot leave a folder: no empty, "." or ".." step, no backslash, no NUL.
bool IsContainedName(std::string_view name);
/// `folder / name` for a name from outside (content, an archive, a server). Throws unless IsContainedName.
Path PathUnder(const Path& folder, std::string_view name);

}  // namespace base
