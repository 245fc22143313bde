#include "engine/frame/frame.h"
#include "support/engine/engine_test.h"

namespace engine {
namespace {

class Stepper : public Component {
  REFLECTED(Stepper);

 public:
  Routine Step() {
    ++steps;
    co_await Wait::NextFrame();
    ++steps;
  }

  int steps = 0;
};

using ComponentRoutines = EngineTest;

// A routine runs its first step at once, and only on an object that is active in the tree.
TEST_F(ComponentRoutines, StartOnlyOnAnActiveObject) {
  const Ref<Stepper> active = SceneObject::Create("active")->AddComponent<Stepper>();
  const Ptr<SceneObject> asleep = SceneObject::Create("asleep");
  asleep->SetActive(false);
  const Ref<Stepper> inactive = asleep->AddComponent<Stepper>();

  EXPECT_TRUE(active->StartRoutine(active->Step()).IsRunning());
  EXPECT_EQ(active->steps, 1);
  EXPECT_FALSE(inactive->StartRoutine(inactive->Step()));
  EXPECT_EQ(inactive->steps, 0);
  EXPECT_THAT(log.Errors(), testing::ElementsAre(testing::HasSubstr("cannot start a routine while it is inactive")));
  StepFrames(2);
  EXPECT_EQ(active->steps, 2);
}

}  // namespace
}  // namespace engine
