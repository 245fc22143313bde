/*
 * Checks the smaller behaviour tree tasks one by one: composites, conditions on sprites, abilities
 * and variables, and actions that fire, revive, show or talk. A test writes a tree as JSON, runs
 * it for a sprite or for none, sets a target where the task needs one, then ticks it and compares
 * the status and what changed in the world. A tree that has ended starts again at its next tick,
 * so one tree can be asked several times. Tests of time limits move the clock by hand to the last
 * millisecond that counts and then one past it.
 */
#include "base/system/clock.h"
#include "binding/provider/storage/storage.h"
#include "fight_scene/ability/fight_limit.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/data_structure/scalar.h"
#include "orvanta/localization/localization_manager.h"
#include "project/base/global_variable.h"
#include "project/behaviour/shared_long.h"
#include "project/common.h"
#include "project/fight/fight_sprite_talk.h"
#include "project/fight/sprite_components/sprite_markers.h"
#include "project/fight/sprite_effects/binding_effects.h"
#include "project/player_control/player_control_manager.h"
#include "project/scene/scene_tid.h"
#include "rules/table/sprites.schema.h"
#include "support/project/sprite_variables.h"
#include "task_fixture.h"

namespace project::behaviour {
namespace {

// Gives each test a fresh living sprite to run its trees for; anything else, such as targets,
// abilities and tables, is made by the test that needs it.
class FurtherTasksTest : public TaskTest {
 protected:
  void SetUp() override {
    TaskTest::SetUp();
    sprite = AddSprite<SpriteFight>("sprite");
  }
  /// A tree over the sprite whose root is that composite over those children.
  Ptr<display::BehaviourTree> Over(std::string_view composite, std::vector<std::string_view> children) {
    // Joins the children into a JSON list, with a comma before each but the first. Doubled braces
    // are literal ones to Format, while {0} and {1} are filled in.
    std::string written;
    for (std::string_view each : children)
      written += Format(R"({0}{{"$type": "{1}"}})", written.empty() ? "" : ", ", each);
    return Run(sprite, Format(R"({{"$type": "{0}", "children": [{1}]}})", composite, written));
  }

