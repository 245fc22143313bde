// Which scene the sprites count as current, and where each scene is loaded.
#pragma once

#include "engine/scene/scene.h"
#include "project/common.h"
#include "project/scene/scene_manager.h"

namespace project {

/// The scene handle of the scene the player is in; 0 with none. Without a scene manager (a plain scene, as in the
/// engine's tests) the engine's active scene is the current one.
inline int32_t CurrentSpriteScene() {
  if (SceneManager::Instance()) return SceneManager::CurrentScene();
  const Ptr<Scene> active = Scene::Active();
  return active ? active->Handle() : 0;
}

/// What a scene's positions are offset by in the world.
inline Vec3 SpriteSceneOffset(int32_t sceneHandle) {
  const Ptr<SceneManager> manager = SceneManager::Instance();
  return manager ? manager->GetOffset(sceneHandle) : Vec3{};
}

/// Whether the scene is the ship's, whose sprites are animated on board and re-measured more often.
inline bool IsShipSpriteScene(int32_t sceneHandle) { return SceneManager::IsShipSceneHandle(sceneHandle); }

}  // namespace project
