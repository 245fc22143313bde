// Which scene the sprites count as current, and where each scene is loaded.
#pragma once

#include "engine/scene/scene.h"
#include "project/common.h"

namespace project {

/// The scene handle of the scene the player is in; 0 with none.
// TODO(scene): read SceneManager::CurrentScene(), and say whether a manager exists, once the manager is on main. Until
// then the engine's active scene is the current one.
inline int32_t CurrentSpriteScene() {
  const Ptr<Scene> active = Scene::Active();
  return active ? active->Handle() : 0;
}

/// What a scene's positions are offset by in the world.
// TODO(scene): SceneManager::GetOffset(sceneHandle) once the manager is on main; until then every scene lies at the
// origin.
inline Vec3 SpriteSceneOffset(int32_t /*sceneHandle*/) { return {}; }

/// Whether the scene is the ship's, whose sprites are animated on board and re-measured more often.
// TODO(scene): compare with the ship scene's handle from the scene manager once it is on main.
inline bool IsShipSpriteScene(int32_t /*sceneHandle*/) { return false; }

}  // namespace project
