/*
 * Writes an asset that declares the given variables, then creates an object whose SpriteVariable
 * names that asset.
 */
#include "support/project/sprite_variables.h"
#include "project/common.h"

#include "base/text/format.h"
#include "engine/scene/scene_object.h"

namespace project {

Ptr<SpriteVariable> DeclareSpriteVariables(const engine::TempContent& content, const std::vector<int64_t>& ids,
                                           std::string_view typeName) {
  std::string variables;
  for (const int64_t id : ids) {
    if (!variables.empty()) variables += ", ";
    // Ids 4 and 5 become entries named "v4" and "v5" with a comma between them; with no ids the
    // list is empty and still valid JSON.
    variables += Format(R"({{"id": {0}, "name": "v{0}", "typeName": "{1}"}})", id, typeName);
  }
  content.Write("sprite_variables.asset",
                Format(R"({{"$type": "Project.Asset.SpriteVariableAsset", "variables": [{0}]}})", variables));
  return SceneObject::Create("SpriteVariables")->AddComponent<SpriteVariable>([](SpriteVariable& declared) {
    declared.assets = {"sprite_variables.asset"};
  });
}

}  // namespace project
