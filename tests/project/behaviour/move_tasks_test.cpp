/*
 * Runs the behaviour tree tasks that chase a target, walk to a point or flee an attacker, and
 * checks when each one fires its move ability and when it ends it. A test builds a walker, gives
 * it an ability, runs a tree made from JSON and ticks it. The goal comes from a tree variable or,
 * for an escape, from the fight's attacker; the task hands it to the ability's move effect, and
 * physics then carries the sprite there. The abilities also hold an effect that does not finish by
 * itself, so a cleared fire state shows that the task ended the ability.
 */
#include "display/physics/colliders.h"
#include "display/physics/physics.h"
#include "display/physics/physics_body.h"
#include "fight_scene/ability/move_effects.h"
#include "project/common.h"
#include "task_fixture.h"

namespace project::behaviour {
namespace {

// Builds sprites that really travel, so that a test can follow a move task to its arrival and not
// just to its first tick. At 5 units a second and 0.02 seconds a step, a walker covers 0.1 units a
// frame.
class MoveTasksTest : public TaskTest {
 protected:
  /// A sprite with a kinematic body that walks 5 units a second.
  template <class T = SpriteFight>
  Ptr<T> Walker(std::string name, Vec3 position = {}) {
    // The position is set before the sprite component is added, so the sprite starts its life at
    // that place.
    const Ptr<SceneObject> object = SceneObject::Create(std::move(name));
    object->GetTransform()->SetPosition(position);
    object->AddComponent<CircleCollider>();
    object->AddComponent<PhysicsBody>()->SetType(BodyType::Kinematic);
    const Ptr<T> sprite = object->AddComponent<T>();
    // Replaces the speed lookup with a constant, so the frame counts below don't depend on the
    // sprite's attributes.
    sprite->Fight()->MoveVelocityGetter = [](const fight::AttributeMap&) { return 5.0f; };
    return sprite;
  }

