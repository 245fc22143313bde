#pragma once

#include <filesystem>

#include "orvanta/common.h"

namespace orvanta {

/// Errors of the file system reach the caller.
struct PathUtility {
  /// Lower-case extensions with their point.
  using Extensions = std::optional<std::vector<std::string>>;

  /// The full names of the files below `path`, except those whose extension is in `extensions`. When both lists are
  /// given, only files whose second-last extension is in `childExtensions` are kept (".pdb" in "a.pdb.bytes").
  static std::vector<std::string> GetAllFiles(const std::filesystem::path& path, const Extensions& extensions = {},
                                              const Extensions& childExtensions = {});

  /// Appends every file below `path`, depth first. A missing folder adds nothing.
  static void GetAllFileSystemInfo(const std::filesystem::path& path,
                                   std::vector<std::filesystem::directory_entry>& fileSystemInfoList);

  /// Creates the folders that are to hold the file `path`.
  static void EnsureDirectory(const std::filesystem::path& path);
};

}  // namespace orvanta
