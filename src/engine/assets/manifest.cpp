/*
 * Reads and writes the two kinds of JSON that describe a package: manifests, which list files, and
 * the version file, which lists manifests. Sealing scans a folder, fills in sizes and hashes, and
 * writes the manifest before the version file that names it by its hash. Publishing goes the other
 * way, from the version file to the manifests and on to the files, and stores each file under its
 * hash.
 */
#include "engine/assets/manifest.h"

#include <openssl/sha.h>

#include "base/text/text.h"
#include "engine/assets/json.h"
#include "engine/device/device.h"

namespace engine {
namespace {

constexpr std::string_view kPinnedIdsName = "asset_ids.json";
constexpr std::string_view kManifestPrefix = "manifest_v";

std::string ReadContainedName(const Json& value) {
  if (!IsContainedName(value.String())) value.Reject("a path inside the package");
  return value.String();
}

/// Hashes become file names and parts of addresses.
std::string ReadHash(const Json& value) {
  const std::optional<std::string> bytes = FromHex(value.String());
  if (!bytes || bytes->size() != SHA256_DIGEST_LENGTH) value.Reject("a SHA-256 hash");
  // Encoded anew from the bytes, so that the text has the same spelling as one from ContentHash.
  return ToHex(*bytes);
}

std::unordered_map<std::string, std::string> ReadPinnedIds(const Path& file) try {
  std::unordered_map<std::string, std::string> ids;
  // A folder without the file pins nothing.
  const Json root = Json::Parse(ReadFileIfExists(file).value_or("{}"));
  for (const auto& [path, id] : root.Members()) ids[path] = id.String();
  return ids;
} catch (const ContentError& error) {
  throw ContentError(Format("{0}: {1}", file, error.what()));
}

}  // namespace

VersionFile VersionFile::Parse(std::string_view text) {
  VersionFile versions;
  const Json root = Json::Parse(text);
  for (const Json& entry : root["data"].Items()) {
    const Json* hash = entry.Find("hash");
    // Only the hash may be left out; one that is written has to be valid.
    versions.data.push_back({ReadContainedName(entry["file"]), hash ? ReadHash(*hash) : ""});
  }
  return versions;
}

VersionFile VersionFile::Read(const Path& path) try { return Parse(ReadFile(path)); } catch (const Error&) {
  return {};
}

std::string VersionFile::ToString() const {
  Json::Array entries;
  for (const Entry& entry : data) entries.emplace_back(Json::Object{{"file", entry.file}, {"hash", entry.hash}});
  return Json(Json::Object{{"data", std::move(entries)}}).ToString();
}

Manifest Manifest::Parse(std::string_view text) {
  // 4 GiB, or 4,294,967,296 bytes, is the largest size that is still accepted.
  constexpr int64_t kLargestFile = int64_t{1} << 32;
  Manifest manifest;
  const Json root = Json::Parse(text);
  for (const Json& entry : root["files"].Items()) {
    const int64_t size = entry["size"].Int64();
    if (size < 0 || size > kLargestFile) entry["size"].Reject("the size of a file");
    manifest.files.push_back({ReadContainedName(entry["path"]), entry["id"].String(), size, ReadHash(entry["hash"])});
  }
  return manifest;
}

Manifest Manifest::Scan(const Path& folder) {
  const auto pinned = ReadPinnedIds(folder / kPinnedIdsName);
  Manifest manifest;
  for (const std::string& path : ListFiles(folder)) {
    // A manifest cannot list itself, as its hash covers its own text, nor the version file, which
    // holds that hash.
    if (path == VersionFile::kName || path == kPinnedIdsName || IsManifestName(path)) continue;
    // The id is the first 32 digits of the hash of the path, not of the content: an edited file
    // keeps its id, and a renamed one gets another unless it is pinned.
    manifest.files.push_back({path, pinned.contains(path) ? pinned.at(path) : ContentHash(path).substr(0, 32)});
  }
  return manifest;
}

std::string Manifest::ToString() const {
  Json::Array entries;
  for (const File& file : files) {
    entries.emplace_back(Json::Object{{"path", file.path}, {"id", file.id}, {"size", file.size}, {"hash", file.hash}});
  }
  return Json(Json::Object{{"files", std::move(entries)}}).ToString();
}

bool IsManifestName(std::string_view path) { return path.starts_with(kManifestPrefix) && path.ends_with(".json"); }

std::string ContentHash(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  return ToHex({reinterpret_cast<const char*>(digest), sizeof digest});
}

void SealPackage(const Path& folder, int build) {
  Manifest manifest = Manifest::Scan(folder);
  for (Manifest::File& file : manifest.files) {
    const std::string bytes = ReadFile(PathUnder(folder, file.path));
    file.size = std::ssize(bytes);
    file.hash = ContentHash(bytes);
  }
  const std::string text = manifest.ToString();
  const std::string hash = ContentHash(text);
  // The digits of the hash keep apart two manifests of one build whose contents differ.
  const std::string name = Format("{0}{1}_{2}.json", kManifestPrefix, build, hash.substr(0, 8));
  WriteFile(folder / name, text);
  WriteFile(folder / VersionFile::kName, VersionFile{{{name, hash}}}.ToString());
  // Old manifests go last, when the version file no longer names them.
  for (const std::string& path : ListFiles(folder)) {
    if (IsManifestName(path) && path != name) std::filesystem::remove(folder / path);
  }
}

void PublishPackage(const Path& folder, const Path& site, int forBuild) {
  const Path platform = site / Device::Platform();
  const std::string versions = ReadFile(folder / VersionFile::kName);
  for (const VersionFile::Entry& entry : VersionFile::Parse(versions).data) {
    const std::string text = ReadFile(folder / entry.file);
    for (const Manifest::File& file : Manifest::Parse(text).files) {
      // Files with equal bytes share one copy here, whatever their paths.
      WriteFile(platform / "Files" / file.hash, ReadFile(folder / file.path));
    }
    WriteFile(platform / entry.file, text);
  }
  // Written last, so that whoever reads it finds the manifests and files it leads to already in
  // place.
  WriteFile(platform / Format("versions_{0}.json", forBuild), versions);
}

}  // namespace engine
