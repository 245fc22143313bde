#pragma once

#include "engine/assets/manifest.h"

namespace engine {

/// Which files the content has, and where each lies: the downloaded version if there is a whole one, else the
/// application's own. Immutable.
class PackageIndex {
 public:
  /// Reads the manifests. A content folder that has no version file is listed as it is.
  PackageIndex(Path content, Path downloads);

  /// The index of the device's folders; made when first asked for. Main thread only.
  static std::shared_ptr<const PackageIndex> Current();
  /// Has the next Current look at the folders again.
  static void Invalidate();

  const Manifest::File* FindPath(std::string_view path) const { return Find(m_ByPath, path); }
  const Manifest::File* FindId(std::string_view id) const { return Find(m_ById, id); }
  /// The files that have this bare name, or this path but for their ending.
  std::vector<const Manifest::File*> FindLoosely(std::string_view name) const;
  const std::vector<Manifest::File>& Files() const { return m_Files; }

  /// Where to read a file of this or of another version.
  Path Locate(const Manifest::File& file) const;
  /// Where a download of it goes.
  Path DownloadPath(const Manifest::File& file) const;
  bool NeedsDownload(const Manifest::File& file) const;
  const Path& DownloadFolder() const { return m_Downloads; }

 private:
  using Lookup = std::multimap<std::string, size_t, std::less<>>;

  const Manifest::File* Find(const Lookup& lookup, std::string_view key) const;
  void Index(size_t position);

  Path m_Content;
  Path m_Downloads;
  std::vector<Manifest::File> m_Files;
  std::unordered_map<std::string, std::string> m_BuiltInPathByHash;
  Lookup m_ByPath;
  Lookup m_ById;
  Lookup m_ByLooseName;
};

}  // namespace engine
