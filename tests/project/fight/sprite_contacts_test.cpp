/*
 * Moves sprites into and out of trigger areas and checks what the contacts set off: attack
 * pairings, pick-ups and a gate's animation. The fixture puts a monster with a trigger area at the
 * origin, a second monster inside that area and the player far outside it. Tests then set
 * positions and call Advance, which runs physics and frames in turn. Components made by their
 * registered name have their fields filled through reflection.
 */
#include "display/animation/animator.h"
#include "display/physics/colliders.h"
#include "display/physics/physics.h"
#include "display/physics/physics_body.h"
#include "display/render/components/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fight_scene/component/trigger_attach_2d.h"
#include "fight_scene/fight.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "project/fight/sprite/fight_updater.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/fight/sprite_kinds/sprite_resource.h"
#include "rules/table/fight.schema.h"
#include "support/engine/temp_content.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/project/fight_stage.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

/// A monster whose attack area pairs it with the player, and another monster beside it.
class AttackAreaTest : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    Start<TransactionManager>();
    InstallFightRows();
    InstallTable<FightSpriteTable>(R"({"7": {"tid": 7, "attribute": 40}})");
    AddFightStage();
    const Ptr<SceneObject> object = SceneObject::Create("Monster");
    object->AddComponent<BoxCollider>();
    monster = object->AddComponent<SpriteFight>([](SpriteFight& made) { made.spriteId = 7; });
    const Ptr<BoxCollider> area = SceneObject::Create("Area", object)->AddComponent<BoxCollider>();
    area->SetTrigger(true);
    // A side of 2 reaches 1 unit each way from the monster, so the other sprite at x 0.5 is inside
    // from the start and the player at x 9 is not.
    area->SetSize({2, 2});
    // The component is made by name and seen as a plain Component, so its collider is set through
    // the field's address and type. That is done in the callback, so the area is known when the
    // component wakes.
    attack = object->AddComponent(*TypeRegistry::Find("Project.Fight.SpriteFightAttack"), [&](Component& made) {
      made.GetTypeInfo()
          .FindField("collider2d")
          ->Type()
          .SetPointer(made.GetTypeInfo().FindField("collider2d")->In(made), area.Get());
    });
    player = Body<SpritePlayer>("Player", {9, 0});
    other = Body<SpriteFight>("Other", {0.5f, 0});
    StepSeconds(0.1);
  }
  template <class T>
  static Ptr<T> Body(std::string name, Vec2 at) {
    const Ptr<SceneObject> object = SceneObject::Create(std::move(name));
    object->GetTransform()->SetLocalPosition({at.x, at.y, 0});
    object->AddComponent<BoxCollider>();
    // Kinematic bodies are not pushed apart when they overlap, so each stays where a test puts it.
    object->AddComponent<PhysicsBody>()->SetType(BodyType::Kinematic);
    return object->AddComponent<T>([](T& made) {
      made.spriteId = 7;
      // The branch is compiled for the player alone, so other sprite types need no such member.
      if constexpr (std::is_same_v<T, SpritePlayer>) made.waitRevertPosition = false;
    });
  }
  // Physics runs before the frame, so the contacts of a step are there for the components that
  // update after it. Advance(3) makes three steps, 0.06 s of physics time.
  static void Advance(int frames) {
    for (; frames > 0; --frames) {
      Physics::Step(0.02f);
      StepFrames(1);
    }
  }

  /// The player walks into the area and out again.
  void PassThrough() {
    player->GetTransform()->SetLocalPosition({0.5f, 0.5f, 0});
    Advance(3);
    player->GetTransform()->SetLocalPosition({9, 0, 0});
    Advance(3);
  }

  Ptr<SpriteFight> monster, other;
  Ptr<SpritePlayer> player;
  Ptr<Component> attack;
};

