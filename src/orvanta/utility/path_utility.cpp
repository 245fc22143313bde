/*
 * Lists the files below a folder and narrows them by the endings of their names. GetAllFiles has
 * GetAllFileSystemInfo gather the entries first and filters them afterwards, so the filters never
 * change which folders are walked.
 */
#include "orvanta/utility/path_utility.h"

#include "base/text/text.h"

namespace orvanta {
namespace {

/// From the last point on; empty without one.
std::string_view FromLastPoint(std::string_view name) { return name.substr(std::min(name.rfind('.'), name.size())); }

// Only the file's extension is lowered here, so a list entry such as ".PDB" would never match.
bool ListsExtension(const std::vector<std::string>& list, std::string_view extension) {
  return std::ranges::find(list, ToLower(extension)) != list.end();
}

bool PassesFilters(const std::filesystem::path& file, const PathUtility::Extensions& extensions,
                   const PathUtility::Extensions& childExtensions) {
  // Without `extensions` everything passes, even when `childExtensions` is given.
  if (!extensions) return true;
  const std::string name = file.filename();
  const std::string_view extension = FromLastPoint(name);
  if (ListsExtension(*extensions, extension)) return false;
  if (!childExtensions) return true;

  // "a.pdb.bytes" loses ".bytes" and yields ".pdb"; "a.bytes" leaves "a", which has no second
  // extension and is dropped.
  const std::string_view child = FromLastPoint(std::string_view(name).substr(0, name.size() - extension.size()));
  return !child.empty() && ListsExtension(*childExtensions, child);
}

}  // namespace

std::vector<std::string> PathUtility::GetAllFiles(const std::filesystem::path& path, const Extensions& extensions,
                                                  const Extensions& childExtensions) {
  std::vector<std::filesystem::directory_entry> files;
  GetAllFileSystemInfo(path, files);
  std::vector<std::string> names;
  for (const auto& file : files) {
    if (PassesFilters(file.path(), extensions, childExtensions)) names.push_back(file.path());
  }
  return names;
}

void PathUtility::GetAllFileSystemInfo(const std::filesystem::path& path,
                                       std::vector<std::filesystem::directory_entry>& fileSystemInfoList) {
  if (!std::filesystem::is_directory(path)) return;
  // The absolute root makes every listed name a full one. Links to folders are neither entered nor
  // listed.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::absolute(path))) {
    if (!entry.is_directory()) fileSystemInfoList.push_back(entry);
  }
}

void PathUtility::EnsureDirectory(const std::filesystem::path& path) {
  // A bare name such as "a.txt" has no parent, so there is nothing to create.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
}

}  // namespace orvanta
