/*
 * Gathers sprite variable declarations from the listed assets into one map from id to class, and
 * registers the settings that resource sprites share. Loading starts on the first frame, and each
 * asset is merged as it arrives.
 */
#include "project/logic/sprite_variable.h"

#include "engine/animation/animator_controller.h"
#include "engine/audio/sound_assets.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/drawer/attributes.h"
#include "project/asset/game_assets.h"

namespace project {

DESCRIBE(SpriteVariable, "Project.Tarnwick").Field(FIELD(assets), AssetNameOf<SpriteVariableAsset>());
DESCRIBE(SceneResourceSpriteConfig, "Project.Tarnwick")
    .Field(FIELD(ShadowAsset))
    .Field(FIELD(InitSpeed))
    .Field(FIELD(Drag))
    .Field(FIELD(JumpAnimatorController))
    .Field(FIELD(eventAsset))
    .Field(FIELD(twinkleTip));

void SpriteVariable::OnFirstFrame() {
  // In the order in which the loads complete: the first declaration of an id wins.
  for (const std::string& name : assets) {
    AssetManager::LoadAssetAsync<SpriteVariableAsset>(
        name,
        Callback<void(Ref<SpriteVariableAsset>)>(this, [this](Ref<SpriteVariableAsset> asset) { Declare(asset); }));
  }
}

// An entry whose type name is empty or unknown to the registry is passed over without a log. Its
// id stays free, so an asset that arrives later can still declare it.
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

void SceneResourceSpriteConfig::OnCreated() {
  // An empty shadow is only logged; the config still becomes the one in use.
  if (ShadowAsset.empty()) Log::Error("场景资源阴影资源为空！");
  s_Instance = this;
}

}  // namespace project
