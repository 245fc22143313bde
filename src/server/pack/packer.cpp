/*
 * Builds a package from a content folder: it compiles the .table files into one archive, writes a
 * file of content names, copies the assets and removes what is left of an earlier pack. The
 * folders are checked and the tables compiled before the first write, so content that does not
 * compile throws while the package is still as it was. SealPackage comes last, when no more files
 * are written or removed here.
 */
#include "server/pack/packer.h"

#include <set>

#include "engine/assets/manifest.h"
#include "engine/sdk/zip_writer.h"
#include "project/table/derived_tables.h"
#include "tarnwick/table/config_table.h"
#include "tarnwick/table/content_names.h"

namespace server {
namespace {

constexpr std::string_view kArchiveName = "Table.bytes";

/// Packing deletes what it does not know from the package, so it must be sure that the folder is one.
void CheckPackFolders(const Path& content, const Path& package) {
  if (!std::filesystem::is_directory(content)) throw FileError(Format("{0} is no folder", content));
  // The relative path starts with ".." if `inner` lies outside `outer`: from /a/content,
  // /a/package is ../package, while /a/content/out is just out. The same folder gives ".", which
  // counts as held.
  auto holds = [](const Path& outer, const Path& inner) {
    return *std::filesystem::relative(std::filesystem::absolute(inner), std::filesystem::absolute(outer)).begin() !=
           "..";
  };
  if (holds(content, package) || holds(package, content)) {
    throw FileError(Format("{0} and {1} must lie apart", content, package));
  }
  // An empty folder passes, for a first pack; otherwise the archive is the mark of an earlier one.
  if (!ListFiles(package).empty() && !FileExists(package / kArchiveName)) {
    throw FileError(Format("{0} holds something other than an earlier pack", package));
  }
}

/// With an empty text for each table that the content leaves out: the client logs a missing one as an error.
std::vector<std::pair<std::string, std::string>> ArchiveEntries(std::map<std::string, std::string> entries) {
  // try_emplace leaves compiled entries alone. The map is a copy, so PackContent can still count
  // the compiled ones.
  for (const ConfigTable* table : ConfigTable::All()) entries.try_emplace(table->EntryName(), "{}");
  return {entries.begin(), entries.end()};
}

std::string NamesText(const CompiledContent& compiled) {
  return Json(Json::Object(compiled.names.begin(), compiled.names.end())).ToString();
}

}  // namespace

PackSummary PackContent(const Path& content, const Path& package, int build) {
  CheckPackFolders(content, package);
  std::vector<ContentFile> sources;
  std::vector<std::string> assets;
  for (const std::string& name : ListFiles(content)) {
    if (name.ends_with(".table")) {
      sources.push_back({content / name, ReadFile(content / name)});
    } else if (name == kArchiveName || name == kContentNamesFile) {
      throw ContentError(Format("{0}: the packer makes the file of this name", content / name));
    } else if (!name.ends_with(".md")) {
      assets.push_back(name);
    }
  }
  CompiledContent compiled = CompileContent(sources);
  AddDerivedTables(compiled);
  const auto entries = ArchiveEntries(compiled.entries);

  WriteZip(package / kArchiveName, entries, /*compress=*/true);
  std::set<std::string, std::less<>> kept{std::string(kArchiveName)};
  auto put = [&](std::string_view name, const std::string& bytes) {
    // A file with the same bytes is not written again, but its name is still kept, or the clean-up
    // below would delete it.
    if (ReadFileIfExists(package / name) != bytes) WriteFile(package / name, bytes);
    kept.emplace(name);
  };
  // Where a client that downloads this build looks for its tables.
  if (build > 1) put(Format("Binary_{0}/{1}", build, kArchiveName), ReadFile(package / kArchiveName));
  put(kContentNamesFile, NamesText(compiled));
  for (const std::string& name : assets) put(name, ReadFile(content / name));
  // Packing build 3 over build 2 removes Binary_2/Table.bytes here, since only Binary_3 was put.
  for (const std::string& name : ListFiles(package)) {
    if (!kept.contains(name)) std::filesystem::remove(package / name);
  }
  SealPackage(package, build);

  const int written = std::ssize(compiled.entries);
  // With 40 compiled entries and 45 in the archive, the summary says 40 written and 5 filled in
  // empty.
  return {written, static_cast<int>(entries.size()) - written, static_cast<int>(assets.size())};
}

}  // namespace server
