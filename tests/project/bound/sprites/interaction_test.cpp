/*
 * Checks how the player's interaction target is chosen from the sprites in reach of its trigger,
 * and the providers that tell of interactions. Sprites get round physics bodies, the player's
 * attach object gets a trigger component, and physics steps alternate with frames so that contacts
 * can reach the chooser. The choice is kept in SpriteInInteraction, which is shared by the whole
 * process, while the provider's own value follows it. The player's scene must be the current one,
 * or nothing is chosen.
 */
#include "display/physics/colliders.h"
#include "display/physics/physics.h"
#include "display/physics/physics_body.h"
#include "engine/scene/scene.h"
#include "fight_scene/component/trigger_attach_2d.h"
#include "project/base/global_variable.h"
#include "project/bound/sprites/dp_sprite_interaction_instance_id.h"
#include "project/common.h"
#include "project/fight/sprite/global_variable_serialization.h"
#include "project/fight/sprite/interaction_tag.h"
#include "project/fight/sprite_kinds/sprite_resource.h"
#include "project/scene/scene_manager.h"
#include "rules/table/sprites.schema.h"
#include "sprite_fixture.h"

namespace project {
namespace {

class SpriteInteraction : public SpriteProviderTest {
 protected:
  // Sprite id 61 is of type 7, the one the choosers list, and 62 is of type 5, which they don't.
  void SetUp() override {
    SpriteProviderTest::SetUp();
    InstallTable<SpriteTable>(R"({"61": {"tid": 61, "type": 7}, "62": {"tid": 62, "type": 5}})");
    SpriteInInteraction::Set(0);
  }
  // The current scene and the choice outlive a test, so both go back to 0 for the next one.
  void TearDown() override {
    SceneManager::SetCurrentScene(0);
    SpriteInInteraction::Set(0);
    SpriteProviderTest::TearDown();
  }
  /// A shown sprite with a round body at that place.
  template <class T = SpriteAlive>
  Ptr<T> AddBodySprite(int32_t uid, Vec3 position, int64_t spriteId = 0) {
    // The body and collider are added before the sprite component. The check for being in view is
    // turned off, so whether the sprite is shown depends on SetVisible alone, which is called
    // after its first frame.
    const Ptr<SceneObject> object = SceneObject::Create(Format("Body{0}", uid));
    object->GetTransform()->SetPosition(position);
    object->AddComponent<PhysicsBody>()->SetType(BodyType::Kinematic);
    object->AddComponent<CircleCollider>()->SetRadius(0.5f);
    const Ptr<T> sprite = object->AddComponent<T>([&](T& made) {
      made.uidInScene = uid;
      made.spriteId = spriteId;
      made.allowCheckInView = false;
    });
    Step();
    sprite->SetVisible(true);
    return sprite;
  }
  // Contacts change in the physics step and the frame after it reacts to them. Two rounds by
  // default, because the provider's value can lag a frame behind the choice.
  void StepPhysics(int frames = 2) {
    for (int i = 0; i < frames; ++i) {
      Physics::Step(0.02f);
      Step();
    }
  }
  static int64_t Chosen() { return SpriteInInteraction::Uid(); }
};

TEST_F(SpriteInteraction, TheNearestEligibleSpriteInThePlayersTriggerIsChosen) {
  SceneObject::Create("Variables")->AddComponent<GlobalVariable>();
  const Ptr<SpriteAlive> player = AddBodySprite(1, {0, 0, 0});
  // The late chooser test below shows that without this nothing would be chosen.
  SceneManager::SetCurrentScene(player->GetScene()->Handle());
  const Ptr<SceneObject> trigger = player->InteractionAttach2D()->Owner();
  trigger->FindOrAddComponent<fight_scene::component::TriggerAttach2D>();
  const auto target =
      AddBound("Project.Tarnwick.DataProvider.DPSpriteInteractionInstanceId",
               {{"spriteDataProvider", Given(Int64::New(1))}, {"spriteTypes", std::vector<Any>{int64_t{7}}}}, trigger);
  EXPECT_EQ(Shown<Int64>(target), 0);

  AddBodySprite(2, {0.3f, 0, 0}, 62);  // nearest, but of a type that is not listed
  // At 0.6 it is farther than sprite 2 at 0.3, so choosing it shows that the type is checked
  // before the distance counts.
  const Ptr<SpriteAlive> bush = AddBodySprite(3, {0.6f, 0, 0}, 61);
  StepPhysics();
  EXPECT_EQ(Chosen(), 3);
  EXPECT_EQ(Shown<Int64>(target), 3);

  // At 0.5 on the other side it is nearer than the bush at 0.6. It has sprite id 0, which has no
  // row in the table.
  const Ptr<SpriteResource> stone = AddBodySprite<SpriteResource>(4, {-0.5f, 0, 0});
  StepPhysics();
  EXPECT_EQ(Chosen(), 4) << "resources need no listed type";
  // The stone stays in reach but may no longer be interacted with, so the choice goes back to the
  // bush.
  stone->SetInteractionState(false);
  StepPhysics();
  EXPECT_EQ(Chosen(), 3);

  // The value falls to 0 a frame after the choice did.
  bush->Owner()->GetTransform()->SetPosition({9, 0, 0});
  // A single round on purpose, since StepPhysics would run two and hide that the choice has
  // already fallen after the first.
  Physics::Step(0.02f);
  Step();
  EXPECT_EQ(Chosen(), 0);
  StepPhysics();
  EXPECT_EQ(Shown<Int64>(target), 0);

  bush->Owner()->GetTransform()->SetPosition({0.6f, 0, 0});
  StepPhysics();
  EXPECT_EQ(Shown<Int64>(target), 3);
  // The bush is still in reach, so the 0 comes from the chooser going away and not from a lost
  // contact.
  Destroy(target->Owner());
  Step();
  EXPECT_EQ(Chosen(), 0) << "the choice goes with its provider";
}

TEST_F(SpriteInteraction, AChooserBoundBeforeThePlayerFollowsThePlayersTriggerOnceItComes) {
  SceneObject::Create("Variables")->AddComponent<GlobalVariable>();
  // No sprite with uid 1 exists and no trigger object is given, so the chooser has to find both by
  // itself.
  const auto target =
      AddBound("Project.Tarnwick.DataProvider.DPSpriteInteractionInstanceId",
               {{"spriteDataProvider", Given(Int64::New(1))}, {"spriteTypes", std::vector<Any>{int64_t{7}}}});
  Step(2);
  // Built by hand because AddBodySprite runs a frame before it returns, and here the trigger
  // component has to be in place before the player's first frame.
  const Ptr<SceneObject> object = SceneObject::Create("Body1");
  object->AddComponent<PhysicsBody>()->SetType(BodyType::Kinematic);
  object->AddComponent<CircleCollider>()->SetRadius(0.5f);
  const Ptr<SpriteAlive> player = object->AddComponent<SpriteAlive>([&](SpriteAlive& made) {
    made.uidInScene = 1;
    made.allowCheckInView = false;
  });
  ASSERT_TRUE(player->InteractionAttach2D());
  player->InteractionAttach2D()->Owner()->FindOrAddComponent<fight_scene::component::TriggerAttach2D>();
  SceneManager::SetCurrentScene(player->GetScene()->Handle());
  Step();
  player->SetVisible(true);
  StepPhysics();
  AddBodySprite(3, {0.6f, 0, 0}, 61);
  StepPhysics();
  EXPECT_EQ(Chosen(), 3);
  EXPECT_EQ(Shown<Int64>(target), 3);
}

TEST_F(SpriteInteraction, AChooserBoundLateChoosesNothingOutsideTheCurrentScene) {
  SceneObject::Create("Variables")->AddComponent<GlobalVariable>();
  const auto target =
      AddBound("Project.Tarnwick.DataProvider.DPSpriteInteractionInstanceId",
               {{"spriteDataProvider", Given(Int64::New(1))}, {"spriteTypes", std::vector<Any>{int64_t{7}}}});
  // Reading the value here, before there is a player, must neither fail nor keep the chooser from
  // binding later.
  EXPECT_EQ(Shown<Int64>(target), 0);
  Step(2);
  // The current scene is deliberately left unset until the end, while the rest of the player is
  // set up as in the test above.
  const Ptr<SceneObject> object = SceneObject::Create("Body1");
  object->AddComponent<PhysicsBody>()->SetType(BodyType::Kinematic);
  object->AddComponent<CircleCollider>()->SetRadius(0.5f);
  const Ptr<SpriteAlive> player = object->AddComponent<SpriteAlive>([&](SpriteAlive& made) {
    made.uidInScene = 1;
    made.allowCheckInView = false;
  });
  player->InteractionAttach2D()->Owner()->FindOrAddComponent<fight_scene::component::TriggerAttach2D>();
  Step();
  player->SetVisible(true);
  StepPhysics();
  AddBodySprite(3, {0.6f, 0, 0}, 61);
  StepPhysics();
  EXPECT_EQ(Chosen(), 0) << "its trigger is bound, but its scene is not the current one";
  // Only the scene changes; the bush hasn't moved, so the chooser must still know what its trigger
  // already holds.
  SceneManager::SetCurrentScene(player->GetScene()->Handle());
  StepPhysics();
  EXPECT_EQ(Chosen(), 3);
}

TEST_F(SpriteInteraction, TheChoiceIsMadeWhileNothingReadsTheValue) {
  SceneObject::Create("Variables")->AddComponent<GlobalVariable>();
  const Ptr<SpriteAlive> player = AddBodySprite(1, {0, 0, 0});
  SceneManager::SetCurrentScene(player->GetScene()->Handle());
  const Ptr<SceneObject> trigger = player->InteractionAttach2D()->Owner();
  trigger->FindOrAddComponent<fight_scene::component::TriggerAttach2D>();
  // The returned provider is dropped and its value never read, so the choice must come from the
  // component's own running.
  AddBound("Project.Tarnwick.DataProvider.DPSpriteInteractionInstanceId",
           {{"spriteDataProvider", Given(Int64::New(1))}, {"spriteTypes", std::vector<Any>{int64_t{7}}}}, trigger);
  AddBodySprite(3, {0.6f, 0, 0}, 61);
  StepPhysics();
  EXPECT_EQ(Chosen(), 3) << "the highlights follow the player";
}

TEST_F(SpriteInteraction, APlayerNotDrawnChoosesNothingAndAChooserThatGoesLetsGo) {
  SceneObject::Create("Variables")->AddComponent<GlobalVariable>();
  const Ptr<SpriteAlive> player = AddBodySprite(1, {0, 0, 0});
  SceneManager::SetCurrentScene(player->GetScene()->Handle());
  const Ptr<SceneObject> trigger = player->InteractionAttach2D()->Owner();
  trigger->FindOrAddComponent<fight_scene::component::TriggerAttach2D>();
  const auto chooser =
      AddBound("Project.Tarnwick.DataProvider.DPSpriteInteractionInstanceId",
               {{"spriteDataProvider", Given(Int64::New(1))}, {"spriteTypes", std::vector<Any>{int64_t{7}}}}, trigger);
  // Being drawn and being shown are separate conditions, and the player needs both. Each is taken
  // away while the other holds, with the bush in reach throughout.
  player->SetRenderState(false);
  AddBodySprite(3, {0.6f, 0, 0}, 61);
  StepPhysics();
  EXPECT_EQ(Chosen(), 0) << "not drawn";
  player->SetRenderState(true);
  player->SetVisible(false);
  StepPhysics();
  EXPECT_EQ(Chosen(), 0) << "not shown";
  player->SetVisible(true);
  StepPhysics();
  EXPECT_EQ(Chosen(), 3);
  // Only the component is destroyed here. The trigger object and the contact with the bush remain,
  // so the chooser itself has to clear the choice.
  Destroy(chooser);
  Step();
  EXPECT_EQ(Chosen(), 0) << "a chooser that goes lets go of its choice, though the sprite is still in reach";
}

TEST_F(SpriteInteraction, TheSpriteInInteractionFollowsEachChangeOfTheVariable) {
  // The settings component names the variable that holds the uid in interaction, so the same id
  // goes to it and to Declare, both before the provider is made.
  constexpr int64_t kInInteraction = 7101;
  SceneObject::Create("Settings")->AddComponent<GlobalVariableSerialization>()->spriteUidInInteract = kInInteraction;
  const Ref<Int64> named = Int64::New(0);
  GlobalVariable::Declare(kInInteraction, named);
  const Ptr<SpriteAlive> well = AddBodySprite(7, {0, 0, 0});
  const auto inInteract = Of("DPSpriteInInteract", {{"spriteAlive", well}});
  // The handler below is attached to this very object, so the provider must go on writing into it
  // for the changes to be counted.
  const Ptr<Boolean> value = Cast<Boolean>(inInteract->Value());
  EXPECT_FALSE(value->Value());
  int changes = 0;
  const Subscription counted = value->OnValueChanged.Subscribe([&](Ptr<Object>, bool, bool) { ++changes; });
  // Named for a moment within a frame: its dependents hear it turn true and back.
  named->SetValue(7);
  // The sprite's uid is 7, so the first write turns the value true and this one turns it false. A
  // provider that compared only once a frame would count no change.
  named->SetValue(5);
  Step();
  EXPECT_FALSE(value->Value());
  EXPECT_EQ(changes, 2);
}

TEST_F(SpriteInteraction, TaggedObjectsCollidersButtonsAndKinds) {
  const Ptr<SpriteAlive> player = AddBodySprite(1, {0, 0, 0});
  const auto tagged = Of("DPSpriteInteractionTag", {{"sprite", player}, {"interactionTagId", int64_t{31}}});
  const Ptr<SpriteAlive> well = AddBodySprite(2, {0.4f, 0, 0});
  const auto collider =
      Of("DPSpriteInteractionCollider", {{"spriteDataProvider", Given(Int64::New(1))},
                                         {"interactionCollider", well->Owner()->FindComponent<Collider>()}});
  // Both are false although the bodies already overlap: no physics has been stepped by the test,
  // and the well has no tag yet.
  EXPECT_FALSE(Shown<Boolean>(tagged));
  EXPECT_FALSE(Shown<Boolean>(collider));
  // Two tags on one object, with the wanted 31 added second, so looking at the first tag only
  // would miss it.
  well->Owner()->AddComponent<InteractionTag>()->SetTag(30);
  well->Owner()->AddComponent<InteractionTag>()->SetTag(31);
  // The well moves a little and back, with physics stepped each time and both places within reach,
  // so contacts are worked out after the tags are on.
  well->Owner()->GetTransform()->SetPosition({0.5f, 0, 0});
  StepPhysics();
  well->Owner()->GetTransform()->SetPosition({0.4f, 0, 0});
  StepPhysics();
  EXPECT_TRUE(Shown<Boolean>(tagged));
  EXPECT_TRUE(Shown<Boolean>(collider));
  EXPECT_FALSE(Shown<Boolean>(Of("DPSpriteInteractionTag", {{"interactionTagId", int64_t{31}}}))) << "no sprite";

  // No sprite has uid 99, and the button is then enabled; the type below, given no sprite at all,
  // is 0.
  EXPECT_TRUE(Shown<Boolean>(Of("DPSpriteInteractButtonEnable", {{"spriteDataProvider", Given(Int64::New(99))}})));
  EXPECT_EQ(Shown<Int64>(Of("DPSpriteInteractionType")), 0);
}

}  // namespace
}  // namespace project
