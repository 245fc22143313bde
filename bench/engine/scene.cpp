/*
 * Measures what objects with an idle component cost, both while they merely exist and when they
 * are created and destroyed. Both figures copy one dormant template with Instantiate.
 */
#include "engine/scene/instantiate.h"
#include "support/engine/engine_test.h"
#include "support/figure.h"

namespace engine {
namespace {

class Idler : public Component {
  REFLECTED(Idler);

 public:
  float size = 1;
  Weak<Transform> anchor;
};
DESCRIBE(Idler, "Bench").Field(FIELD(size)).Field(FIELD(anchor));

Ref<SceneObject> IdlerTemplate() {
  Ref<SceneObject> object = SceneObject::CreateDormant("Idler");
  object->AddComponent<Idler>()->anchor = object->GetTransform();
  return object;
}

FIGURE("scene.idle", 2) {
  const Ref<SceneObject> idler = IdlerTemplate();
  const auto framesWith = [&](int count) {
    for (int i = 0; i < count; ++i) Instantiate(idler);
    StepFrames(3);
    const double seconds = RunningSeconds([] { StepFrames(2000); });
    // Takes the copies away before the next sample, or the empty scene would be timed with 10,000
    // idlers in it.
    Scene::UnloadAll();
    StepFrames();
    return seconds;
  };
  return RatioOfTimes([&] { return framesWith(10'000); }, [&] { return framesWith(0); });
}

FIGURE("scene.scale", 13) {
  const Ref<SceneObject> idler = IdlerTemplate();
  const Ptr<SceneObject> parent = SceneObject::Create("Parent");
  const auto comeAndGo = [&](int count) {
    for (int i = 0; i < count; ++i) Instantiate(idler, parent);
    StepFrames();
    // Creation, destruction and the frames after each are all timed, and the children go so that
    // the next call starts afresh.
    for (Ptr<SceneObject> child : parent->Children()) Destroy(child);
    StepFrames();
  };
  return Ratio([&] { comeAndGo(10'000); }, [&] { comeAndGo(1'000); });
}

}  // namespace
}  // namespace engine
