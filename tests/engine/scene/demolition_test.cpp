#include "support/engine/engine_test.h"

namespace engine {
namespace {

/// Notes each of its hooks in the list that it is given.
class HookOrder : public Component {
  REFLECTED(HookOrder);

 public:
  std::vector<std::string>* heard = nullptr;

 private:
  void OnDisabled() override { heard->push_back(Owner()->Name() + " disabled"); }
  void OnDestroyed() override { heard->push_back(Owner()->Name() + " destroyed"); }
};

/// Moves its object to a refuge as it is destroyed.
class Escape : public Component {
  REFLECTED(Escape);

 public:
  Ptr<SceneObject> refuge;

 private:
  void OnDestroyed() override { Owner()->SetParent(refuge); }
};

using Demolition = EngineTest;

// To the end, each component can still reach the others: none is destroyed before all are disabled.
TEST_F(Demolition, DisablesTheWholeTreeBeforeDestroyingAnyOfIt) {
  std::vector<std::string> heard;
  const Ptr<SceneObject> house = SceneObject::Create("house");
  const Ptr<SceneObject> room = SceneObject::Create("room", house);
  house->AddComponent<HookOrder>()->heard = &heard;
  room->AddComponent<HookOrder>()->heard = &heard;
  StepFrames(1);
  DestroyNow(house);
  EXPECT_THAT(heard, testing::ElementsAre("house disabled", "room disabled", "house destroyed", "room destroyed"));
}

TEST_F(Demolition, AnObjectOfTheFallingTreeCannotLeaveItOnTheWay) {
  const Ptr<SceneObject> street = SceneObject::Create("street");
  const Ptr<SceneObject> house = SceneObject::Create("house");
  const Ptr<SceneObject> room = SceneObject::Create("room", house);
  room->AddComponent<Escape>()->refuge = street;
  StepFrames(1);
  DestroyNow(house);
  EXPECT_FALSE(room);
  EXPECT_EQ(street->ChildCount(), 0);
}

}  // namespace
}  // namespace engine
