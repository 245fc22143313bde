#include <cstdio>

#include "engine/scene/instantiate.h"
#include "support/engine/engine_test.h"
#include "support/engine/temp_content.h"

namespace engine {
namespace {

class EveryComponent : public EngineTest {
 protected:
  /// Nothing is set, so a component may log errors. It may not crash, hang or leak.
  void LiveAndDie(const TypeInfo& type) {
    Ref<SceneObject> original = SceneObject::CreateDormant(type.Name());
    original->AddComponent(type);
    const Weak<SceneObject> copy = Instantiate(original);
    original->MoveToScene(Scene::Active());
    StepFrames(3);

    for (bool active : {false, true}) {
      if (original) original->SetActive(active);
    }
    StepFrames();
    Destroy(copy);
    DestroyNow(std::exchange(original, nullptr));
    StepFrames(3);
    Scene::UnloadAll();
    StepFrames();
  }

  TempContent content;
};

TEST_F(EveryComponent, SurvivesALifeWithNothingSet) {
  int count = 0;
  for (const TypeInfo* type : TypeRegistry::SubclassesOf(TypeOf<Component>())) {
    if (!type->CanCreate()) continue;
    std::fprintf(stderr, "%s\n", type->FullName().c_str());  // the last line names the one that crashed
    EXPECT_NO_THROW(LiveAndDie(*type)) << type->FullName();
    log.Clear();
    ++count;
  }
  EXPECT_GT(count, 0);
}

}  // namespace
}  // namespace engine
