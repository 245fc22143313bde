/*
 * Fires abilities from a JSON asset on a real animator and checks what their effects do to its
 * playback speed and its parameters. The setup writes a controller and an ability list, puts the
 * animator on the object the fight is built on, and lets the fight settle. The tests then fire an
 * ability by its place in the list, step time past the end of the 0.3 s attack, and read the
 * animator, which all the effects share. Firing comes before stepping, since the attack state is
 * entered through a trigger.
 */
#include "display/animation/animator.h"
#include "display/animation/animator_controller.h"
#include "engine/assets/assets.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/asset/nodes_asset.h"
#include "fight_scene/fight.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/time/time.h"
#include "project/common.h"
#include "support/engine/temp_content.h"
#include "support/orvanta/runtime_fixture.h"

namespace project {
namespace {

using fight_scene::container::Ability;
// The key of the attribute holding the shake's length in milliseconds; it has to equal the
// "attribute" of node 10 below.
constexpr int64_t kWindUp = 7;

/// An attack of 0.3 s; ability 1 shakes through it, ability 2 sets the speed parameter to 4 once it is over.
class AnimatorEffects : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    // Attack has no condition on its way back to Idle, so the state ends with its clip. That end
    // is what the tests wait for.
    content.Write("crab.controller", R"({"parameters": {"attack": "Trigger", "speed": "Int"},
      "layers": {"Base": {
        "behaviours": {"Fight.Animator.StateMachineEvent": {}},
        "states": {
          "Idle": {"clip": {"loop": true, "length": 1}, "transitions": [{"to": "Attack", "when": "attack"}]},
          "Attack": {"clip": {"length": 0.3}, "transitions": [{"to": "Idle"}]}}}}})");
    content.Write("crab.abilities", R"({"animatorController": "crab", "abilityIds": [1, 2], "nodes": [
      {"$type": "Fight.Container.Ability", "id": 1, "children": [10]},
      {"$type": "Project.Fight.Effect.FightEffectAnimatorBindingForShake", "id": 10, "animatorAsset": "crab",
       "stateName": "Attack", "attribute": 7, "parameters": [{"name": "attack", "value": ""}]},
      {"$type": "Fight.Container.Ability", "id": 2, "children": [20, 21]},
      {"$type": "Fight.Effect.FightEffectAnimatorBinding", "id": 20, "animatorAsset": "crab", "stateName": "Attack",
       "parameters": [{"name": "attack", "value": ""}]},
      {"$type": "Project.Fight.Effect.FightEffectAnimatorParameterOnAbilityOver", "id": 21, "animatorAsset": "crab",
       "parameters": [{"name": "speed", "value": "4"}]}]})");
    Start<orvanta::AssetManager>();
    const Ptr<SceneObject> crab = SceneObject::Create("crab");
    animator = crab->AddComponent<Animator>();
    animator->SetController(Assets::Require<AnimatorController>("crab"));
    fight->Initialize(crab, Assets::Require<fight_scene::asset::AbilitiesAsset>("crab"), nullptr);
    Settle();
    StepFrames(2);
  }
  // The index is the place in "abilityIds" from 0, so Fired(1) fires ability 2. The two frames
  // give the trigger time to bring the animator into Attack before the caller looks.
  Ptr<Ability> Fired(size_t index) {
    const Ptr<Ability> ability = fight->AbilityList()[index];
    ability->Fire(orvanta::Time::NowMillisecond());
    StepFrames(2);
    return ability;
  }

  TempContent content;
  Ptr<Animator> animator;
  Ref<fight_scene::Fight> fight = Make<fight_scene::Fight>();
};

TEST_F(AnimatorEffects, AShakePlaysItsShortestClipInTheAttributesMillisecondsAndEndsAtSpeedOne) {
  // The clip lasts 300 ms and the attribute asks for 600 ms, so the expected speed is 300 / 600 =
  // 0.5.
  fight->Attr().AttributeMap->SetItem(kWindUp, Int64::New(600));
  const Ptr<Ability> attack = Fired(0);
  ASSERT_TRUE(animator->CurrentState().Is("Attack"));
  fight->Update();
  EXPECT_FLOAT_EQ(animator->speed, 0.5f) << "0.3 s played in 600 ms";
  StepSeconds(1);
  EXPECT_FALSE(attack->FireState());
  EXPECT_EQ(animator->speed, 1);
  fight->Update();
  EXPECT_EQ(animator->speed, 1) << "not while it is not firing";
  EXPECT_FALSE(Cast<fight_scene::effect::FightEffect>(attack->GetChild(10))->Over()) << "nothing is left to end";
}

TEST_F(AnimatorEffects, ParametersAreSetOnceWhenTheAbilityIsOver) {
  const Ptr<Ability> attack = Fired(1);
  EXPECT_EQ(animator->GetInt("speed"), 0);
  StepSeconds(0.5);
  ASSERT_FALSE(attack->FireState());
  EXPECT_EQ(animator->GetInt("speed"), 4);
  // Back to 0, so that a second write of 4 would show when the event is raised by hand without a
  // new fire.
  animator->SetInt("speed", 0);
  attack->OverEvent.Raise(attack);
  EXPECT_EQ(animator->GetInt("speed"), 0) << "heard once for each fire";
  Fired(1);
  StepSeconds(0.5);
  EXPECT_EQ(animator->GetInt("speed"), 4);
}

}  // namespace
}  // namespace project