  /// A frame as the game runs it: physics, the walker's fight, then the trees (and nothing else, which would tick
  /// them again).
  TaskStatus Frame(Ptr<display::BehaviourTree> tree, Ptr<SpriteAlive> walker) {
    // Physics goes first so that the fight sees the new position, and the tree is ticked last so
    // that the task judges the state the fight has just reached.
    Physics::Step(0.02f);
    walker->Fight()->Update();
    return Tick(tree);
  }
};

TEST_F(MoveTasksTest, AChaseFiresTheMoveAbilityAndEndsItWhereTheTargetIs) {
  const Ptr<SpriteFight> slime = Walker("slime");
  const Ptr<SpriteAlive> target = AddSprite("target", {-2, 0, 0});
  const Ptr<Ability> move =
      AddAbility(slime, 5, {"Fight.Effect.FightEffectMoveToTargetByLine", "Fight.Effect.FightEffectForever"});
  const Ptr<display::BehaviourTree> tree = Run(slime, R"({"$type": "SpriteMoveToTarget", "moveAbilityId": 5})");
  // The target is a variable of the tree, so it can only be set once the tree exists, and it has
  // to be there before the first tick.
  SetTarget(tree, target);
  EXPECT_EQ(Tick(tree), TaskStatus::Running);
  EXPECT_TRUE(move->FireState());
  const auto effect = Cast<fight_scene::effect::FightEffectMoveToTarget>(move->Effects()[0]);
  EXPECT_TRUE(Same(effect->Target(), target->Owner()));
  EXPECT_EQ(slime->GetTransform()->LocalScale().x, -1) << "turned towards the target on the left";
  TaskStatus status = TaskStatus::Running;
  // Two units at 0.1 a frame take about 20 frames; the limit of 100 keeps a chase that never
  // arrives from hanging the test.
  for (int i = 0; i < 100 && status == TaskStatus::Running; ++i) status = Frame(tree, slime);
  EXPECT_EQ(status, TaskStatus::Success);
  EXPECT_NEAR(slime->Position().x, -2, 0.02);
  EXPECT_FALSE(move->FireState());
}

// A move effect that reached the target while the target went on ends the chase, with its ability, rather than
// firing again.
TEST_F(MoveTasksTest, AChaseWhoseMoveEffectArrivedSucceedsAndEndsTheAbility) {
  const Ptr<SpriteFight> slime = Walker("slime");
  const Ptr<SpriteAlive> target = AddSprite("target", {-2, 0, 0});
  const Ptr<Ability> move =
      AddAbility(slime, 5, {"Fight.Effect.FightEffectMoveToTargetByLine", "Fight.Effect.FightEffectForever"});
  const Ptr<display::BehaviourTree> tree = Run(slime, R"({"$type": "SpriteMoveToTarget", "moveAbilityId": 5})");
  SetTarget(tree, target);
  ASSERT_EQ(Tick(tree), TaskStatus::Running);
  const auto effect = Cast<fight_scene::effect::FightEffectMoveToTarget>(move->Effects()[0]);
  // The tree is left unticked here, so the effect arrives while the task still believes it is
  // chasing. Going through Frame would let the task end the ability first.
  for (int i = 0; i < 100 && !effect->State(); ++i) {
    Physics::Step(0.02f);
    slime->Fight()->Update();
  }
  ASSERT_TRUE(effect->State());
  ASSERT_TRUE(move->FireState()) << "held by its other effect";
  // Puts the target a unit away from the slime again, so the success below comes from the finished
  // effect and not from standing at the target.
  target->GetTransform()->SetPosition({-3, 0, 0});
  EXPECT_EQ(Tick(tree), TaskStatus::Success);
  EXPECT_FALSE(move->FireState());
}

// Born at 0 and standing at 1, three units from the target at most, and as far from its birth place as allowed.
TEST_F(MoveTasksTest, AChaseInADistanceFailsOnceTheTargetOrTheBirthPlaceIsTooFar) {
  struct Case {
    float targetX, maxDistance;
    TaskStatus expected;
    const char* what;
  };
  // The slime stands at 1, so targets at 3, 4 and 6 are 2, 3 and 5 units away, against a stop
  // distance of 3. It is 1 unit from its birth place, which passes a limit of 1.5 but not one of
  // 1. Both limits fail when they are met exactly.
  const std::vector<Case> cases = {
      {3, 1.5f, TaskStatus::Running, "within both"},
      {4, 1.5f, TaskStatus::Failure, "the target at the stop distance"},
      {6, 1.5f, TaskStatus::Failure, "the target beyond it"},
      {3, 1, TaskStatus::Failure, "as far from its birth place as allowed"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    const Ptr<SpriteFight> slime = Walker("slime");
    // Moved only after Walker has built it at 0, so that the birth place and the present place
    // differ by one unit.
    slime->GetTransform()->SetPosition({1, 0, 0});
    const Ptr<SpriteAlive> target = AddSprite("target", {each.targetX, 0, 0});
    const Ptr<Ability> move =
        AddAbility(slime, 5, {"Fight.Effect.FightEffectMoveToTargetByLine", "Fight.Effect.FightEffectForever"});
    // Doubled braces come out of Format as single ones; only {0} is replaced.
    const Ptr<display::BehaviourTree> tree = Run(slime, Format(R"({{"$type": "SpriteMoveToTargetForNearInDistance",
        "moveAbilityId": 5, "distance": 0.5, "stopDistance": 3, "maxDistance": {0}}})",
                                                               each.maxDistance));
    SetTarget(tree, target);
    EXPECT_EQ(Tick(tree), each.expected);
    EXPECT_EQ(move->FireState(), each.expected == TaskStatus::Running) << "a chase given up ends its ability";
    // The cases share one scene and reuse the same names, so each one clears away its objects
    // before the next begins.
    DestroyNow(tree->Owner());
    DestroyNow(slime->Owner());
    DestroyNow(target->Owner());
  }
}

TEST_F(MoveTasksTest, AChaseEndsAtOnceForADeadTargetUnlessAllowedAndWithoutAMoveEffect) {
  const Ptr<SpriteFight> slime = Walker("slime");
  const Ptr<SpriteFight> target = AddSprite<SpriteFight>("target", {2, 0, 0});
  const Ptr<Ability> move =
      AddAbility(slime, 5, {"Fight.Effect.FightEffectMoveToTargetByLine", "Fight.Effect.FightEffectForever"});
  // Ability 6 has no move effect at all, for the last part of the test.
  AddAbility(slime, 6, {"Fight.Effect.FightEffectForever"});
  // An inactive sprite is what the task takes for a dead target.
  target->SetActive(false);
  const Ptr<display::BehaviourTree> strict = Run(slime, R"({"$type": "SpriteMoveToTarget", "moveAbilityId": 5})");
  SetTarget(strict, target);
  EXPECT_EQ(Tick(strict), TaskStatus::Success);
  EXPECT_FALSE(move->FireState());
  // The trees of this test drive the same slime and its abilities, so each is stopped before the
  // next one runs.
  strict->Stop();

  const Ptr<display::BehaviourTree> allowing =
      Run(slime, R"({"$type": "SpriteMoveToTarget", "moveAbilityId": 5, "allowInactive": true})");
  SetTarget(allowing, target);
  EXPECT_EQ(Tick(allowing), TaskStatus::Running);
  EXPECT_TRUE(move->FireState());
  allowing->Stop();
  EXPECT_FALSE(move->FireState()) << "ended with the task";

  const Ptr<display::BehaviourTree> wrong =
      Run(slime, R"({"$type": "SpriteMoveToTarget", "moveAbilityId": 6, "allowInactive": true})");
  SetTarget(wrong, target);
  // Success alone doesn't tell a finished chase from an ability that cannot move; the single
  // logged error does.
  EXPECT_EQ(Tick(wrong), TaskStatus::Success);
  EXPECT_THAT(TakeErrors(), testing::ElementsAre(testing::HasSubstr("中没有移动到目标处效果！")));
}