/// A pairing shows at its close, when the target learns its attacker.
TEST_F(AttackAreaTest, OnlyThePlayerInTheAreaIsPairedWithItsSprite) {
  Advance(3);
  player->GetTransform()->SetLocalPosition({0.5f, 0.5f, 0});
  Advance(3);
  const auto recorder = monster->Owner()->FindChild("Area")->FindComponent<fight_scene::component::TriggerAttach2D>();
  ASSERT_TRUE(recorder) << "the area got its contact recorder";
  // The recorder holds more than the player, so telling the player from other sprites happens
  // after the recording.
  EXPECT_EQ(recorder->TriggerList().size(), 2u);
  EXPECT_FALSE(player->Fight()->Attacker()) << "open while the player is inside";
  player->GetTransform()->SetLocalPosition({9, 0, 0});
  Advance(3);
  EXPECT_TRUE(Same(player->Fight()->Attacker(), monster->Fight())) << "closed when it left";
  // Switching the monster off ends whatever is still open. The other sprite has stood in the area
  // all along, so a pairing with it would close now and show its attacker.
  monster->Owner()->SetActive(false);
  EXPECT_FALSE(other->Fight()->Attacker()) << "two monsters are never paired";
}

TEST_F(AttackAreaTest, PairsNobodyWhileDisabledAndPairsAgainOnceEnabled) {
  Advance(3);
  attack->SetEnabled(false);
  // The visit goes in and out again because a pairing shows only at its close; a player left
  // inside would have no attacker in either case.
  PassThrough();
  EXPECT_FALSE(player->Fight()->Attacker()) << "a disabled area hears nobody come in";
  // The player is outside at this moment, so the pairing that follows comes from a new entry and
  // not from a contact left over.
  attack->SetEnabled(true);
  PassThrough();
  EXPECT_TRUE(Same(player->Fight()->Attacker(), monster->Fight()));
}

// A sprite knocked out touches nothing: its attack area, or the player's pick-up area, is off until it is back.
TEST_F(AttackAreaTest, AnAreaIsOffWhileItsSpriteIsOut) {
  const Ptr<BoxCollider> reach = SceneObject::Create("Reach", player->Owner())->AddComponent<BoxCollider>();
  reach->SetTrigger(true);
  player->Owner()->AddComponent(*TypeRegistry::Find("Project.Fight.SpritePlayerAutomaticPick"), [&](Component& made) {
    made.GetTypeInfo()
        .FindField("collider2d")
        ->Type()
        .SetPointer(made.GetTypeInfo().FindField("collider2d")->In(made), reach.Get());
  });
  const Ptr<Collider> area = monster->Owner()->FindChild("Area")->FindComponent<BoxCollider>();
  Advance(2);
  struct Case {
    Ptr<SpriteFight> sprite;
    Ptr<Collider> area;
  };
  // The attack area and the pick-up area keep the same rule, so one loop takes both.
  for (const Case& each : {Case{monster, area}, Case{player, reach}}) {
    SCOPED_TRACE(each.sprite->Owner()->Name());
    // The area has to be on beforehand, or the check after the knock-out would prove nothing. No
    // frame is stepped below, so the area must follow SetActive at once in both directions.
    ASSERT_TRUE(each.area->Enabled());
    each.sprite->SetActive(false);
    EXPECT_FALSE(each.area->Enabled());
    each.sprite->SetActive(true);
    EXPECT_TRUE(each.area->Enabled());
  }
}

