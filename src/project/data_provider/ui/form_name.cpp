/*
 * Cuts the folders and the last extension off an asset path, so that `UI\Main.v2.prefab` gives
 * `Main.v2`.
 */
#include "project/data_provider/ui/form_name.h"

#include "base/text/text.h"
#include "orvanta/asset/asset_manager.h"

namespace project {

std::string FormNameOfTemplate(std::string_view templateGuid) {
  std::string path = Replace(AssetManager::GuidToAssetPath(templateGuid), "\\", "/");
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return path;
  path.erase(0, slash + 1);
  return path.substr(0, path.rfind('.'));
}

}  // namespace project
