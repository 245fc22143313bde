/*
 * Checks the tree tasks that walk a sprite until its attack point lies on a point of its target.
 * Each test builds a slime, gives it an attack whose animator binding names a state, makes a
 * target, then ticks a one-task tree and compares status, position and facing. The first tick only
 * measures; a later one turns the sprite and fires the move ability, and physics steps carry the
 * body between ticks. The move ability never ends by itself, so the tests also ask whether the
 * task has ended it.
 */
#include "display/animation/animator.h"
#include "display/animation/animator_controller.h"
#include "display/physics/colliders.h"
#include "display/physics/physics.h"
#include "display/physics/physics_body.h"
#include "fight_scene/ability/animator_bindings.h"
#include "orvanta/asset/asset_manager.h"
#include "project/common.h"
#include "project/fight/sprite_components/sprite_markers.h"
#include "task_fixture.h"

namespace project::behaviour {
namespace {

/// A slime whose "Attack" state strikes with a point 1 to its right, walking 5 units a second, and a target whose
/// attacked and unarmed points are children of it.
class ApproachTasksTest : public TaskTest {
 protected:
  void StartSingletons() override { Start<PlayerControlManager, orvanta::AssetManager>(); }
  void SetUp() override {
    TaskTest::SetUp();
    // Written before any slime is made, because Slime() requires this controller by name.
    m_Content.Write("slime.controller", R"({"layers": {"Base": {"states": {
      "Idle": {"clip": {"loop": true, "length": 1}}, "Attack": {"clip": {"length": 1}}}}}})");
  }

  // Makes the walker and, as a side effect, puts its move ability in `move`, so that field belongs
  // to the slime made last.
  Ptr<SpriteFight> Slime(Vec3 position = {}) {
    const Ptr<SceneObject> object = SceneObject::Create("slime");
    object->GetTransform()->SetPosition(position);
    object->AddComponent<CircleCollider>();
    object->AddComponent<PhysicsBody>()->SetType(BodyType::Kinematic);
    object->AddComponent<display::Animator>()->SetController(
        engine::Assets::Require<display::AnimatorController>("slime"));
    // A child of the slime, so a scale of -1 in x mirrors it: the point is then 1 to the left of
    // the slime instead of 1 to its right.
    const Ptr<SceneObject> point = SceneObject::Create("AttackPoint", object);
    point->GetTransform()->SetLocalPosition({1, 0, 0});
    // The key is the animator state's name. The task gets from the ability to this point through
    // the state that the ability's binding plays.
    object->AddComponent<SpriteFightAttackPoint>(
        [&](SpriteFightAttackPoint& made) { made.attackPoints = {{"Attack", point->GetTransform()}}; });
    const Ptr<SpriteFight> sprite = object->AddComponent<SpriteFight>();
    // A fixed speed, whatever the attributes say: one physics step of 0.02 s moves the slime by
    // 0.1.
    sprite->Fight()->MoveVelocityGetter = [](const fight::AttributeMap&) { return 5.0f; };
    // The second effect keeps the ability firing until something ends it, so a move that has
    // stopped firing was stopped by the task.
    move = AddAbility(sprite, 5, {"Fight.Effect.FightEffectMoveToTargetByLine", "Fight.Effect.FightEffectForever"});
    return sprite;
  }

  /// The attack ability 7, whose binding plays `state` on the slime's animator, or on one of another controller.
  void AddAttack(Ptr<SpriteFight> sprite, std::string state = "Attack", std::string controller = "slime") {
    auto ability = Make<Ability>();
    ability->id = 7;
    auto binding = Make<fight_scene::effect::FightEffectAnimatorBinding>();
    binding->id = 200;
    binding->animatorAsset = controller;
    binding->stateName = std::move(state);
    ability->AddChild(binding);
    ability->AddToTarget(sprite->Fight());
    ability->DoInitialize();
    // Only a binding of the slime's own controller finds an animator to wait for. With another
    // controller none is expected, so a few steps go by instead.
    if (controller == "slime")
      ASSERT_TRUE(StepUntil([&] { return static_cast<bool>(binding->Animator()); }));
    else
      Step(5);
  }

  // Both offsets are local to the target: a target at (6, 0, 0) with attacked (-1, 0.5, 0) has its
  // attacked point at (5, 0.5, 0).
  Ptr<SpriteFight> Target(Vec3 position, Vec3 attacked, Vec3 unarmed = {}) {
    const Ptr<SpriteFight> target = AddSprite<SpriteFight>("target", position);
    const Ptr<SceneObject> object = target->Owner();
    const Ptr<SceneObject> hit = SceneObject::Create("Attacked", object);
    hit->GetTransform()->SetLocalPosition(attacked);
    object->AddComponent<SpriteFightAttackedPoint>(
        [&](SpriteFightAttackedPoint& made) { made.attackedPoint = hit->GetTransform(); });
    const Ptr<SceneObject> gather = SceneObject::Create("Unarmed", object);
    gather->GetTransform()->SetLocalPosition(unarmed);
    object->AddComponent<SpriteUnarmedOutput>(
        [&](SpriteUnarmedOutput& made) { made.unarmedPoint = gather->GetTransform(); });
    return target;
  }

  // Ticks once, then repeats physics, fight and tree in that order, so each tick sees the position
  // that the step before it produced. A walk that doesn't finish returns Running.
  TaskStatus RunToEnd(Ptr<display::BehaviourTree> tree, Ptr<SpriteAlive> walker) {
    TaskStatus status = Tick(tree);
    // 200 steps of 0.02 s are 4 s, or 20 units at the slime's speed; the walks here are about 4
    // units long.
    for (int i = 0; i < 200 && status == TaskStatus::Running; ++i) {
      Physics::Step(0.02f);
      walker->Fight()->Update();
      status = Tick(tree);
    }
    return status;
  }

  Ptr<Ability> move;
};

