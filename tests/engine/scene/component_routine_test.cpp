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

// Going inactive ends a component's routines for good; disabling the component alone leaves them running.
TEST_F(ComponentRoutines, StopWhenTheirObjectGoesInactive) {
  const Ptr<SceneObject> object = SceneObject::Create("post");
  const Ref<Stepper> disabled = object->AddComponent<Stepper>(), slept = object->AddComponent<Stepper>();
  const RoutineHandle kept = disabled->StartRoutine(disabled->Step());
  disabled->SetEnabled(false);
  StepFrames();
  EXPECT_FALSE(kept.IsRunning());
  EXPECT_EQ(disabled->steps, 2);

  const RoutineHandle stopped = slept->StartRoutine(slept->Step());
  object->SetActive(false);
  object->SetActive(true);
  StepFrames(2);
  EXPECT_FALSE(stopped.IsRunning());
  EXPECT_EQ(slept->steps, 1);
}

}  // namespace
}  // namespace engine
