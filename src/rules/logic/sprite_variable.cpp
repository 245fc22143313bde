#include "rules/logic/sprite_variable.h"

#include "orvanta/asset/asset_manager.h"
#include "orvanta/drawer/attributes.h"
#include "rules/asset/game_assets.h"

namespace rules {

DESCRIBE(SpriteVariable, "Project.Tarnwick").Field(FIELD(assets), AssetNameOf<SpriteVariableAsset>());

void SpriteVariable::OnFirstFrame() {
  // In the order in which the loads complete: the first declaration of an id wins.
  for (const std::string& name : assets) {
    AssetManager::LoadAssetAsync<SpriteVariableAsset>(
        name,
        Callback<void(Ref<SpriteVariableAsset>)>(this, [this](Ref<SpriteVariableAsset> asset) { Declare(asset); }));
  }
}

void SpriteVariable::Declare(Ptr<SpriteVariableAsset> asset) {
  if (!asset) return;
  for (const auto& variable : asset->variables) {
    if (variable.typeName.empty()) continue;
    if (m_VariableMap.Contains(variable.id)) {
      Log::Error("精灵变量[{0}<{1}>]编号重复！", variable.name, variable.id);
      continue;
    }
    if (const TypeInfo* type = TypeRegistry::Find(variable.typeName)) m_VariableMap.Add(variable.id, type);
  }
}

}  // namespace rules