// The attacked point is at (5, 0.5, 0) and the slime's point is 1 ahead of it, so the slime itself
// stops at (4, 0.5, 0).
TEST_F(ApproachTasksTest, TheAttackPointIsBroughtOntoTheAttackedPoint) {
  const Ptr<SpriteFight> slime = Slime();
  AddAttack(slime);
  const Ptr<SpriteFight> target = Target({6, 0, 0}, {-1, 0.5f, 0});
  const Ptr<display::BehaviourTree> tree =
      Run(slime, R"({"$type": "SpriteMoveToTargetForAttackPoint", "abilityId": 7, "moveAbilityId": 5})");
  SetTarget(tree, target);
  EXPECT_EQ(Tick(tree), TaskStatus::Running) << "the first pass only measures";
  EXPECT_FALSE(move->FireState());
  EXPECT_EQ(RunToEnd(tree, slime), TaskStatus::Success);
  // The tolerance is half of the 0.1 that one step covers.
  EXPECT_NEAR(slime->Position().x, 4, 0.05);
  EXPECT_NEAR(slime->Position().y, 0.5, 0.05);
  EXPECT_EQ(slime->GetTransform()->LocalScale().x, 1);
  EXPECT_FALSE(move->FireState());
}

// Three ways to have nothing to walk for. Each succeeds on the first tick without firing the move
// ability.
TEST_F(ApproachTasksTest, AnAttackPointAlreadyThereOrMissingEndsAtOnce) {
  struct Case {
    std::string state, controller;
    Vec3 target;
  };
  // In the first row the attacked point is at 2 - 1 = 1, exactly where the slime's own point
  // stands.
  const Case cases[] = {
      {"Attack", "slime", {2, 0, 0}},   // already within 0.01
      {"Missing", "slime", {6, 0, 0}},  // no state of the ability has a point
      {"Attack", "other", {6, 0, 0}},   // the binding plays another animator
  };
  // This controller has an "Attack" state too, so the last row differs from a working attack in
  // its controller alone.
  m_Content.Write("other.controller", R"({"layers": {"Base": {"states": {"Attack": {"clip": {"length": 1}}}}}})");
  for (const Case& each : cases) {
    SCOPED_TRACE(each.state + " " + each.controller);
    const Ptr<SpriteFight> slime = Slime();
    AddAttack(slime, each.state, each.controller);
    const Ptr<SpriteFight> target = Target(each.target, {-1, 0, 0});
    const Ptr<display::BehaviourTree> tree =
        Run(slime, R"({"$type": "SpriteMoveToTargetForAttackPoint", "abilityId": 7, "moveAbilityId": 5})");
    SetTarget(tree, target);
    EXPECT_EQ(Tick(tree), TaskStatus::Success);
    EXPECT_FALSE(move->FireState());
    // The walker, the target and the tree all go before the next case, which makes its own.
    DestroyNow(slime->Owner());
    DestroyNow(target->Owner());
    DestroyNow(tree->Owner());
  }
}

