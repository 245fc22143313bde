/*
 * Lists the files of the content in use and tells where on disk each one lies. The constructor
 * reads the built-in list, lets a downloaded one take its place, and then fills the lookups, which
 * hold positions in m_Files. Current builds one index and shares it until Invalidate; whoever
 * still holds the old one can go on using it.
 */
#include "engine/assets/package_index.h"

#include <set>

#include "engine/assets/json.h"
#include "engine/device/device.h"

namespace engine {
namespace {

std::shared_ptr<const PackageIndex> s_CurrentIndex;

/// The start-up layer opens these by their paths, before there is an index. Every other download is stored under its
/// hash, so that it never replaces a file of the version in use.
bool IsStoredByPath(const Manifest::File& file) { return file.path.starts_with("Binary_"); }

/// Nothing when the folder has no version file.
std::optional<std::vector<Manifest::File>> ReadManifests(const Path& folder) try {
  const std::optional<std::string> versions = ReadFileIfExists(folder / VersionFile::kName);
  if (!versions) return std::nullopt;
  std::vector<Manifest::File> files;
  for (const VersionFile::Entry& entry : VersionFile::Parse(*versions).data) {
    const std::string text = ReadFile(folder / entry.file);
    // One manifest that does not match its hash rejects the whole folder, so a mixture of versions
    // is not listed.
    if (ContentHash(text) != entry.hash) throw ContentError(Format("{0} is damaged", entry.file));
    std::ranges::move(Manifest::Parse(text).files, std::back_inserter(files));
  }
  return files;
} catch (const Error& error) {
  Log::Error("The asset package in {0} cannot be read: {1}", folder, error.what());
  return std::nullopt;
}

}  // namespace

PackageIndex::PackageIndex(Path content, Path downloads)
    : m_Content(std::move(content)), m_Downloads(std::move(downloads)) {
  auto builtIn = ReadManifests(m_Content);
  m_Files = builtIn ? std::move(*builtIn) : Manifest::Scan(m_Content).files;
  // Taken before a downloaded list replaces m_Files, as Locate and NeedsDownload must still know
  // what the built-in content holds.
  for (const Manifest::File& file : m_Files) m_BuiltInPathByHash.emplace(file.hash, file.path);
  if (auto downloaded = ReadManifests(m_Downloads); downloaded && !downloaded->empty())
    m_Files = std::move(*downloaded);
  for (size_t position = 0; position < m_Files.size(); ++position) Index(position);
}

std::shared_ptr<const PackageIndex> PackageIndex::Current() {
  if (!s_CurrentIndex)
    s_CurrentIndex = std::make_shared<PackageIndex>(Device::ContentFolder(), Device::DownloadFolder());
  return s_CurrentIndex;
}

void PackageIndex::Invalidate() { s_CurrentIndex = nullptr; }

std::vector<const Manifest::File*> PackageIndex::FindLoosely(std::string_view name) const {
  std::vector<const Manifest::File*> files;
  for (auto [entry, end] = m_ByLooseName.equal_range(name); entry != end; ++entry) {
    files.push_back(&m_Files[entry->second]);
  }
  return files;
}

// Goes by content, not by path: if a new version lists new/a with the hash of the built-in old/a,
// the built-in old/a is opened and nothing is fetched.
Path PackageIndex::Locate(const Manifest::File& file) const {
  if (file.hash.empty()) return m_Content / file.path;
  const auto builtIn = m_BuiltInPathByHash.find(file.hash);
  return builtIn == m_BuiltInPathByHash.end() ? DownloadPath(file) : m_Content / builtIn->second;
}

Path PackageIndex::DownloadPath(const Manifest::File& file) const {
  return PathUnder(m_Downloads, IsStoredByPath(file) ? file.path : "Files/" + file.hash);
}

bool PackageIndex::NeedsDownload(const Manifest::File& file) const {
  if (!FileExists(DownloadPath(file))) return !m_BuiltInPathByHash.contains(file.hash);
  // A name made from the hash vouches for the content, but a file stored by path may be left from
  // another version, so its content is compared.
  return IsStoredByPath(file) && ContentHash(ReadFile(DownloadPath(file))) != file.hash;
}

const Manifest::File* PackageIndex::Find(const Lookup& lookup, std::string_view key) const {
  const auto found = lookup.find(key);
  return found == lookup.end() ? nullptr : &m_Files[found->second];
}

void PackageIndex::Index(size_t position) {
  const Manifest::File& file = m_Files[position];
  m_ByPath.emplace(file.path, position);
  m_ById.emplace(file.id, position);
  const Path path = file.path;
  // For art/tree.png the names are tree.png, tree and art/tree. The set drops repeats, so a
  // top-level file named readme is entered once and FindLoosely does not return it three times.
  for (const std::string& name :
       std::set<std::string>{path.filename(), path.stem(), path.parent_path() / path.stem()}) {
    m_ByLooseName.emplace(name, position);
  }
}

}  // namespace engine
