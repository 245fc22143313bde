/*
 * Resolves a scene row to its guid and asset path, and a component to its scene's handle and path,
 * giving empty or 0 where a link is absent.
 */
#include "project/scene/scene_rows.h"

#include "engine/scene/scene.h"
#include "orvanta/asset/asset_manager.h"
#include "rules/table/scenes.schema.h"

namespace project {

std::string SceneGuidOfRow(int64_t sceneTid) {
  const auto row = SceneTable::Get(sceneTid);
  return row ? row->engine : std::string();
}

std::string ScenePathOfRow(int64_t sceneTid) {
  const std::string guid = SceneGuidOfRow(sceneTid);
  // A missing row and an empty engine column both stop here, so GuidToAssetPath is never asked
  // about an empty guid.
  return guid.empty() ? guid : AssetManager::GuidToAssetPath(guid);
}

std::string ShipPath() { return ScenePathOfRow(SceneCode::SHIP); }

int32_t SceneHandleOf(Ptr<Component> component) {
  const Ptr<Scene> scene = component ? component->GetScene() : nullptr;
  return scene ? scene->Handle() : 0;
}

std::string ScenePathOf(Ptr<Component> component) {
  const Ptr<Scene> scene = component ? component->GetScene() : nullptr;
  return scene ? scene->Path() : std::string();
}

}  // namespace project
