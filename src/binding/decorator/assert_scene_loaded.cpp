/*
 * Tells whether a scene is loaded, and computes the answer again whenever AssetManager reports a
 * completed scene load.
 */
#include "binding/decorator/decorator.h"
#include "orvanta/asset/asset_manager.h"

namespace binding {

class DDAssertSceneLoaded : public ComputedDecorator<Boolean> {
  REFLECTED(DDAssertSceneLoaded);

  /// Empty for the current scene.
  std::string sceneGuid;

  void Subscribe() override { Listen(AssetManager::SceneLoadCompleted, &Self::Refresh); }
  bool Compute() override {
    const std::string guid = sceneGuid.empty() ? AssetManager::CurrentScene() : sceneGuid;
    // Without a current scene the guid can still be empty; that gives false before any lookup.
    return !guid.empty() && Scene::FindByPath(AssetManager::GuidToAssetPath(guid));
  }
};
DESCRIBE(DDAssertSceneLoaded, "Tarnwick.DataDecorator").Field(FIELD(sceneGuid));

}  // namespace binding