TEST_F(MoveTasksTest, AWalkStopsWithTheOffsetMirroredBySide) {
  // The offset is (0.5, 0.2). A goal to the right, x 3, gives 3.5; one to the left, x -3, flips
  // the x part and gives -3.5. A goal straight below, level with the walker in x, counts as left
  // and gives -0.5. The y part is never flipped: 1 becomes 1.2 and -2 becomes -1.8.
  for (const auto& [goal, expected] :
       {std::pair{Vec3{3, 1, 0}, Vec3{3.5f, 1.2f, 0}}, std::pair{Vec3{-3, 1, 0}, Vec3{-3.5f, 1.2f, 0}},
        std::pair{Vec3{0, -2, 0}, Vec3{-0.5f, -1.8f, 0}}}) {
    SCOPED_TRACE(goal.x);
    const Ptr<SpriteFight> walker = Walker("walker");
    const Ptr<Ability> move = AddAbility(
        walker, 5, {"Fight.Effect.FightEffectMoveToTargetPositionByLine", "Fight.Effect.FightEffectForever"});
    const Ptr<display::BehaviourTree> tree = Run(
        walker, R"({"$type": "SpriteMoveToTargetPosition", "moveAbilityId": 5, "offset": [0.5, 0.2]})",
        Format(R"({{"SpriteSelectTargetPosition": {{"$type": "TreeVec3", "value": [{0}, {1}, 0]}}}})", goal.x, goal.y));
    TaskStatus status = Tick(tree);
    EXPECT_EQ(status, TaskStatus::Running);
    // The longest way, to (3.5, 1.2), is about 3.7 units or 37 frames, well inside the limit.
    for (int i = 0; i < 200 && status == TaskStatus::Running; ++i) status = Frame(tree, walker);
    EXPECT_EQ(status, TaskStatus::Success);
    EXPECT_NEAR(walker->Position().x, expected.x, 0.02);
    EXPECT_NEAR(walker->Position().y, expected.y, 0.02);
    EXPECT_FALSE(move->FireState());
    DestroyNow(walker->Owner());
    DestroyNow(tree->Owner());
  }
}

TEST_F(MoveTasksTest, AWalkEndsTheAbilitysOtherMoveEffectsOnceItFires) {
  const Ptr<SpriteFight> walker = Walker("walker");
  const Ptr<Ability> move =
      AddAbility(walker, 5,
                 {"Fight.Effect.FightEffectMoveToTargetPositionByLine",
                  "Fight.Effect.FightEffectMoveToTargetPositionByLine", "Fight.Effect.FightEffectForever"});
  const Ptr<display::BehaviourTree> tree =
      Run(walker, R"({"$type": "SpriteMoveToTargetPosition", "moveAbilityId": 5})",
          R"({"SpriteSelectTargetPosition": {"$type": "TreeVec3", "value": [3, 0, 0]}})");
  // Left alone, the second would walk the other way.
  Cast<fight_scene::effect::FightEffectMoveToTargetPosition>(move->Effects()[1])->SetTargetPosition({-3, 0, 0});
  EXPECT_EQ(Tick(tree), TaskStatus::Running);
  ASSERT_TRUE(move->FireState());
  // Only the first move effect may go on: two running at once would pull the walker both ways.
  EXPECT_TRUE(move->Effects()[0]->FireState());
  EXPECT_FALSE(move->Effects()[1]->FireState());
}

