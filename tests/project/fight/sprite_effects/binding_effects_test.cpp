/*
 * Checks effects that tie an animator to something outside it: the player's controls, a direction,
 * or a target position. Directions are first tested alone, as bit masks. The fixture then builds a
 * walker whose animator sits on a child object, and a fight with two abilities, one for the
 * control binding and one for the move to a target. Tests fire the ability or call the effect
 * directly, change the outside input, and read the animator or the effect's parameters. Disposal
 * matters throughout, since the control manager outlives the fights.
 */
#include "project/fight/sprite_effects/binding_effects.h"
#include "project/common.h"

#include "display/animation/animator.h"
#include "display/animation/animator_controller.h"
#include "engine/assets/assets.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/asset/nodes_asset.h"
#include "fight_scene/fight.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/time/time.h"
#include "project/player_control/player_control_manager.h"
#include "support/engine/temp_content.h"
#include "support/orvanta/runtime_fixture.h"

namespace project {
namespace {

using fight_scene::container::Ability;

TEST(DirectionMask, EightSectorsWithTheDiagonalsTakingTheirBorders) {
  struct Case {
    Vec3 direction;
    uint32_t mask;
  };
  // The bits are 1 for left, 2 for right, 4 for up and 8 for down, and a diagonal is the sum of
  // two: up and right is 4 + 2 = 6. A zero direction counts as right.
  const std::vector<Case> cases = {
      {{1, 1, 0}, 6},  {{0, 1, 0}, 4},   {{-1, 0, 0}, 1},  {{0, 0, 0}, 2},
      {{0, -1, 0}, 8}, {{1, -1, 0}, 10}, {{-1, -1, 0}, 9}, {{-1, 1, 0}, 5},
  };
  for (const Case& each : cases)
    EXPECT_EQ(DirectionMaskOf(each.direction), each.mask) << each.direction.x << ", " << each.direction.y;
  // Diagonal sectors own both of their ends: 22.5 and 67.5 degrees both give 6, while 22.4 is
  // still plain right. Below the axis it is the same, with -67.4 giving 10 and -67.6 already plain
  // down.
  const std::vector<std::pair<double, uint32_t>> borders = {{22.5, 6}, {67.5, 6},  {-22.5, 10}, {157.5, 5}, {-157.5, 9},
                                                            {22.4, 2}, {112.6, 5}, {-67.4, 10}, {-67.6, 8}, {180, 1}};
  for (const auto& [angle, mask] : borders) EXPECT_EQ(DirectionMaskOfAngle(angle), mask) << angle;
}

class BindingEffectsTest : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    content.Write("walker.controller", R"({
      "parameters": {"run": "Bool", "speed": "Float"},
      "layers": {"Base": {"states": {"Idle": {"clip": {"loop": true, "length": 1}}}}}})");
    // Node 21 names node 20 by "effectId", so it moves the animation that node 20 binds. Node 10
    // sets "run" while the control is 16.
    content.Write("walker.abilities", R"({"animatorController": "walker", "abilityIds": [1, 2], "nodes": [
      {"$type": "Fight.Container.Ability", "id": 1, "children": [10, 11]},
      {"$type": "Fight.Effect.FightEffectBoolAnimatorParameterBindPlayerControl", "id": 10, "animatorAsset": "walker",
       "parameterName": "run", "playerControl": 16},
      {"$type": "Fight.Effect.FightEffectForever", "id": 11},
      {"$type": "Fight.Container.Ability", "id": 2, "children": [20, 21]},
      {"$type": "Fight.Effect.FightEffectAnimatorBinding", "id": 20, "animatorAsset": "walker", "stateName": "Idle"},
      {"$type": "Fight.Effect.FightEffectAnimationToTargetPosition", "id": 21, "effectId": 20,
       "RelativePosition": [0, 1, 0]}]})");
    Start<orvanta::AssetManager, PlayerControlManager>();
    walker = SceneObject::Create("walker");
    // The animator is on a child, so the effects have to find it below the fight's object, and the
    // move can be seen on the child itself.
    const Ptr<SceneObject> body = SceneObject::Create("body");
    body->SetParent(walker);
    animator = body->AddComponent<Animator>();
    animator->SetController(Assets::Require<AnimatorController>("walker"));
    fight->Initialize(walker, Assets::Require<fight_scene::asset::AbilitiesAsset>("walker"), nullptr);
    Settle();
    ASSERT_EQ(fight->AbilityList().size(), 2u);
  }

  engine::TempContent content;
  Ptr<SceneObject> walker;
  Ptr<Animator> animator;
  Ref<fight_scene::Fight> fight = Make<fight_scene::Fight>();
};

