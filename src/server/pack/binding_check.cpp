/*
 * Opens the scenes and templates of a package and looks for data rendering components that could
 * never start because something they rely on is unset. CheckBindings switches the engine to the
 * package, takes the roots of one file after another and collects the findings of
 * WarnOfUnsetFields. At the end it unloads the assets, but the package stays the content folder.
 */
#include "server/pack/binding_check.h"

#include "engine/assets/assets.h"
#include "engine/assets/package_index.h"
#include "engine/assets/scenes.h"
#include "engine/assets/template.h"
#include "engine/device/device.h"
#include "tarnwick/data_rendering/provider/general/reference.h"

namespace server {
namespace {

// A file of another kind yields no roots, so the caller can pass every name in the package.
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
  // Inactive objects are included, since they may be switched on later.
  for (Ptr<DataRendering> component : root.FindAllInChildren<DataRendering>(Inactive::Include)) {
    if (Is<DPReference>(component)) continue;  // left unset for a loader to fill
    const auto warn = [&](const std::string& fault) {
      // The fault follows the type name directly, so it brings its own dot or space: "Shop.scene:
      // Panel/Price: Label.source is not set, so the component will never start".
      warnings.push_back(Format("{0}: {1}: {2}{3}, so the component will never start", file, component->Owner()->Path(),
                                component->GetTypeInfo().Name(), fault));
    };
    const std::vector<std::string_view> fields = component->UnsetReliedFields();
    for (std::string_view field : fields) warn(Format(".{0} is not set", field));
    // Asked only if no field is unset, so that one gap is not reported twice. For a component that
    // is no provider, As gives null and LacksASource false.
    if (fields.empty() && LacksASource(As<DataProvider>(component))) warn(" lacks a provider that it relies on");
  }
}

}  // namespace

SceneCheck CheckBindings(const Path& package) {
  Device::SetContentFolder(package);
  // Follows the change of folder, so that names are not looked up in an index made for the one
  // before.
  PackageIndex::Invalidate();
  SceneCheck check;
  for (const std::string& name : ListFiles(package)) {
    // Caught for each file, so one that cannot be read does not keep the rest from being checked.
    try {
      for (const Ref<SceneObject>& root : RootsInFile(name)) WarnOfUnsetFields(name, *root, check.warnings);
    } catch (const Error& error) {
      check.errors.push_back(error.what());
    }
  }
  Assets::UnloadAll();
  return check;
}

}  // namespace server