  Ptr<SpriteFight> sprite;
};

// AssertSpriteAlive succeeds for the living sprite, AssertSpriteDeath fails; DelayOneFrame runs for one tick.
TEST_F(FurtherTasksTest, TheAllCompositesRunEveryChildAndDecideAtTheEnd) {
  // A composite, its children in order, and the status it ends with once no child is running any
  // more.
  struct Case {
    std::string_view composite;
    std::vector<std::string_view> children;
    TaskStatus result;
  };
  // SelectorAll succeeds if one child did, SequenceAll only if all did. ParallelAll ends in
  // Failure in all its rows, even where each child succeeds, while ParallelSelectorAll succeeds if
  // one child did.
  const std::vector<Case> cases = {
      {"SelectorAll",
       {"AssertSpriteDeath", "AssertSpriteAlive", "AssertSpriteDeath", "DelayOneFrame"},
       TaskStatus::Success},
      {"SelectorAll", {"AssertSpriteDeath", "DelayOneFrame"}, TaskStatus::Success},
      {"SelectorAll", {"AssertSpriteDeath", "AssertSpriteDeath"}, TaskStatus::Failure},
      {"SequenceAll",
       {"AssertSpriteAlive", "AssertSpriteDeath", "AssertSpriteAlive", "DelayOneFrame"},
       TaskStatus::Failure},
      {"SequenceAll", {"AssertSpriteAlive", "DelayOneFrame"}, TaskStatus::Success},
      {"ParallelAll", {"AssertSpriteAlive", "DelayOneFrame"}, TaskStatus::Failure},
      // Side by side: the two delays take one tick between them, not one each.
      {"ParallelAll", {"DelayOneFrame", "DelayOneFrame", "AssertSpriteAlive"}, TaskStatus::Failure},
      {"ParallelSelectorAll", {"AssertSpriteDeath", "DelayOneFrame", "AssertSpriteDeath"}, TaskStatus::Success},
      {"ParallelSelectorAll", {"AssertSpriteDeath", "AssertSpriteDeath"}, TaskStatus::Failure},
      {"ParallelAll", {}, TaskStatus::Failure},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(testing::PrintToString(each.children));
    const Ptr<display::BehaviourTree> tree = Over(each.composite, each.children);
    // A row with a delay needs two ticks and one without ends on the first. Two delays run in turn
    // would still be running at the second tick, so the fixed count also proves that the parallel
    // ones run together.
    const bool waits = std::ranges::count(each.children, "DelayOneFrame") > 0;
    if (waits) EXPECT_EQ(Tick(tree), TaskStatus::Running) << "a child still runs, whatever came before";
    EXPECT_EQ(Tick(tree), each.result) << each.composite;
  }
}

TEST_F(FurtherTasksTest, TheCurrentSceneIdIsTheMarkerOfTheTreesOwnScene) {
  // The variable starts at 0, so the 42 read at the end can only come from this marker.
  SceneObject::Create("Marker")->AddComponent<SceneTid>([](SceneTid& made) { made.sceneTid = 42; });
  const Ptr<display::BehaviourTree> tree = Run(sprite, R"({"$type": "SceneIdForCurrent", "targetValue": "scene"})",
                                               R"({"scene": {"$type": "SharedLong", "value": 0}})");
  EXPECT_EQ(Tick(tree), TaskStatus::Success);
  EXPECT_EQ(tree->GetVariable<SharedLong>("scene")->Get(), 42);
}

TEST_F(FurtherTasksTest, DelayOneFrameRunsOnceAtEveryStart) {
  const Ptr<display::BehaviourTree> tree = Run(sprite, R"({"$type": "DelayOneFrame"})");
  // The third tick starts the tree anew, and the task must then wait again instead of remembering
  // its earlier frame.
  const std::vector<TaskStatus> expected = {TaskStatus::Running, TaskStatus::Success, TaskStatus::Running,
                                            TaskStatus::Success};
  for (TaskStatus each : expected) EXPECT_EQ(Tick(tree), each);
}

// Two trees watch the same button: one passes only on the frame in which it goes down, the other
// for as long as it is held.
TEST_F(FurtherTasksTest, APlayerControlOncePassesOnlyWhenTheButtonGoesDown) {
  const Ptr<PlayerControlManager> manager = PlayerControlManager::Instance();
  const Ptr<display::BehaviourTree> once = Run(sprite, R"({"$type": "AssertPlayerControlOnce", "playerControl": 16})");
  const Ptr<display::BehaviourTree> held = Run(sprite, R"({"$type": "AssertPlayerControl", "playerControl": 16})");
  struct Step {
    uint32_t bits;
    TaskStatus once;
    TaskStatus held;
  };
  // Button 16 goes down, stays down while bit 1 joins and leaves, is released, and goes down
  // again. The once task passes on the first and last steps only, so another button's change
  // doesn't count as a new press.
  const std::vector<Step> steps = {
      {16, TaskStatus::Success, TaskStatus::Success}, {16 | 1, TaskStatus::Failure, TaskStatus::Success},
      {16, TaskStatus::Failure, TaskStatus::Success}, {0, TaskStatus::Failure, TaskStatus::Failure},
      {16, TaskStatus::Success, TaskStatus::Success},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.bits);
    manager->PlayerControl(step.bits, 1);
    // The manager ticks both trees, so they judge the same input. Their statuses are read before
    // LateTick closes the frame.
    display::BehaviourManager::Instance()->Tick();
    EXPECT_EQ(once->Status(), step.once);
    EXPECT_EQ(held->Status(), step.held);
    display::BehaviourManager::Instance()->LateTick();
  }
  // The pressed bits are 16 | 8. Comparing the direction bits ignores the 16 and passes for 8,
  // while the strict comparison needs the whole value, 24.
  const Ptr<display::BehaviourTree> exact =
      Run(sprite, R"({"$type": "AssertPlayerControl", "playerControl": 8, "judgeType": "ExactlyEqualForDirection"})");
  const Ptr<display::BehaviourTree> equal =
      Run(sprite, R"({"$type": "AssertPlayerControl", "playerControl": 24, "judgeType": "ExactlyEqual"})");
  manager->PlayerControl(16 | 8, 1);
  EXPECT_EQ(Tick(exact), TaskStatus::Success) << "the direction bits alone";
  EXPECT_EQ(Tick(equal), TaskStatus::Success);
  manager->PlayerControl(16, 1);
  EXPECT_EQ(Tick(equal), TaskStatus::Failure) << "all the bits, not some";
}

// One condition uses an attack up, so it passes once for each; the other looks at the time since
// the attack and passes through its 5000th millisecond.
TEST_F(FurtherTasksTest, AnAttackPassesOnceAndForFiveSecondsAfterwards) {
  const Ptr<SpriteFight> wolf = AddSprite<SpriteFight>("wolf");
  const Ptr<display::BehaviourTree> once = Run(sprite, R"({"$type": "AssertSpriteBeAttacked"})");
  const Ptr<display::BehaviourTree> timed = Run(sprite, R"({"$type": "AssertSpriteBeAttackedForTime"})");
  // Asked before there is any attack, so the later success must come from the wolf's.
  EXPECT_EQ(Tick(timed), TaskStatus::Failure) << "never attacked";
  sprite->Fight()->Attr().AttributeMap->SetItem(FightAttributeTypeCode::HP, Int64::New(5));
  Step(2);
  wolf->Fight()->AttackBegin(sprite->Fight());
  wolf->Fight()->AttackEnd(sprite->Fight());
  // The second tick fails although no time has passed, because the first one has already taken
  // this attack.
  EXPECT_EQ(Tick(once), TaskStatus::Success);
  EXPECT_EQ(Tick(once), TaskStatus::Failure) << "one success an attack";
  EXPECT_EQ(Tick(timed), TaskStatus::Success);
  Clock::AdvanceMilliseconds(5000);
  EXPECT_EQ(Tick(timed), TaskStatus::Success) << "the fifth second still counts";
  Clock::AdvanceMilliseconds(1);
  EXPECT_EQ(Tick(timed), TaskStatus::Failure);
}

TEST_F(FurtherTasksTest, ABalloonWaitRunsThroughTheLastMillisecondOfTheSpritesBalloonTime) {
  // The balloon time is in seconds: 2 in the table means that the task still runs at 2000 ms and
  // ends at 2001 ms. The row must be there before the sprite that uses it.
  InstallTable<FightSpriteTable>(R"({"7": {"tid": 7, "balloon_time": 2}})");
  const Ptr<SpriteFight> balloon = AddSprite<SpriteFight>("balloon", {}, 7);
  // The balloon time belongs to the sprite's row, so the tree is made only once the fight has been
  // initialized.
  StepUntil([&] { return balloon->Fight() && balloon->Fight()->IsInitialized(); });
  const Ptr<display::BehaviourTree> tree = Run(balloon, R"({"$type": "SpriteWaitBalloonOver"})");
  EXPECT_EQ(Tick(tree), TaskStatus::Running);
  Clock::AdvanceMilliseconds(2000);
  EXPECT_EQ(Tick(tree), TaskStatus::Running) << "the last millisecond still counts";
  Clock::AdvanceMilliseconds(1);
  EXPECT_EQ(Tick(tree), TaskStatus::Success);
}

// Conditions on a tree's target, asked in turn: its distance, its existence, the interaction it
// takes part in, its sprite id, its type and whether it is alive.
TEST_F(FurtherTasksTest, TargetConditionsAndTheInteractionVariable) {
  // Global variables are reached by id from anywhere, so each test here declares ids of its own.
  constexpr int64_t kInteraction = 92701;
  GlobalVariable::Declare(kInteraction, Int64::New(0));
  const Ptr<SpriteFight> target = AddSprite<SpriteFight>("target", {2, 0, 0});
  const Ptr<display::BehaviourTree> near = Run(sprite, R"({"$type": "AssertSpriteTargetDistance", "distance": 2})");
  const Ptr<display::BehaviourTree> exists = Run(sprite, R"({"$type": "AssertSpriteTargetExist"})");
  // Asked before a target is set; the same tree succeeds below once it has one.
  EXPECT_EQ(Tick(exists), TaskStatus::Failure);
  SetTarget(near, target);
  SetTarget(exists, target);
  EXPECT_EQ(Tick(near), TaskStatus::Success) << "at exactly the distance";
  EXPECT_EQ(Tick(exists), TaskStatus::Success);

  const Ptr<display::BehaviourTree> interaction =
      Run(sprite, Format(R"({{"$type": "AssertSpriteTargetInInteraction", "variableId": {0}}})", kInteraction));
  SetTarget(interaction, target);
  // The variable names the sprite in interaction by its uid in the scene. One more than that uid
  // stands for somebody else, and the condition then fails and also clears the tree's target.
  As<Int64>(GlobalVariable::GetVariable(kInteraction))->SetValue(target->uidInScene);
  EXPECT_EQ(Tick(interaction), TaskStatus::Success);
  As<Int64>(GlobalVariable::GetVariable(kInteraction))->SetValue(target->uidInScene + 1);
  EXPECT_EQ(Tick(interaction), TaskStatus::Failure);
  EXPECT_FALSE(TargetOf(interaction)) << "a target that the interaction no longer names is dropped";

  const Ptr<SpriteFight> aimed = AddSprite<SpriteFight>("aimed", {}, 31);
  // The aimed sprite has id 31, so the condition passes for 31 and fails for 32.
  for (const auto& [aim, status] : {std::pair{31, TaskStatus::Success}, std::pair{32, TaskStatus::Failure}}) {
    const Ptr<display::BehaviourTree> isAim =
        Run(sprite, Format(R"({{"$type": "AssertSpriteTargetIsAim", "aimSpriteId": {0}}})", aim));
    SetTarget(isAim, aimed);
    EXPECT_EQ(Tick(isAim), status) << aim;
  }

  InstallTable<SpriteTable>(R"({"31": {"tid": 31, "type": 3}})");
  // Builds a new tree for each question, so no target or status is left over from the one before.
  const auto ask = [&](std::string_view json) {
    const Ptr<display::BehaviourTree> tree = Run(sprite, json);
    SetTarget(tree, aimed);
    return Tick(tree);
  };
  // The type is asked of a living target, and the alive condition in all four pairings of actual
  // and wanted state: it passes when the two agree, so a target that is down satisfies a wanted
  // state of false.
  const struct {
    bool alive;
    std::string_view json;
    TaskStatus status;
  } cases[] = {
      {true, R"({"$type": "AssertSpriteTargetType", "spriteType": 3})", TaskStatus::Success},
      {true, R"({"$type": "AssertSpriteTargetType", "spriteType": 4})", TaskStatus::Failure},
      {true, R"({"$type": "AssertSpriteTargetAlive", "targetState": true})", TaskStatus::Success},
      {true, R"({"$type": "AssertSpriteTargetAlive", "targetState": false})", TaskStatus::Failure},
      {false, R"({"$type": "AssertSpriteTargetAlive", "targetState": false})", TaskStatus::Success},
      {false, R"({"$type": "AssertSpriteTargetAlive", "targetState": true})", TaskStatus::Failure},
  };
  for (const auto& each : cases) {
    aimed->SetActive(each.alive);
    EXPECT_EQ(ask(each.json), each.status) << each.json << (each.alive ? " alive" : " down");
  }
}

TEST_F(FurtherTasksTest, GlobalVariablesAreSetAndAnUnknownOneIsNoFailure) {
  constexpr int64_t kFlag = 92702;
  GlobalVariable::Declare(kFlag, Boolean::New(false));
  const std::string variables = R"({"on": {"$type": "TreeBool", "value": true}})";
  // The target value is the name of a tree variable here, "on", not a literal; the tree gets its
  // true from the variables passed along with it.
  const Ptr<display::BehaviourTree> set =
      Run(sprite, Format(R"({{"$type": "GlobalVariableSetForBool", "variableId": {0}, "targetValue": "on"}})", kFlag),
          variables);
  EXPECT_EQ(Tick(set), TaskStatus::Success);
  EXPECT_TRUE(As<Boolean>(GlobalVariable::GetVariable(kFlag))->Value());
  // Nothing declares 92799. Setting it still reports success, so a sequence around the task would
  // go on.
  const Ptr<display::BehaviourTree> unknown =
      Run(sprite, R"({"$type": "GlobalVariableSetForBool", "variableId": 92799, "targetValue": "on"})", variables);
  EXPECT_EQ(Tick(unknown), TaskStatus::Success);
  const Ptr<display::BehaviourTree> test =
      Run(sprite, Format(R"({{"$type": "AssertBoolGlobalVariableEqual", "variableId": {0}}})", kFlag));
  EXPECT_EQ(Tick(test), TaskStatus::Success) << "compared with true by default";

  constexpr int64_t kCount = 92703;
  GlobalVariable::Declare(kCount, Int64::New(5));
  // The JSON goes through Format in here, so the strings passed in keep their doubled braces and
  // take the variable's id at {0}.
  const auto count = [&](std::string_view json) { return Tick(Run(sprite, Format(json, kCount))); };
  EXPECT_EQ(count(R"({{"$type": "GlobalVariableSetForInt64", "variableId": {0}, "targetValue": 7}})"),
            TaskStatus::Success);
  EXPECT_EQ(As<Int64>(GlobalVariable::GetVariable(kCount))->Value(), 7);
  EXPECT_EQ(count(R"({{"$type": "AssertIntGlobalVariableEqual", "variableId": {0}, "intValue": 7}})"),
            TaskStatus::Success);
  EXPECT_EQ(count(R"({{"$type": "AssertIntGlobalVariableEqual", "variableId": {0}, "intValue": 8}})"),
            TaskStatus::Failure);
  EXPECT_EQ(count(R"({{"$type": "AssertIntGlobalVariableEqual", "variableId": {0}}})"), TaskStatus::Failure)
      << "without a target value";
  // The variable holds an integer, so a comparison as a boolean fails instead of converting it.
  EXPECT_EQ(count(R"({{"$type": "AssertBoolGlobalVariableEqual", "variableId": {0}}})"), TaskStatus::Failure)
      << "a variable of another kind";
}

// A sprite not yet awake has no fight to look in, and no sprite has none either: the search finds nothing.
TEST_F(FurtherTasksTest, NoAbilityIsFoundWithoutASpriteOrItsFight) {
  // A dormant object isn't awake, so its sprite has no fight yet; the assertion below makes sure
  // that this is the case under test.
  const Ref<SceneObject> dormant = SceneObject::CreateDormant("Asleep");
  const Ptr<SpriteAlive> asleep = dormant->AddComponent<SpriteAlive>();
  ASSERT_FALSE(asleep->Fight());
  for (const Ptr<const SpriteAlive>& each : {Ptr<const SpriteAlive>(asleep), Ptr<const SpriteAlive>()}) {
    // Both search functions must cope with a missing fight and with a null sprite.
    EXPECT_FALSE(FindAbility(each, 9));
    EXPECT_FALSE(FindAbilityFromLast(each, 9));
  }
}

TEST_F(FurtherTasksTest, FiringAnAbilityOnceOrUntilItEnds) {
  // The effect never ends by itself, so the ability fires until Over() is called, and each status
  // below depends on the task alone.
  const Ptr<Ability> ability = AddAbility(sprite, 9, {"Fight.Effect.FightEffectForever"});
  const Ptr<display::BehaviourTree> fire = Run(sprite, R"({"$type": "SpriteFireAbility", "abilityId": 9})");
  EXPECT_EQ(Tick(fire), TaskStatus::Success);
  EXPECT_TRUE(ability->FireState()) << "left firing";
  // The tree goes first, so that it can't fire the ability again after it has been ended.
  DestroyNow(fire->Owner());
  ability->Over();

  const Ptr<display::BehaviourTree> wait = Run(sprite, R"({"$type": "SpriteFireAbilityForWaitOver", "abilityId": 9})");
  EXPECT_EQ(Tick(wait), TaskStatus::Running) << "fired";
  EXPECT_TRUE(ability->FireState());
  // A second tick neither fires the ability again nor takes the refusal to fire for a failure.
  EXPECT_EQ(Tick(wait), TaskStatus::Running) << "while it fires and may not fire again";
  ability->Over();
  EXPECT_EQ(Tick(wait), TaskStatus::Success);
  DestroyNow(wait->Owner());
  // The sprite holds ability 9 only, so asking for 10 fails at once.
  const Ptr<display::BehaviourTree> missing = Run(sprite, R"({"$type": "SpriteFireAbilityNotWait", "abilityId": 10})");
  EXPECT_EQ(Tick(missing), TaskStatus::Failure);
  const Ptr<display::BehaviourTree> firing = Run(sprite, R"({"$type": "AssertAbilityFireState", "abilityId": 9})");
  EXPECT_EQ(Tick(firing), TaskStatus::Failure);
  // Fired directly, without a task, so the condition is seen to read the ability's own state.
  ability->Fire(NowMilliseconds());
  EXPECT_EQ(Tick(firing), TaskStatus::Success);
  const Ptr<display::BehaviourTree> nobody = Run(nullptr, R"({"$type": "AssertAbilityFireState", "abilityId": 9})");
  EXPECT_EQ(Tick(nobody), TaskStatus::Running) << "waits for its sprite";
}

// Ending and being ready to fire again are different things. The wait must go by the firing state,
// or a cool-down would keep it running after the ability has ended.
TEST_F(FurtherTasksTest, AWaitForTheEndSucceedsOnceTheAbilityEndsThoughItCannotFireAgainYet) {
  const Ptr<Ability> ability = AddAbility(sprite, 12, {"Fight.Effect.FightEffectForever"});
  // Made by its registered name and held as the base limit type; its own fields are then set
  // through their type information.
  const auto coolDown = Cast<fight_scene::limit::FightLimit>(TypeRegistry::Create("Fight.Limit.FightLimitCd"));
  coolDown->id = 200;
  // A cool-down of 1 ms from its end, which never passes while the clock stands still.
  *static_cast<int32_t*>(coolDown->GetTypeInfo().FindField("mode")->In(*coolDown)) = 1;
  *static_cast<uint32_t*>(coolDown->GetTypeInfo().FindField("cd")->In(*coolDown)) = 1;
  ability->AddChild(coolDown);
  // Passes before the first fire, so the failure of the same tree at the end is due to the
  // cool-down.
  const Ptr<display::BehaviourTree> canFire = Run(sprite, R"({"$type": "AssertAbilityCanFire", "abilityId": 12})");
  EXPECT_EQ(Tick(canFire), TaskStatus::Success);
  const Ptr<display::BehaviourTree> wait = Run(sprite, R"({"$type": "SpriteFireAbilityForWaitOver", "abilityId": 12})");
  EXPECT_EQ(Tick(wait), TaskStatus::Running) << "fired";
  ability->Over();
  // Makes sure that the case is the intended one: the ability has ended, yet it may not fire.
  ASSERT_FALSE(ability->CanFire()) << "cooling down";
  EXPECT_EQ(Tick(wait), TaskStatus::Success);
  EXPECT_EQ(Tick(canFire), TaskStatus::Failure);
}

// The effect conditions look at the effect of that id in the ability, and fail for an id that it does not hold.
TEST_F(FurtherTasksTest, TheEffectConditionsFollowTheNamedEffectsFiring) {
  const Ptr<Ability> ability = AddAbility(sprite, 9, {"Fight.Effect.FightEffectForever"});  // effect 100
  // The ability is 9 in each tree; only the condition and the effect id differ.
  const auto tree = [&](std::string_view type, uint32_t effect) {
    return Run(sprite, Format(R"({{"$type": "{0}", "abilityId": 9, "effectId": {1}}})", type, effect));
  };
  const Ptr<display::BehaviourTree> fired = tree("AssertAbilityEffectFired", 100),
                                    notFired = tree("AssertAbilityEffectNotFired", 100),
                                    none = tree("AssertAbilityEffectFired", 101);
  EXPECT_EQ(Tick(fired), TaskStatus::Failure);
  EXPECT_EQ(Tick(notFired), TaskStatus::Success);
  ability->Fire(NowMilliseconds());
  // The conditions read the effect, not the ability, so the effect itself must be firing for the
  // next lines to mean anything.
  ASSERT_TRUE(ability->Effects()[0]->FireState());
  EXPECT_EQ(Tick(fired), TaskStatus::Success);
  EXPECT_EQ(Tick(notFired), TaskStatus::Failure);
  // The ability is firing at this point, so the failure comes from the missing effect alone.
  EXPECT_EQ(Tick(none), TaskStatus::Failure) << "no effect 101";
  ability->Over();
  EXPECT_EQ(Tick(fired), TaskStatus::Failure);
}

TEST_F(FurtherTasksTest, AFireThatWaitsRunsWhileItWaitsAndIsNotFiredAgainOnceItEnds) {
  // The weapon's effect waits for a template that never comes, so the ability's fire waits until it is ended.
  const Ptr<Ability> ability = AddAbility(sprite, 11, {"Fight.Effect.FightEffectWeaponLoadTemplate"});
  const Ptr<display::BehaviourTree> fire = Run(sprite, R"({"$type": "SpriteFireAbility", "abilityId": 11})");
  // With an effect that doesn't wait, this task succeeds on its first tick. Here it stays running
  // for as long as the ability is waiting.
  EXPECT_EQ(Tick(fire), TaskStatus::Running);
  EXPECT_TRUE(ability->FireState() && ability->WaitingState());
  EXPECT_EQ(Tick(fire), TaskStatus::Running);
  ability->Over();
  // When the wait is over the task ends with success; firing anew would put the ability back into
  // its waiting state.
  EXPECT_EQ(Tick(fire), TaskStatus::Success);
  EXPECT_FALSE(ability->FireState()) << "fired once in this run";
}

// The task hands the target's position to the ability's effect. It fails without a target, with a
// knocked-out one unless that is allowed, and without the ability.
TEST_F(FurtherTasksTest, AnAnimationEffectIsPointedAtTheTargetWhileItMayFire) {
  const Ptr<Ability> ability = AddAbility(sprite, 9, {"Fight.Effect.FightEffectAnimationToTargetPosition"});
  // AddAbility numbers the effects from 100, so this is the ability's first and only one.
  const auto effect = Cast<FightEffectAnimationToTargetPosition>(ability->GetChild(100));
  const Ptr<SpriteFight> target = AddSprite<SpriteFight>("target", {4, 5, 0});
  // Splices the given fields into the task's JSON and sets the target, so the trees differ only in
  // those fields.
  const auto aim = [&](std::string_view fields) {
    const Ptr<display::BehaviourTree> tree =
        Run(sprite, Format(R"({{"$type": "SpriteAnimationToTarget", {0}}})", fields));
    SetTarget(tree, target);
    return tree;
  };
  const Ptr<display::BehaviourTree> tree = aim(R"("abilityId": 9)");
  EXPECT_EQ(Tick(tree), TaskStatus::Success);
  EXPECT_EQ(effect->TargetPosition(), (Vec3{4, 5, 0}));

  target->SetActive(false);
  EXPECT_EQ(Tick(tree), TaskStatus::Failure) << "a knocked-out target";
  EXPECT_EQ(Tick(aim(R"("abilityId": 9, "allowInactive": true)")), TaskStatus::Success);
  EXPECT_EQ(Tick(Run(sprite, R"({"$type": "SpriteAnimationToTarget", "abilityId": 9})")), TaskStatus::Failure)
      << "no target";
  // The target is up again, so that only the missing ability can make the next tree fail.
  target->SetActive(true);
  EXPECT_EQ(Tick(aim(R"("abilityId": 10)")), TaskStatus::Failure) << "no such ability";
}

// Revival is for a sprite that is down: it fails for a living one, and otherwise makes the sprite
// active and sets its hit points to 1.
TEST_F(FurtherTasksTest, ARevivalLeavesOneHitPoint) {
  const Ptr<display::BehaviourTree> revive = Run(sprite, R"({"$type": "SpriteReviveToHpOne"})");
  EXPECT_EQ(Tick(revive), TaskStatus::Failure) << "alive";
  sprite->SetActive(false);
  EXPECT_EQ(Tick(revive), TaskStatus::Success);
  EXPECT_TRUE(sprite->Active());
  EXPECT_EQ(sprite->Fight()->Attr().AttributeMap->GetItem(FightAttributeTypeCode::HP)->Value(), 1);

  // A sprite whose attributes hold no hit points is given the one.
  sprite->SetActive(false);
  // With the entry removed there is nothing to overwrite, so the task has to add the hit points
  // itself.
  sprite->Fight()->Attr().AttributeMap->DelItem(FightAttributeTypeCode::HP);
  EXPECT_EQ(Tick(revive), TaskStatus::Success);
  const Ref<Int64> hp = sprite->Fight()->Attr().AttributeMap->GetItem(FightAttributeTypeCode::HP);
  // Stops the test if the entry is still missing, since the next line reads through it.
  ASSERT_TRUE(hp);
  EXPECT_EQ(hp->Value(), 1);
}

// The renderer task needs renderers to switch; the visibility task sets what it is told.
TEST_F(FurtherTasksTest, TheRendererStateNeedsRenderersAndTheVisibleStateIsSet) {
  const auto render = [&](bool on) {
    return Tick(Run(sprite, Format(R"({{"$type": "SpriteRendererEnabled", "enable": {0}}})", on ? "true" : "false")));
  };
  // A failed switch leaves the state as it was, which the next line checks.
  EXPECT_EQ(render(false), TaskStatus::Failure) << "no renderers";
  EXPECT_TRUE(sprite->RenderState());
  // One renderer is enough: the same task now succeeds and its state follows, off and on again.
  sprite->SetRenderers({sprite->Owner()->AddComponent<SpriteRenderer>()});
  EXPECT_EQ(render(false), TaskStatus::Success);
  EXPECT_FALSE(sprite->RenderState());
  EXPECT_EQ(render(true), TaskStatus::Success);
  EXPECT_TRUE(sprite->RenderState());

  sprite->SetAllowCheckInView(false);  // in view, whatever the camera
  // Each round asks for the opposite of the one before, so a task that did nothing couldn't pass
  // them all.
  for (const bool state : {false, true, false}) {
    EXPECT_EQ(Tick(Run(sprite, Format(R"({{"$type": "SpriteVisibleState", "state": {0}}})", state ? "true" : "false"))),
              TaskStatus::Success);
    EXPECT_EQ(sprite->Visible(), state);
  }
}

TEST_F(FurtherTasksTest, ASpriteVariableIsSetAndTestedAndAMissingOneReadsFalse) {
  // Declares the sprite variables by id and value type: 4 holds a boolean and 5 an integer.
  m_Content.Write("sprite_variables.asset", R"({"$type": "Project.Asset.SpriteVariableAsset", "variables": [
    {"id": 4, "name": "flag", "typeName": "orvanta|Orvanta.DataStructure.Boolean"},
    {"id": 5, "name": "count", "typeName": "orvanta|Orvanta.DataStructure.Int64"}]})");
  SceneObject::Create("SpriteVariables")->AddComponent<SpriteVariable>([](SpriteVariable& declared) {
    declared.assets = {"sprite_variables.asset"};
  });
  // The declarations are given time to load before a task uses them.
  Settle();
  const Ptr<display::BehaviourTree> isFalse =
      Run(sprite, R"({"$type": "AssertSpriteVariable", "variableId": 4, "value": false})");
  const Ptr<display::BehaviourTree> isTrue =
      Run(sprite, R"({"$type": "AssertSpriteVariable", "variableId": 4, "value": true})");
  // Variable 4 is declared but not yet set on this sprite. It counts as false, so the condition
  // wanting false passes and the one wanting true fails.
  EXPECT_EQ(Tick(isFalse), TaskStatus::Success) << "missing";
  EXPECT_EQ(Tick(isTrue), TaskStatus::Failure);
  EXPECT_EQ(Tick(Run(sprite, R"({"$type": "SpriteVariableSetForBool", "variableId": 4, "targetValue": true})")),
            TaskStatus::Success);
  EXPECT_TRUE(Cast<Boolean>(sprite->GetVariable(4))->Value());
  EXPECT_EQ(Tick(isTrue), TaskStatus::Success);
  EXPECT_EQ(Tick(isFalse), TaskStatus::Failure);
  EXPECT_EQ(Tick(Run(nullptr, R"({"$type": "SpriteVariableSetForBool", "variableId": 4})")), TaskStatus::Running)
      << "before the tree has its sprite";
  // A zero that were converted to a boolean would equal false; the condition fails because the
  // value is of another type.
  sprite->SetVariable(5, Int64::New(0));
  EXPECT_EQ(Tick(Run(sprite, R"({"$type": "AssertSpriteVariable", "variableId": 5, "value": false})")),
            TaskStatus::Failure)
      << "a number is no flag, not even a false one";
}

