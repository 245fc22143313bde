// The files that say what an asset package holds, and the making of a package. docs/engine/assets.md has the layout.
#pragma once

#include "base/system/files.h"
#include "engine/common.h"

namespace engine {

/// `versions.json`: names the manifests of one version of the content.
struct VersionFile {
  static constexpr std::string_view kName = "versions.json";

  struct Entry {
    /// "manifest_v12_3fa9c01b.json", for build 12.
    std::string file;
    std::string hash;
  };
  std::vector<Entry> data;

  /// Throws ContentError.
  static VersionFile Parse(std::string_view text);
  /// A missing or unreadable file has no entries.
  static VersionFile Read(const Path& path);
  std::string ToString() const;
};

/// Lists the files of a package.
struct Manifest {
  struct File {
    std::string path;
    std::string id;
    int64_t size = 0;
    /// SHA-256, in hexadecimal. Scan leaves it and the size out.
    std::string hash;
  };
  std::vector<File> files;

  /// Throws ContentError, also for a path that would lead out of a folder.
  static Manifest Parse(std::string_view text);
  /// Of the files that are in a folder now. An id is derived from the path, unless the folder's `asset_ids.json`, a map
  /// from path to id, pins it.
  static Manifest Scan(const Path& folder);
  std::string ToString() const;
};

bool IsManifestName(std::string_view path);
std::string ContentHash(std::string_view bytes);

/// Makes a folder of assets a package: writes its manifest and version file into it.
void SealPackage(const Path& folder, int build);
/// Copies a sealed package to where a web server offers it as the update for applications of build `forBuild`.
void PublishPackage(const Path& folder, const Path& site, int forBuild);

}  // namespace engine
