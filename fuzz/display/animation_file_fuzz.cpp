// Controllers, clips, skeletons and timelines, written in place in a scene that is then played.
#include "display/timeline/timeline_director.h"
#include "engine/assets/scenes.h"
#include "support/engine/engine_test.h"
#include "support/engine/temp_content.h"
#include "support/fuzz.h"

FUZZ(std::string_view input) {
  using namespace engine;
  using namespace display;
  static const TempContent content;
  const ScopeExit tidy([] {
    Scene::UnloadAll();
    DestructionPasses::FreeDestroyedItems();
  });
  const SceneAsset scene({"fuzz.scene", std::string(input)});
  for (const Ref<SceneObject>& root : scene.Build()) {
    root->MoveToScene(Scene::Active());
    for (Ptr<TimelineDirector> director : root->FindAllInChildren<TimelineDirector>()) director->Play();
  }
  StepFrames(8, 0.2);
}
