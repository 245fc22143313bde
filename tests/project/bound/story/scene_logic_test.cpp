/*
 * Checks trigger components that complete a scene logic when a matching body enters, seen through
 * the counter linked to that logic. Most tests skip the physics and hand a contact straight to the
 * component's listener; one lets two colliders overlap for real before the component exists. After
 * each entry the fixture settles and reads the counter, so a body that does not match shows as an
 * unchanged count.
 */
#include "display/physics/colliders.h"
#include "display/physics/contact.h"
#include "display/physics/physics.h"
#include "display/physics/physics_body.h"
#include "engine/scene/scene_object.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/utility/base_utility.h"
#include "project/common.h"
#include "project/fight/sprite/interaction_tag.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

/// Scene logic 55 is task 5's counter.
class SceneLogicTriggers : public GameLogicTest {
 protected:
  // Appends to the base tables instead of replacing them, since the base fixture's content is
  // needed too. The link "55" is what ties the counter to a trigger whose `sceneLogic` is 55.
  std::string BaseContent() const override {
    return GameLogicTest::BaseContent().append(R"(
table CounterTable
  Logic55 = 7701  type=CounterTypeCode.COMPLETE_SCENE_LOGIC link=["55"]
table TaskTable
  5  counter=[Logic55] counter_value=[1]
    )");
  }
  void SetUp() override {
    GameLogicTest::SetUp();
    LogIn({}, {MakeTask(5)});
    Step(2);
  }
  /// The scene logic's count after a body with `tag` enters the trigger.
  int64_t Enter(Ptr<Component> trigger, const std::string& tag) {
    return Enter(trigger, [&](SceneObject& body) { body.SetTag(tag); });
  }
  /// The same for a body that `make` dresses.
  int64_t Enter(Ptr<Component> trigger, const std::function<void(SceneObject&)>& make) {
    const Ptr<SceneObject> body = SceneObject::Create("Body");
    make(*body);
    // The trigger's own object must already carry a collider, because it is looked up and not
    // created here; the body gets a new one.
    const Contact contact{.own = trigger->Owner()->FindComponent<Collider>(),
                          .other = body->AddComponent<BoxCollider>()};
    // Casts to a reference, so a component that is no contact listener throws instead of being
    // skipped.
    dynamic_cast<ContactListener&>(*trigger).OnTriggerEntered(contact);
    Settle();
    // -1 marks a missing counter and keeps it apart from a count of 0, which means that nothing
    // matched.
    return TaskCounterManager::Instance()->ReadCounter(Id("Logic55")).value_or(-1);
  }
};

TEST_F(SceneLogicTriggers, OnlyABodyWithTheTagCompletesTheSceneLogic) {
  const Ptr<SceneObject> object = SceneObject::Create("Trigger");
  object->AddComponent<BoxCollider>();
  const Ptr<Component> trigger =
      binding::AddComponentByName("Project.Story.Component.StorySceneLogicForTriggerEnter2DByTag",
                                  {{"tag", Any(std::string("Player"))}, {"sceneLogic", Any(int64_t{55})}}, object);
  // The wrong tag goes first, so the 0 shows that it was ignored; afterwards the count would be 1
  // either way.
  EXPECT_EQ(Enter(trigger, "Npc"), 0);
  EXPECT_EQ(Enter(trigger, "Player"), 1);
}

TEST_F(SceneLogicTriggers, OnlyABodyWithTheInteractionTagCompletesTheSceneLogic) {
  const Ptr<SceneObject> object = SceneObject::Create("Trigger");
  object->AddComponent<BoxCollider>();
  const Ptr<Component> trigger =
      binding::AddComponentByName("Project.Story.Component.StorySceneLogicForTriggerEnter2DByInteractionTag",
                                  {{"interactionTagId", Any(int64_t{4})}, {"sceneLogic", Any(int64_t{55})}}, object);
  // Returns a function that adds one interaction tag with this id, so calls can be combined to
  // give a body several tags.
  const auto tagged = [](int64_t id) {
    return [id](SceneObject& body) { body.AddComponent<InteractionTag>()->interactionTagId = id; };
  };
  EXPECT_EQ(Enter(trigger, [](SceneObject&) {}), 0) << "no tag";
  EXPECT_EQ(Enter(trigger, tagged(3)), 0);
  // The wrong tag is added before the right one, so looking at just the first component found
  // would miss the match.
  EXPECT_EQ(Enter(trigger,
                  [&](SceneObject& body) {
                    tagged(3)(body);
                    tagged(4)(body);
                  }),
            1)
      << "any of its tags";
}

TEST_F(SceneLogicTriggers, ABodyAlreadyInsideWhenTheTriggerStartsCompletesTheSceneLogic) {
  const Ptr<SceneObject> body = SceneObject::Create("Body");
  body->SetTag("Player");
  // A kinematic body is not moved by gravity, so it stays where it overlaps the trigger. Neither
  // object is given a position, which is why they overlap at all.
  body->AddComponent<PhysicsBody>()->SetType(BodyType::Kinematic);
  body->AddComponent<CircleCollider>()->SetRadius(0.5f);
  const Ptr<SceneObject> object = SceneObject::Create("Trigger");
  object->AddComponent<BoxCollider>()->SetTrigger(true);
  // Runs physics before the component is added: the contact has to begin while nobody listens, so
  // that an entry event cannot be what completes the logic.
  for (int i = 0; i < 2; ++i) Physics::Step(0.02f), Step();
  // Guards the premise; without a contact at this point the test would not be about a body already
  // inside.
  ASSERT_FALSE(object->FindComponent<Collider>()->Contacts().empty());
  // Added last on purpose, to a collider that already has its contact, so it must look at the
  // existing contacts when it starts.
  binding::AddComponentByName("Project.Story.Component.StorySceneLogicForTriggerEnter2DByTag",
                              {{"tag", Any(std::string("Player"))}, {"sceneLogic", Any(int64_t{55})}}, object);
  Step(2);
  Settle();
  EXPECT_EQ(TaskCounterManager::Instance()->ReadCounter(Id("Logic55")).value_or(-1), 1);
}

// Entering for a scene logic without a counter says so, once, with the trigger's path.
TEST_F(SceneLogicTriggers, ASceneLogicWithoutACounterIsReportedOnEntering) {
  const Ptr<SceneObject> object = SceneObject::Create("Trigger");
  object->AddComponent<BoxCollider>();
  // Scene logic 66 has no linked counter, which comes to light when a body with the right tag
  // enters, not when the component is added.
  const Ptr<Component> trigger =
      binding::AddComponentByName("Project.Story.Component.StorySceneLogicForTriggerEnter2DByTag",
                                  {{"tag", Any(std::string("Player"))}, {"sceneLogic", Any(int64_t{66})}}, object);
  Enter(trigger, "Npc");
  EXPECT_THAT(TakeErrors(), testing::IsEmpty()) << "a body that does not match reads no counter";
  Enter(trigger, "Player");
  // The counters say first that they have none.
  EXPECT_THAT(TakeErrors(),
              testing::ElementsAre(testing::_, "场景逻辑编号[66]计数器不存在 " + BaseUtility::GetPath(object, true)));
}

}  // namespace
}  // namespace project