// The talk needs its text from the localization manager and its bubble from a template asset, so
// both managers are started here.
class TalkTaskTest : public TaskTest {
 protected:
  void StartSingletons() override { Start<PlayerControlManager, orvanta::AssetManager, LocalizationManager>(); }
};

// A talk without waiting ends at once and leaves its bubble up; one with waiting holds back the
// next task in its sequence until the bubble has gone.
TEST_F(TalkTaskTest, ATalkIsShownAndWaitedForWhenAsked) {
  LocalizationManager::Instance()->AddRawString(51, "Hello there");
  // Sprite 7 is of type 2, and the talk entry below gives type 2 the bubble template, so this row
  // decides which bubble the npc shows.
  InstallTable<SpriteTable>(R"({"7": {"tid": 7, "type": 2}})");
  m_Content.Write("bubble.template", R"({"components": {"DPStorageForString": {}}})");
  SceneObject::Create("Talk")->AddComponent<FightSpriteTalk>(
      [](FightSpriteTalk& made) { made.talks = {{.spriteType = 2, .template_ = "bubble"}}; });
  DeclareSpriteVariables(m_Content, {9});
  const Ptr<SpriteAlive> npc = AddSprite("npc", {}, 7);
  const Ptr<SceneObject> point = SceneObject::Create("TalkPoint", npc->Owner());
  // Bubbles are made under this point, which is where the test looks for them.
  npc->Owner()->AddComponent<SpriteTalkPoint>([&](SpriteTalkPoint& made) { made.talkPoint = point->GetTransform(); });
  Step(2);
  // Collects the text of each bubble now under the point; its size is the number of bubbles
  // showing.
  const auto bubbles = [&] {
    std::vector<std::string> texts;
    for (const auto& storage : point->FindAllInChildren<binding::DPStorageForString>())
      texts.push_back(Cast<String>(storage->Value())->Value());
    return texts;
  };

  const Ptr<display::BehaviourTree> quick = Run(npc, R"({"$type": "SpriteShowTalk", "textId": 51, "time": 200})");
  EXPECT_EQ(Tick(quick), TaskStatus::Success);
  // A finished tree would start over at its next tick and show another bubble, so it is stopped to
  // keep the count at two.
  quick->Stop();
  // Waiting, the next task starts only once the bubble has gone.
  const Ptr<display::BehaviourTree> waiting = Run(npc, R"({"$type": "Sequence", "children": [
    {"$type": "SpriteShowTalk", "textId": 51, "time": 300, "waitToOver": true},
    {"$type": "SpriteVariableSetForBool", "variableId": 9, "targetValue": true}]})");
  EXPECT_EQ(Tick(waiting), TaskStatus::Running);
  // The quick talk's bubble is still up when the waiting one's appears, so the two overlap for a
  // while.
  ASSERT_TRUE(StepUntil([&] { return bubbles().size() == 2; }));
  EXPECT_THAT(bubbles(), testing::Each(testing::HasSubstr("Hello there")));
  StepSeconds(0.1);
  // Variable 9 is set by the second task of the sequence; while it is missing, the talk is still
  // being waited for.
  EXPECT_FALSE(npc->GetVariable(9));
  ASSERT_TRUE(StepUntil([&] { return static_cast<bool>(npc->GetVariable(9)); }));
}

}  // namespace
}  // namespace project::behaviour

