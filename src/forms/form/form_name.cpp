/*
 * Derives a form's object name from its template's path, or from the guid that leads to the path.
 */
#include "forms/form/form_name.h"

#include "base/text/text.h"
#include "orvanta/asset/asset_manager.h"

namespace forms {

std::string FormNameOfPath(std::string_view path) {
  std::string name = Replace(path, "\\", "/");
  const size_t slash = name.rfind('/');
  if (slash == std::string::npos) return name;
  name.erase(0, slash + 1);
  // "UI/Bag.v2.prefab" gives "Bag.v2"; without a dot the whole name is kept.
  return name.substr(0, name.rfind('.'));
}

std::string FormNameOfTemplate(std::string_view templateGuid) {
  return FormNameOfPath(AssetManager::GuidToAssetPath(templateGuid));
}

}  // namespace forms