// The attacked point is at -6 + 1 = -5. Turned, the slime has its point 1 to its left, so it stops
// at -4.
TEST_F(ApproachTasksTest, ATargetOnTheLeftTurnsTheSpriteSoThatItsPointLeads) {
  const Ptr<SpriteFight> slime = Slime();
  AddAttack(slime);
  const Ptr<SpriteFight> target = Target({-6, 0, 0}, {1, 0, 0});
  const Ptr<display::BehaviourTree> tree =
      Run(slime, R"({"$type": "SpriteMoveToTargetForAttackPoint", "abilityId": 7, "moveAbilityId": 5})");
  SetTarget(tree, target);
  EXPECT_EQ(RunToEnd(tree, slime), TaskStatus::Success);
  EXPECT_EQ(slime->GetTransform()->LocalScale().x, -1);
  EXPECT_NEAR(slime->Position().x, -4, 0.05) << "its point, mirrored to its left, on the attacked point";
}

TEST_F(ApproachTasksTest, ATurnThatBringsThePointWithinReachEndsWithoutAMove) {
  const Ptr<SpriteFight> slime = Slime();
  AddAttack(slime);
  // Mirrored to the left, its point stands 0.01 below the attacked point: near enough, at the very edge.
  const Ptr<SpriteFight> target = Target({-2, 0, 0}, {1, 0.01f, 0});
  const Ptr<display::BehaviourTree> tree =
      Run(slime, R"({"$type": "SpriteMoveToTargetForAttackPoint", "abilityId": 7, "moveAbilityId": 5})");
  SetTarget(tree, target);
  EXPECT_EQ(Tick(tree), TaskStatus::Running) << "2 away as it faces";
  // Facing left, the slime has its point at (-1, 0, 0) and the attacked point is at (-1, 0.01, 0),
  // so the distance is measured again after the turn and no move is needed.
  EXPECT_EQ(Tick(tree), TaskStatus::Success);
  EXPECT_EQ(slime->GetTransform()->LocalScale().x, -1);
  EXPECT_FALSE(move->FireState());
  EXPECT_EQ(slime->Position(), Vec3{}) << "it only turned";
}

TEST_F(ApproachTasksTest, TheUnarmedPointIsReachedTheSameWay) {
  const Ptr<SpriteFight> slime = Slime();
  AddAttack(slime);
  // The attacked point stays at the target's centre and the unarmed one is at (-5, -0.5, 0). Going
  // for the wrong one would end at (-5, 0, 0) instead of (-4, -0.5, 0).
  const Ptr<SpriteFight> target = Target({-6, 0, 0}, {}, {1, -0.5f, 0});
  const Ptr<display::BehaviourTree> tree =
      Run(slime, R"({"$type": "SpriteMoveToTargetForUnarmedPoint", "abilityId": 7, "moveAbilityId": 5})");
  SetTarget(tree, target);
  EXPECT_EQ(RunToEnd(tree, slime), TaskStatus::Success);
  EXPECT_EQ(slime->GetTransform()->LocalScale().x, -1);
  EXPECT_NEAR(slime->Position().x, -4, 0.05);
  EXPECT_NEAR(slime->Position().y, -0.5, 0.05);
  EXPECT_FALSE(move->FireState());
}

// The tree lives on an object of its own, so it can still be ticked after its walker is gone, and
// must then end instead of running on.
TEST_F(ApproachTasksTest, AWalkerDestroyedOnItsWayEndsTheApproach) {
  const Ptr<SpriteFight> slime = Slime();
  AddAttack(slime);
  const Ptr<SpriteFight> target = Target({6, 0, 0}, {-1, 0, 0});
  const Ptr<display::BehaviourTree> tree =
      Run(slime, R"({"$type": "SpriteMoveToTargetForAttackPoint", "abilityId": 7, "moveAbilityId": 5})");
  SetTarget(tree, target);
  EXPECT_EQ(Tick(tree), TaskStatus::Running);
  // The second tick fires the move; the first has only measured.
  EXPECT_EQ(Tick(tree), TaskStatus::Running);
  EXPECT_TRUE(move->FireState()) << "on its way";
  DestroyNow(slime->Owner());
  EXPECT_EQ(Tick(tree), TaskStatus::Success);
}

}  // namespace
}  // namespace project::behaviour