namespace project::behaviour {
namespace {

// Two trees write the target's object id into a tree variable. They differ only in whether a
// knocked-out target may be taken.
TEST_F(FurtherTasksTest, TheTargetsObjectIdGoesIntoTheVariableWhileTheTargetMayBeTaken) {
  const Ptr<SpriteFight> target = AddSprite<SpriteFight>("target");
  const auto idOf = [&](bool allowInactive) {
    return Run(sprite,
               Format(R"({{"$type": "SpriteComponentInstanceId", "targetInstenceId": "id", "allowInactive": {0}}})",
                      allowInactive ? "true" : "false"),
               R"({"id": {"$type": "TreeInt"}})");
  };
  const Ptr<display::BehaviourTree> strict = idOf(false), lenient = idOf(true);
  EXPECT_EQ(Tick(strict), TaskStatus::Failure) << "no target";
  SetTarget(strict, target);
  SetTarget(lenient, target);
  EXPECT_EQ(Tick(strict), TaskStatus::Success);
  // The variable is a 32-bit integer, so the object's id is narrowed in the same way before the
  // two are compared.
  EXPECT_EQ(strict->GetVariable<display::TreeInt>("id")->Get(), static_cast<int32_t>(target->Owner()->Id()));
  target->SetActive(false);
  EXPECT_EQ(Tick(strict), TaskStatus::Failure) << "a dead target";
  // The lenient tree hasn't been ticked before, so the id it holds was written while the target
  // was down.
  EXPECT_EQ(Tick(lenient), TaskStatus::Success);
  EXPECT_EQ(lenient->GetVariable<display::TreeInt>("id")->Get(), static_cast<int32_t>(target->Owner()->Id()));
}

}  // namespace
}  // namespace project::behaviour