TEST_F(BindingEffectsTest, ABoolParameterFollowsTheControlsWhileItFiresAndLetsGoWhenDisposed) {
  const Ptr<PlayerControlManager> manager = PlayerControlManager::Instance();
  const Ptr<Ability> ability = fight->AbilityList()[0];
  ability->Fire(orvanta::Time::NowMillisecond());
  EXPECT_FALSE(animator->GetBool("run"));
  manager->PlayerControl(16, 1);
  EXPECT_TRUE(animator->GetBool("run"));
  manager->PlayerControl(1, 1);
  EXPECT_FALSE(animator->GetBool("run"));
  // Turned on again before the end, so that the false read after Over comes from the effect ending
  // and not from the control.
  manager->PlayerControl(16, 1);
  ability->Over();
  EXPECT_FALSE(animator->GetBool("run")) << "false once it ended";
  // Going through 0 makes the following 16 a real change, which an effect still listening would
  // hear.
  manager->PlayerControl(0, 1);
  manager->PlayerControl(16, 1);
  EXPECT_FALSE(animator->GetBool("run")) << "no longer bound";

  // This time the ability is not ended: Dispose alone has to remove the listener, or the manager
  // would go on calling into a disposed effect.
  ability->Fire(orvanta::Time::NowMillisecond());
  EXPECT_FALSE(manager->ControlTypeChange.Empty());
  fight->Dispose();
  EXPECT_TRUE(manager->ControlTypeChange.Empty()) << "disposed while firing, it lets go of the controls";
}

TEST_F(BindingEffectsTest, TheParameterGoesToTheAnimatorOfItsOwnControllerThoughAnotherComesLater) {
  // It has a "run" parameter too, so the name does not tell the two animators apart; the
  // controller asset has to.
  content.Write("sitter.controller", R"({"parameters": {"run": "Bool"},
      "layers": {"Base": {"states": {"Idle": {"clip": {"loop": true, "length": 1}}}}}})");
  const Ptr<SceneObject> seat = SceneObject::Create("seat");
  seat->SetParent(walker);
  const Ptr<Animator> sitter = seat->AddComponent<Animator>();
  sitter->SetController(Assets::Require<AnimatorController>("sitter"));
  // A second fight is built once both animators are in place, because the fixture's own was
  // initialized before the sitter existed.
  const Ref<fight_scene::Fight> both = Make<fight_scene::Fight>();
  both->Initialize(walker, Assets::Require<fight_scene::asset::AbilitiesAsset>("walker"), nullptr);
  Settle();
  both->AbilityList()[0]->Fire(orvanta::Time::NowMillisecond());
  PlayerControlManager::Instance()->PlayerControl(16, 1);
  EXPECT_TRUE(animator->GetBool("run"));
  EXPECT_FALSE(sitter->GetBool("run"));
  both->Dispose();
}

// The combined list lasts the effect's life: disposed and used again, a direction that matches none, or one listed
// without a parameter of its own, keeps the parameter of the last one that did.
TEST_F(BindingEffectsTest, ADirectionBindingKeepsItsLastDirectionThroughADisposal) {
  // "directions" and "directionParameters" are matched by position: mask 2 (right) goes with
  // "run", while mask 4 (up) has no entry of its own.
  content.Write("mover.abilities", R"({"animatorController": "walker", "abilityIds": [3], "nodes": [
      {"$type": "Fight.Container.Ability", "id": 3, "children": [30]},
      {"$type": "Fight.Effect.FightEffectAnimatorBindingsByDirection", "id": 30, "animatorAsset": "walker",
       "stateNames": ["Idle"], "parameters": [{"name": "speed", "value": "2"}], "directions": [2, 4],
       "directionParameters": [{"name": "run", "value": "true"}]}]})");
  const Ref<fight_scene::Fight> mover = Make<fight_scene::Fight>();
  mover->Initialize(walker, Assets::Require<fight_scene::asset::AbilitiesAsset>("mover"), nullptr);
  Settle();
  const auto binding = Cast<FightEffectAnimatorBindingsByDirection>(mover->AbilityList()[0]->Effects()[0]);
  // Right gives mask 2, the first listed direction, so "run" joins the common "speed".
  binding->CalcDirection({1, 0, 0});
  const auto names = [&] {
    std::vector<std::string> each;
    for (const auto& parameter : binding->Parameters()) each.push_back(parameter.name);
    return each;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"speed", "run"})) << "the common one, then the direction's";
  mover->Dispose();
  // Down gives mask 8, which is not listed, and the list built before the disposal has to survive.
  binding->CalcDirection({0, -1, 0});
  EXPECT_EQ(names(), (std::vector<std::string>{"speed", "run"})) << "down matches none: the right-hand one stays";
  binding->CalcDirection({0, 1, 0});
  EXPECT_EQ(names(), (std::vector<std::string>{"speed", "run"})) << "up has no parameter: the right-hand one stays";
}

TEST_F(BindingEffectsTest, AnAnimationIsMovedToItsTargetOnlyOnceItHasOne) {
  const Ptr<Ability> ability = fight->AbilityList()[1];
  const auto mover = Cast<FightEffectAnimationToTargetPosition>(ability->Effects()[1]);
  // Without a target the effect refuses to fire, so the animation is not moved to some default
  // position.
  EXPECT_FALSE(mover->Fire(orvanta::Time::NowMillisecond())) << "no target yet";
  mover->SetTargetPosition(Vec3{3, 4, 0});
  EXPECT_TRUE(mover->Fire(orvanta::Time::NowMillisecond()));
  // The target (3, 4, 0) plus the offset (0, 1, 0) from the asset gives (3, 5, 0).
  EXPECT_EQ(animator->GetTransform()->Position(), (Vec3{3, 5, 0})) << "plus its relative offset";
}

}  // namespace
}  // namespace project