TEST_F(MoveTasksTest, AnEscapeRunsFromTheAttackerToTheSafeDistance) {
  struct Case {
    Vec3 attacker;
    bool flees;
    Vec3 goal;
  };
  // The goal lies 3 units from the attacker, not from the rabbit, on the line through both. With
  // the attacker at -1 and the rabbit at 0 it is -1 + 3 = 2, so the rabbit runs only the 2 units
  // it lacks.
  const std::vector<Case> cases = {
      {{0, 0, 0}, true, {3, 0, 0}},  // on the sprite: along +x
      // All but on it: its way from the attacker, (0.005, -0.005), is pushed 0.01 further out along x, to
      // (0.015, -0.005), and the safe distance is taken along that.
      {{-0.005f, 0.005f, 0}, true, {-0.005f + 3 * 0.9486833f, 0.005f - 3 * 0.3162278f, 0}},
      {{-1, 0, 0}, true, {2, 0, 0}},
      {{-3, 0, 0}, false, {}},  // exactly at the safe distance: safe
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.attacker.x);
    const Ptr<SpriteFight> rabbit = Walker("rabbit");
    const Ptr<SpriteFight> wolf = AddSprite<SpriteFight>("wolf", each.attacker);
    const Ptr<Ability> move = AddAbility(
        rabbit, 5, {"Fight.Effect.FightEffectMoveToTargetPositionByLine", "Fight.Effect.FightEffectForever"});
    // A begun and ended attack is what leaves the wolf recorded as the rabbit's attacker, which
    // the escape task reads.
    wolf->Fight()->AttackBegin(rabbit->Fight());
    wolf->Fight()->AttackEnd(rabbit->Fight());
    ASSERT_TRUE(Same(rabbit->Fight()->Attacker(), wolf->Fight()));
    const Ptr<display::BehaviourTree> tree =
        Run(rabbit, R"({"$type": "SpriteMoveByLineForEscape", "moveAbilityId": 5, "safeDistance": 3})");
    EXPECT_EQ(Tick(tree), each.flees ? TaskStatus::Running : TaskStatus::Success);
    EXPECT_EQ(move->FireState(), each.flees);
    // A rabbit that is already safe fires nothing, so its effect holds no goal to compare.
    if (each.flees) {
      const auto effect = Cast<fight_scene::effect::FightEffectMoveToTargetPosition>(move->Effects()[0]);
      EXPECT_NEAR(effect->TargetPosition().x, each.goal.x, 1e-5);
      EXPECT_NEAR(effect->TargetPosition().y, each.goal.y, 1e-5);
    }
    DestroyNow(rabbit->Owner());
    DestroyNow(wolf->Owner());
    DestroyNow(tree->Owner());
  }
}

TEST_F(MoveTasksTest, AnEscapeEndsOnceItsAttackerIsGone) {
  const Ptr<SpriteFight> rabbit = Walker("rabbit");
  const Ptr<SpriteFight> wolf = AddSprite<SpriteFight>("wolf", {-1, 0, 0});
  const Ptr<Ability> move =
      AddAbility(rabbit, 5, {"Fight.Effect.FightEffectMoveToTargetPositionByLine", "Fight.Effect.FightEffectForever"});
  wolf->Fight()->AttackBegin(rabbit->Fight());
  wolf->Fight()->AttackEnd(rabbit->Fight());
  const Ptr<display::BehaviourTree> tree =
      Run(rabbit, R"({"$type": "SpriteMoveByLineForEscape", "moveAbilityId": 5, "safeDistance": 3})");
  ASSERT_EQ(Tick(tree), TaskStatus::Running);
  // No physics step has run, so the rabbit is still one unit from where the wolf stood. The
  // success below therefore comes from the missing attacker and not from a safe distance.
  DestroyNow(wolf->Owner());
  ASSERT_FALSE(rabbit->Fight()->Attacker());
  EXPECT_EQ(Tick(tree), TaskStatus::Success);
  EXPECT_FALSE(move->FireState());
}

// Uses the same layout as the slime's chase, where a target on the left sets the x scale to -1;
// for a player the scale must stay at 1 while the chase still runs.
TEST_F(MoveTasksTest, ThePlayerIsNeverTurnedByAChase) {
  const Ptr<SpritePlayer> player = Walker<SpritePlayer>("player");
  const Ptr<SpriteAlive> target = AddSprite("target", {-2, 0, 0});
  AddAbility(player, 5, {"Fight.Effect.FightEffectMoveToTargetByLine", "Fight.Effect.FightEffectForever"});
  const Ptr<display::BehaviourTree> tree = Run(player, R"({"$type": "SpriteMoveToTarget", "moveAbilityId": 5})");
  SetTarget(tree, target);
  EXPECT_EQ(Tick(tree), TaskStatus::Running);
  EXPECT_EQ(player->GetTransform()->LocalScale().x, 1);
}

}  // namespace
}  // namespace project::behaviour