// A gate's animation is set off when the player touches its area, not when another sprite does.
TEST_F(AttackAreaTest, AGateIsSetOffByThePlayerAndNotByAnotherSprite) {
  engine::TempContent content;
  // No transition uses the trigger, so nothing spends it once it is set and it can still be read
  // after the frame.
  content.Write("gate.controller", R"({"parameters": {"Open": "Trigger"},
    "layers": {"Base": {"states": {"Still": {"clip": {"length": 1}}}}}})");
  // The tag has to match the playerTag given to the gate's component below, by which the player is
  // told from other sprites.
  player->Owner()->SetTag("Player");
  ASSERT_TRUE(player->InteractionAttach2D());
  const Ptr<SceneObject> gate = SceneObject::Create("Gate");
  // Ten units up, the gate's area is clear of the monster's area at the origin, and no sprite
  // touches it before the test moves one there.
  gate->GetTransform()->SetLocalPosition({0, 10, 0});
  gate->AddComponent<BoxCollider>();
  gate->AddComponent(*TypeRegistry::Find("Project.Fight.Sprite.SpriteNormal"));
  const Ptr<display::Animator> animator = gate->AddComponent<display::Animator>();
  animator->SetController(Assets::Require<AnimatorController>("gate"));
  const Ptr<BoxCollider> area = SceneObject::Create("Area", gate)->AddComponent<BoxCollider>();
  area->SetTrigger(true);
  area->SetSize({2, 2});
  gate->AddComponent(
      *TypeRegistry::Find("Project.Fight.SpriteAnimatorTriggerParameterByAttachPlayer"), [&](Component& made) {
        // The collider and the animator are set through their types' pointer setters, while the
        // two strings are written directly at their fields' addresses.
        const TypeInfo& type = made.GetTypeInfo();
        type.FindField("collider2d")->Type().SetPointer(type.FindField("collider2d")->In(made), area.Get());
        type.FindField("animator")->Type().SetPointer(type.FindField("animator")->In(made), animator.Get());
        *static_cast<std::string*>(type.FindField("parameterName")->In(made)) = "Open";
        *static_cast<std::string*>(type.FindField("playerTag")->In(made)) = "Player";
      });
  Advance(3);
  // Waiting for the animator makes the first reading meaningful: false then says that nothing set
  // the trigger, not that the animator was not ready.
  ASSERT_TRUE(StepUntil([&] { return animator->IsInitialized(); }));

  other->GetTransform()->SetLocalPosition({0.5f, 10.5f, 0});
  Advance(3);
  EXPECT_FALSE(animator->GetBool("Open")) << "not the player";
  // The other sprite stays inside at x 0.5 while the player comes in at x -0.5, so the gate must
  // notice the player even with its area already occupied.
  player->GetTransform()->SetLocalPosition({-0.5f, 10.5f, 0});
  Advance(1);
  EXPECT_TRUE(animator->GetBool("Open"));
}

/// A drop marked to be passed over once spends its mark on the player's first touch, and is tried again later.
TEST_F(AttackAreaTest, ADropMarkedToBePassedOverSpendsItsMarkOnTheFirstTouch) {
  const Ptr<BoxCollider> reach = SceneObject::Create("Reach", player->Owner())->AddComponent<BoxCollider>();
  reach->SetTrigger(true);
  reach->SetSize({2, 2});
  player->Owner()->AddComponent(*TypeRegistry::Find("Project.Fight.SpritePlayerAutomaticPick"), [&](Component& made) {
    made.GetTypeInfo()
        .FindField("collider2d")
        ->Type()
        .SetPointer(made.GetTypeInfo().FindField("collider2d")->In(made), reach.Get());
  });
  const Ptr<SceneObject> object = SceneObject::Create("Drop");
  // At x 20 the drop is out of reach of the player at x 9, so the mark can be set before the first
  // touch.
  object->GetTransform()->SetLocalPosition({20, 0, 0});
  object->AddComponent<BoxCollider>();
  object->AddComponent<PhysicsBody>()->SetType(BodyType::Kinematic);
  const Ptr<SpriteResource> drop = object->AddComponent<SpriteResource>([](SpriteResource& made) {
    made.resourceTid = 1;
    made.spriteId = 7;
  });
  Advance(2);
  drop->SetIgnoreAutomaticPickTimes(1);
  // This is 0.5 above the player, within the 1 unit that the reach extends each way.
  object->GetTransform()->SetLocalPosition({9, 0.5f, 0});
  Advance(3);
  // The drop stays in reach for three frames, yet its count goes from 1 to 0 and no lower.
  EXPECT_EQ(drop->IgnoreAutomaticPickTimes(), 0);
}

}  // namespace
}  // namespace project
