#include "rules/logic/sprite_variable.h"

#include "base/text/text.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/drawer/attributes.h"
#include "rules/asset/game_assets.h"

namespace rules {
namespace {

/// A module of this build is a library with classes, named by its last dotted part in any case: "orvanta",
/// "Assembly.Project".
bool IsModule(std::string_view module) {
  if (module.empty()) return false;
  const std::string library = ToLower(module.substr(module.rfind('.') + 1));
  return std::ranges::count(TypeRegistry::All(), library, &TypeInfo::Library) > 0;
}

/// "module|Full.Name": none where the module or the class is missing, and where no bar names a module.
const TypeInfo* DeclaredType(std::string_view typeName) {
  const size_t bar = typeName.find('|');
  if (bar == std::string_view::npos || !IsModule(typeName.substr(0, bar))) return nullptr;
  return TypeRegistry::Find(typeName.substr(bar + 1));
}

}  // namespace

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
    if (const TypeInfo* type = DeclaredType(variable.typeName)) m_VariableMap.Add(variable.id, type);
  }
}

}  // namespace rules
