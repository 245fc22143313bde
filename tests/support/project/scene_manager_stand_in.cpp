/*
 * Makes a scene manager that exists but is disabled, held in a scene named "manager", and takes
 * the active scene as the current one. The hook sets the current scene to 0 for each test.
 */
#include "support/project/scene_manager_stand_in.h"
#include "project/common.h"

#include "engine/scene/scene.h"
#include "support/base/clean_slate.h"

namespace project {

ON_EACH_TEST(NoCurrentScene) { SceneManager::SetCurrentScene(0); }

Ptr<SceneManager> StandInSceneManager() {
  const Ref<SceneObject> holder = SceneObject::CreateDormant("SceneManager");
  holder->MoveToScene(Scene::Create("manager"));
  const Ptr<SceneManager> manager =
      holder->AddComponent<SceneManager>([](SceneManager& made) { made.SetEnabled(false); });
  SceneManager::SetCurrentScene(Scene::Active()->Handle());
  return manager;
}

}  // namespace project
