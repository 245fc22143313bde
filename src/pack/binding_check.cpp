#include "pack/binding_check.h"

#include <regex>

#include "binding/provider/general/reference.h"
#include "display/render/sprite.h"
#include "engine/assets/asset_cache.h"
#include "engine/assets/assets.h"
#include "engine/assets/package_index.h"
#include "engine/assets/scenes.h"
#include "engine/assets/template.h"
#include "engine/device/device.h"
#include "tarnwick/authoring/content_compiler.h"

namespace pack {
namespace {

std::vector<Ref<SceneObject>> RootsInFile(const std::string& name) {
  if (name.ends_with(".scene")) return Assets::Require<SceneAsset>(name)->Build();
  if (name.ends_with(".template")) return {Assets::Require<Template>(name)->Root()};
  return {};
}

/// Besides its relied fields, a provider may rely on others by its settings, or on those of its child objects.
bool LacksASource(Ptr<DataProvider> provider) {
  return provider && std::ranges::any_of(provider->DataProviderList(), [](const auto& source) { return !source; });
}

void WarnOfUnsetFields(const std::string& file, const SceneObject& root, std::vector<std::string>& warnings) {
  for (Ptr<DataRendering> component : root.FindAllInChildren<DataRendering>(Inactive::Include)) {
    if (Is<DPReference>(component)) continue;  // left unset for a loader to fill
    const auto warn = [&](const std::string& fault) {
      warnings.push_back(Format("{0}: {1}: {2}{3}, so the component will never start", file, component->Owner()->Path(),
                                component->GetTypeInfo().Name(), fault));
    };
    const std::vector<std::string_view> fields = component->UnsetReliedFields();
    for (std::string_view field : fields) warn(Format(".{0} is not set", field));
    if (fields.empty() && LacksASource(As<DataProvider>(component))) warn(" lacks a provider that it relies on");
  }
}

bool IsPicture(std::string_view name) { return name.ends_with(".svg") || name.ends_with(".png"); }

/// A folder's `images.json` says how its pictures are read, which the game does only as each is first shown: each
/// picture that it names must be there, and each picture there must be read by it.
void CheckPictureSettings(const std::string& name, std::span<const std::string> files) {
  const Path folder = Path(name).parent_path();
  std::vector<std::string> pictures;
  for (const std::string& file : files) {
    if (IsPicture(file) && Path(file).parent_path() == folder) pictures.push_back(Path(file).filename().string());
  }
  std::optional<Json> settings;
  try {
    settings = Json::Parse(Assets::Require<TextAsset>(name)->Text());
  } catch (const ContentError& error) {
    throw ContentError(InFile(name, error.what()));
  }
  for (const auto& [picture, value] : settings->Members()) {
    if (picture == "*" || std::ranges::find(pictures, picture) != pictures.end()) continue;
    const std::vector<std::string_view> names(pictures.begin(), pictures.end());
    throw ContentError(Format("{0}:{1}: there is no picture \"{2}\" beside it{3}", name, value.Line(), picture,
                              NearestNames(picture, names)));
  }
  for (const std::string& picture : pictures) Assets::Require<Sprite>((folder / picture).string());
}

/// The message with each file of the package that it names at the head of a place ("island.scene:4",
/// "island.scene: ") named as the content's, as a table's mistake names its file; and with the nearest names of a
/// missing asset.
std::string InTheContent(std::string message, std::span<const std::string> files, const Path& content) {
  std::string named;
  for (size_t at = 0; at < message.size();) {
    const size_t end = message.find_first_of(": ", at);
    const std::string_view word = std::string_view(message).substr(at, end - at);
    const bool isPlace = end != std::string::npos && message[end] == ':' && std::ranges::binary_search(files, word);
    named += isPlace ? (content / word).string() : std::string(word);
    if (end == std::string::npos) break;
    named += message[end];
    at = end + 1;
  }
  // "farm.scene: parse error at line 4, column 2: ..." puts the line where an editor looks for it.
  static const std::regex kParseError(R"re(^(\S+): parse error at line (\d+), column (\d+): )re");
  named = std::regex_replace(named, kParseError,
                             "$1:$2: parse error at column $3: ", std::regex_constants::format_first_only);
  static const std::regex kMissing(R"re(there is no \w+ named "([^"]+)")re");
  std::smatch missing;
  if (std::regex_search(named, missing, kMissing)) {
    const std::string asset = missing[1];
    const bool hasEnding = Path(asset).has_extension();
    std::vector<std::string> names;
    for (const std::string& file : files) names.push_back(hasEnding ? file : file.substr(0, file.rfind('.')));
    const std::vector<std::string_view> views(names.begin(), names.end());
    named += NearestNames(asset, views);
  }
  return named;
}

}  // namespace

SceneCheck CheckBindings(const Path& package, const Path& content) {
  Device::SetContentFolder(package);
  PackageIndex::Invalidate();
  // What the game would stand in for, and go on, is a mistake here.
  AssetCache::Instance().SetStandingIn(false);
  SceneCheck check;
  const std::vector<std::string> files = ListFiles(package);
  for (const std::string& name : files) {
    try {
      if (Path(name).filename() == "images.json") CheckPictureSettings(name, files);
      for (const Ref<SceneObject>& root : RootsInFile(name)) WarnOfUnsetFields(name, *root, check.warnings);
    } catch (const Error& error) {
      check.errors.push_back(InTheContent(error.what(), files, content));
    }
  }
  AssetCache::Instance().SetStandingIn(true);
  Assets::UnloadAll();
  for (std::string& warning : check.warnings) warning = InTheContent(warning, files, content);
  return check;
}

}  // namespace pack
