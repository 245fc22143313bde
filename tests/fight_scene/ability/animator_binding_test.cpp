/*
 * Plays animator bindings inside real fights: small controllers and ability sets are written as
 * JSON, a fight is set up on a scene object, and frames are stepped while the tests watch states,
 * parameters and events. Firing an ability makes its binding set parameters on the animator it
 * drives; the binding then waits until the animator reaches a bound state, and ends when that
 * state is left. Most tests use the fight the fixture has already loaded, while those that need
 * other bindings or animators set up a second fight and take it down themselves. Clip lengths are
 * fractions of a second, so the seconds stepped decide which state an assertion sees.
 */
#include "fight_scene/ability/animator_binding.h"
#include "display/animation/animator.h"
#include "display/animation/animator_controller.h"
#include "engine/assets/asset_kinds.h"
#include "engine/assets/assets.h"
#include "engine/scene/scene_object.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/asset/nodes_asset.h"
#include "fight_scene/common.h"
#include "fight_scene/fight.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/time/time.h"
#include "support/engine/temp_content.h"
#include "support/orvanta/runtime_fixture.h"

namespace fight_scene::effect {
namespace {

using container::Ability;

// Gives a test a loaded fight of seven abilities on one object with two animators: its own, run by
// the slime controller, and a child's, run by the shadow controller. An ability's place in the
// list is its id less one, so AbilityList()[3] is the ability with id 4.
class AnimatorBindingTest : public orvanta::RuntimeTest {
 protected:
  // Both animators carry their controllers before the fight is initialised, so its bindings have
  // something to match when they look for the animator to drive.
  void SetUp() override {
    // Idle loops and is left only by a trigger. The other states move on by themselves when their
    // clips end: Attack returns to Idle after 0.3 s, while Combo and Finish take 0.2 s each, 0.4 s
    // in all. Attack comes before Combo among Idle's transitions, which matters when both triggers
    // are set at once.
    content.Write("slime.controller", R"({
      "parameters": {"attack": "Trigger", "combo": "Trigger", "speed": "Int", "weight": "Float", "angry": "Bool"},
      "layers": {"Base": {
        "behaviours": {"Fight.Animator.StateMachineEvent": {}},
        "states": {
          "Idle": {"clip": {"loop": true, "length": 1},
                   "transitions": [{"to": "Attack", "when": "attack"}, {"to": "Combo", "when": "combo"}]},
          "Attack": {"clip": {"length": 0.3}, "transitions": [{"to": "Idle"}]},
          "Combo": {"clip": {"length": 0.2}, "transitions": [{"to": "Finish"}]},
          "Finish": {"clip": {"length": 0.2}, "transitions": [{"to": "Idle"}]}}}}})");
    // The abilities differ in one respect each: 1 sets a parameter of every type, 2 binds two
    // states in a row, 3 adds a binding to the other animator, 4 sets triggers it will not use, 5
    // is kept going by a forever effect, and 6 and 7 may interrupt themselves, in a state that
    // ends and in one that loops.
    content.Write("slime.abilities", R"({"animatorController": "slime", "abilityIds": [1, 2, 3, 4, 5, 6, 7], "nodes": [
      {"$type": "Fight.Container.Ability", "id": 1, "children": [10]},
      {"$type": "Fight.Effect.FightEffectAnimatorBinding", "id": 10, "animatorAsset": "slime", "stateName": "Attack",
       "parameters": [{"name": "attack", "value": ""}, {"name": "speed", "value": "3"},
                      {"name": "weight", "value": "0.5"}, {"name": "angry", "value": "true"}]},
      {"$type": "Fight.Container.Ability", "id": 2, "children": [20]},
      {"$type": "Fight.Effect.FightEffectAnimatorBindings", "id": 20, "animatorAsset": "slime",
       "stateNames": ["Combo", "Finish"], "parameters": [{"name": "combo", "value": ""}]},
      {"$type": "Fight.Container.Ability", "id": 3, "children": [30, 31]},
      {"$type": "Fight.Effect.FightEffectAnimatorBinding", "id": 31, "animatorAsset": "slime", "stateName": "Attack",
       "parameters": [{"name": "attack", "value": ""}]},
      {"$type": "Fight.Effect.FightEffectAnimatorBinding", "id": 30, "animatorAsset": "shadow", "stateName": "Glow",
       "hideOnOver": true, "parameters": [{"name": "glow", "value": ""}]},
      {"$type": "Fight.Container.Ability", "id": 4, "children": [40]},
      {"$type": "Fight.Effect.FightEffectAnimatorBinding", "id": 40, "animatorAsset": "slime", "stateName": "Attack",
       "parameters": [{"name": "attack", "value": ""}, {"name": "combo", "value": ""}, {"name": "roar", "value": ""}]},
      {"$type": "Fight.Container.Ability", "id": 5, "children": [50, 51]},
      {"$type": "Fight.Effect.FightEffectAnimatorBinding", "id": 50, "animatorAsset": "slime", "stateName": "Attack",
       "parameters": [{"name": "attack", "value": ""}]},
      {"$type": "Fight.Effect.FightEffectForever", "id": 51},
      {"$type": "Fight.Container.Ability", "id": 6, "children": [60]},
      {"$type": "Fight.Effect.FightEffectAnimatorBinding", "id": 60, "animatorAsset": "slime", "stateName": "Attack",
       "allInterruptBySelf": true, "parameters": [{"name": "attack", "value": ""}]},
      {"$type": "Fight.Container.Ability", "id": 7, "children": [70]},
      {"$type": "Fight.Effect.FightEffectAnimatorBinding", "id": 70, "animatorAsset": "slime", "stateName": "Idle",
       "allInterruptBySelf": true}]})");
    Start<orvanta::AssetManager>();
    // It has a speed of its own, so a value meant for the slime animator would show here if it
    // went astray. Glow lasts 0.2 s, less than the 0.3 s of Attack.
    content.Write("shadow.controller", R"({"parameters": {"speed": "Int", "glow": "Trigger"},
      "layers": {"Base": {
        "behaviours": {"Fight.Animator.StateMachineEvent": {}},
        "states": {
          "Still": {"clip": {"loop": true, "length": 1}, "transitions": [{"to": "Glow", "when": "glow"}]},
          "Glow": {"clip": {"length": 0.2}, "transitions": [{"to": "Still"}]}}}}})");
    slime = SceneObject::Create("slime");
    animator = slime->AddComponent<Animator>();
    animator->SetController(Assets::Require<AnimatorController>("slime"));
    // Another animator of the fight, which the binding's controller does not drive.
    shadow = SceneObject::Create("shadow", slime)->AddComponent<Animator>();
    shadow->SetController(Assets::Require<AnimatorController>("shadow"));
    fight->Initialize(slime, Assets::Require<asset::AbilitiesAsset>("slime"), nullptr);
    // Loads are queued, so the ability list can be indexed only after they have landed; the tests
    // rely on this having been done.
    Settle();
  }

  TempContent content;
  Ptr<SceneObject> slime;
  Ptr<Animator> animator;
  Ptr<Animator> shadow;
  // Declared last, so it is destroyed first, while the temporary content is still there.
  Ref<Fight> fight = Make<Fight>();
};

// The names must be built afresh at each start. A binding that added to its list instead would
// name Attack once more for every round of the loop.
TEST_F(AnimatorBindingTest, ABindingStartedAgainStillNamesItsOneState) {
  const auto binding = Cast<FightEffectAnimatorBindingBase>(fight->AbilityList()[0]->Effects()[0]);
  for (int start = 0; start < 2; ++start) {
    binding->DoDispose();
    binding->DoInitialize();
  }
  EXPECT_THAT(binding->StateNames(), testing::ElementsAre("Attack"));
}

// Loads are queued: one may land after the binding that asked for it has gone with its fight.
TEST_F(AnimatorBindingTest, AControllerThatLandsAfterItsBindingIsGoneIsDropped) {
  const Ptr<SceneObject> brief = SceneObject::Create("brief");
  brief->AddComponent<Animator>()->SetController(Assets::Require<AnimatorController>("slime"));
  // Weak, so that the test can tell whether the binding is really gone without keeping it alive
  // itself.
  Weak<FightEffect> binding;
  {
    const Ref<Fight> other = Make<Fight>();
    other->Initialize(brief, Assets::Require<asset::AbilitiesAsset>("slime"), nullptr);
    // Stops at the first moment the abilities exist. Settling here would let the controller land
    // as well, and there would be no late load left to test.
    StepUntil([&] { return !other->AbilityList().empty(); });
    const auto first = Cast<FightEffectAnimatorBindingBase>(other->AbilityList()[0]->Effects()[0]);
    ASSERT_FALSE(first->Animator()) << "its controller is still on its way";
    binding = first;
    // Disposing the fight and then leaving the block drops the last references to the fight and
    // its binding, with the controller's load still queued.
    other->Dispose();
  }
  ASSERT_FALSE(binding.Lock()) << "nothing else holds it";
  // The load lands now, with no binding to receive it. There is nothing to compare afterwards: the
  // test passes if this step does no harm.
  Settle();
  DestroyNow(brief);
}

// Follows one attack from the fire, through the state being reached, to its end, counting the
// binding's fires and the ability's overs on the way.
TEST_F(AnimatorBindingTest, AnAttackLastsAsLongAsItsState) {
  ASSERT_EQ(fight->AbilityList().size(), 7u);
  Ptr<Ability> attack = fight->AbilityList()[0];
  Ptr<FightEffect> binding = attack->Effects()[0];
  int fires = 0, overs = 0;
  binding->FireEvent.Add([&](Ptr<FightEffect>) { ++fires; });
  attack->OverEvent.Add([&](Ptr<Ability>) { ++overs; });
  StepFrames(2);
  EXPECT_TRUE(binding->IsMainEffect()) << "the main controller at layer 0";

  // Firing only sets the parameters. The animator changes state in a later frame, so the answer is
  // Waiting and not yet Success.
  EXPECT_EQ(attack->Fire(orvanta::Time::NowMillisecond()), Ability::Status::Waiting);
  EXPECT_EQ(fires, 0) << "it counts as fired once the animator is in its state";
  StepFrames(2);
  EXPECT_TRUE(animator->CurrentState().Is("Attack"));
  EXPECT_EQ(animator->GetInt("speed"), 3);
  EXPECT_EQ(animator->GetFloat("weight"), 0.5f);
  EXPECT_TRUE(animator->GetBool("angry"));
  // The shadow controller has a speed too, and it keeps its 0: parameters go to the animator the
  // binding drives and to no other.
  EXPECT_EQ(shadow->GetInt("speed"), 0);
  EXPECT_EQ(fires, 1);
  EXPECT_TRUE(attack->FireState());
  // Longer than the 0.3 s clip, so Attack has ended and its unconditional transition has led back
  // to Idle. Leaving the state ends the binding, and with it the ability, which has no other
  // effect.
  StepSeconds(0.5);
  EXPECT_TRUE(animator->CurrentState().Is("Idle"));
  EXPECT_FALSE(binding->FireState());
  EXPECT_FALSE(attack->FireState());
  EXPECT_EQ(overs, 1);
}

TEST_F(AnimatorBindingTest, AParameterIsSetFromAValueReadWholeOrElseFromNought) {
  using Parameter = FightEffectAnimatorBindingBase::Parameter;
  // The order matters. After speed is 7, the text 3x must bring it to 0, which shows that a value
  // with a bad tail is neither read as 3 nor skipped; in the same way 0.5.1 takes weight from 0.25
  // to 0, not to 0.5.
  const std::tuple<const char*, const char*, float> cases[] = {
      {"speed", "7", 7},      {"speed", "3x", 0},
      {"speed", "", 0},       {"weight", "0.25", 0.25f},
      {"weight", "0.5.1", 0}, {"weight", "0.00001", 0.00001f},  // the least change that counts
  };
  for (const auto& [name, value, expected] : cases) {
    FightEffectAnimatorBindingBase::ApplyParameter(*animator, Parameter{name, value});
    // The names are plain character pointers, so one side is made a string_view to compare the
    // text and not the addresses.
    const float got = std::string_view(name) == "speed" ? static_cast<float>(animator->GetInt("speed"))
                                                        : animator->GetFloat("weight");
    EXPECT_EQ(got, expected) << name << " " << value;
  }
  // A value other than 0 is set first, so that a stray write of 9, or a reset to 0, would be
  // noticed.
  animator->SetInt("speed", 4);
  FightEffectAnimatorBindingBase::ApplyParameter(*animator, Parameter{"strength", "9"});
  EXPECT_EQ(animator->GetInt("speed"), 4) << "a name the controller lacks changes nothing";
}

TEST_F(AnimatorBindingTest, AStateReachedWhileNoAbilityOfItFiresCountsAsNoFire) {
  Ptr<Ability> attack = fight->AbilityList()[0];
  int fires = 0;
  attack->Effects()[0]->FireEvent.Add([&](Ptr<FightEffect>) { ++fires; });
  StepFrames(2);
  // The trigger is set directly on the animator, so the state is entered without any ability
  // having been fired. The binding must not take that for a fire of its own.
  animator->SetTrigger("attack");
  StepFrames(2);
  EXPECT_TRUE(animator->CurrentState().Is("Attack"));
  EXPECT_EQ(fires, 0);
  EXPECT_FALSE(attack->FireState());
}

// Fired while its state already plays, a binding counts as fired at once; a state that does not loop is asked for
// again, with the binding's parameters, and one that loops is left to play on.
TEST_F(AnimatorBindingTest, ABindingFiredWhileItsStatePlaysAsksAgainOnlyForAStateThatDoesNotLoop) {
  StepFrames(2);
  animator->SetTrigger("attack");  // something else plays the attack
  StepFrames(2);
  ASSERT_TRUE(animator->CurrentState().Is("Attack"));
  Ptr<Ability> attack = fight->AbilityList()[0];
  // The state is already playing, so there is nothing to wait for and the answer is Success at
  // once. The parameters are set all the same, since Attack does not loop: speed goes from 0 to 3.
  EXPECT_EQ(attack->Fire(orvanta::Time::NowMillisecond()), Ability::Status::Success);
  EXPECT_EQ(animator->GetInt("speed"), 3);
  EXPECT_TRUE(animator->GetBool("angry"));
  attack->Cancel();
  StepSeconds(0.5);

  // This binding names Idle, the looping state, in which an animator of this controller rests. Its
  // speed of 5 serves as a mark: it would appear on the animator if the state were asked for.
  content.Write("still.abilities", R"({"animatorController": "slime", "abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10]},
    {"$type": "Fight.Effect.FightEffectAnimatorBinding", "id": 10, "animatorAsset": "slime", "stateName": "Idle",
     "parameters": [{"name": "speed", "value": "5"}]}]})");
  const Ptr<SceneObject> idler = SceneObject::Create("idler");
  const Ptr<Animator> body = idler->AddComponent<Animator>();
  body->SetController(Assets::Require<AnimatorController>("slime"));
  const Ref<Fight> other = Make<Fight>();
  other->Initialize(idler, Assets::Require<asset::AbilitiesAsset>("still"), nullptr);
  Settle();
  StepFrames(2);
  ASSERT_TRUE(body->CurrentState().Is("Idle"));
  // Success comes at once here too, but speed stays 0, because the looping state is left alone and
  // no parameter is applied.
  EXPECT_EQ(other->AbilityList()[0]->Fire(orvanta::Time::NowMillisecond()), Ability::Status::Success);
  EXPECT_EQ(body->GetInt("speed"), 0) << "the looping state is not asked for";
  // The fight is disposed before the object it works on is destroyed, an order every second fight
  // in these tests keeps.
  other->Dispose();
  DestroyNow(idler);
}

// With no parameters to set the binding only waits: it counts as fired once something else plays its state.
TEST_F(AnimatorBindingTest, ABindingWithoutParametersFiresWhenItsStateIsPlayedByOthers) {
  content.Write("bare.abilities", R"({"animatorController": "slime", "abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10]},
    {"$type": "Fight.Effect.FightEffectAnimatorBinding", "id": 10, "animatorAsset": "slime", "stateName": "Attack"}]})");
  const Ptr<SceneObject> idler = SceneObject::Create("idler");
  const Ptr<Animator> body = idler->AddComponent<Animator>();
  body->SetController(Assets::Require<AnimatorController>("slime"));
  const Ref<Fight> other = Make<Fight>();
  other->Initialize(idler, Assets::Require<asset::AbilitiesAsset>("bare"), nullptr);
  Settle();
  Ptr<Ability> ability = other->AbilityList()[0];
  int fires = 0;
  ability->FireEvent.Add([&](Ptr<Ability>) { ++fires; });
  StepFrames(2);
  // The fire is accepted although nothing has been set that could move the animator, so the
  // ability waits for as long as Idle lasts.
  EXPECT_EQ(ability->Fire(orvanta::Time::NowMillisecond()), Ability::Status::Waiting);
  StepFrames(3);
  EXPECT_EQ(fires, 0) << "nothing plays the attack yet";
  // The test plays the part of the other side that starts the attack. The waiting binding sees its
  // state reached, and only then does the ability report its one fire.
  body->SetTrigger("attack");
  StepFrames(2);
  ASSERT_TRUE(body->CurrentState().Is("Attack"));
  EXPECT_EQ(fires, 1);
  other->Dispose();
  DestroyNow(idler);
}

// Two animators of one controller: the binding drives one, and another leaving the state does not end it.
TEST_F(AnimatorBindingTest, ABindingHearsOnlyItsOwnAnimatorLeaveItsState) {
  const Ptr<Animator> twin = SceneObject::Create("twin", slime)->AddComponent<Animator>();
  twin->SetController(Assets::Require<AnimatorController>("slime"));
  // The fight is started again because the twin was added after the fixture's fight had bound its
  // animators; now both candidates are there when the binding looks for one.
  fight->Dispose();
  fight->Initialize(slime, Assets::Require<asset::AbilitiesAsset>("slime"), nullptr);
  Settle();
  Ptr<Ability> attack = fight->AbilityList()[0];
  const auto binding = Cast<FightEffectAnimatorBindingBase>(attack->Effects()[0]);
  ASSERT_TRUE(binding->Animator());
  // Which of the two the binding picks is not assumed. It is asked, and the other animator takes
  // the part of the stranger.
  const Ptr<Animator> driven = binding->Animator(), others = Same(driven, twin) ? animator : twin;
  StepFrames(2);
  others->SetTrigger("attack");
  // The two attacks overlap by design. The stranger's begins at 0 s and ends at about 0.3 s; the
  // ability is fired at 0.15 s, so its own ends at about 0.45 s.
  StepSeconds(0.15);
  ASSERT_TRUE(others->CurrentState().Is("Attack"));
  attack->Fire(orvanta::Time::NowMillisecond());
  // At about 0.35 s the stranger has left Attack while the driven animator is still in it, so a
  // binding that listened to both would have ended by now.
  StepSeconds(0.2);
  ASSERT_FALSE(others->CurrentState().Is("Attack"));
  ASSERT_TRUE(driven->CurrentState().Is("Attack"));
  EXPECT_TRUE(binding->FireState());
  EXPECT_TRUE(attack->FireState());
  // This brings the time to about 0.65 s, past the end of the driven animator's own attack.
  StepSeconds(0.3);
  EXPECT_FALSE(attack->FireState()) << "its own animator's leaving ends it";
}

TEST_F(AnimatorBindingTest, TriggersLeftUnusedAreResetOnceTheStateIsReached) {
  Ptr<Ability> attack = fight->AbilityList()[3];
  StepFrames(2);
  // Sets attack and combo together. Idle takes the transition listed first, to Attack, which uses
  // up one trigger and leaves combo set.
  EXPECT_EQ(attack->Fire(orvanta::Time::NowMillisecond()), Ability::Status::Waiting);
  StepFrames(2);
  ASSERT_TRUE(animator->CurrentState().Is("Attack"));
  // Had combo stayed set, Idle would have passed it on to Combo at about 0.3 s, and 0.2 s later
  // the animator would still be on its way through Combo and Finish.
  StepSeconds(0.5);
  EXPECT_TRUE(animator->CurrentState().Is("Idle")) << "the combo's trigger went with the attack";
  EXPECT_FALSE(attack->FireState()) << "and the roar, which the controller lacks, was passed over";
}

// Tells apart the binding's own firing and that of its ability: the first ends with the state, the
// second lasts because of the forever effect, and a state reached again in that time is a new
// fire.
TEST_F(AnimatorBindingTest, AStateReachedAgainWhileItsAbilityFiresCountsAsFiredWithoutSettingItAgain) {
  Ptr<Ability> attack = fight->AbilityList()[4];
  Ptr<FightEffect> binding = attack->Effects()[0];
  int fires = 0;
  binding->FireEvent.Add([&](Ptr<FightEffect>) { ++fires; });
  StepFrames(2);
  attack->Fire(orvanta::Time::NowMillisecond());
  // Attack is over after 0.3 s, which ends the binding but not the ability.
  StepSeconds(0.5);
  ASSERT_TRUE(animator->CurrentState().Is("Idle"));
  ASSERT_TRUE(attack->FireState() && !binding->FireState()) << "a forever effect keeps the ability firing";
  animator->SetTrigger("attack");  // something else plays the state again
  StepFrames(2);
  EXPECT_TRUE(animator->CurrentState().Is("Attack"));
  EXPECT_TRUE(binding->FireState());
  // One fire came from the ability's own fire, the second from the state being reached again while
  // the ability was still going.
  EXPECT_EQ(fires, 2);
  // The second attack also runs out. If the binding had set its trigger again when it counted the
  // second fire, the animator would have gone from Idle back into Attack.
  StepSeconds(0.5);
  EXPECT_TRUE(animator->CurrentState().Is("Idle")) << "and it is not asked for a third time";
  EXPECT_FALSE(binding->FireState());
  attack->Cancel();

  StepFrames(2);
  // The ability had to be cancelled first, since the forever effect would have kept it firing. A
  // new fire sets the trigger once more.
  attack->Fire(orvanta::Time::NowMillisecond());
  StepFrames(2);
  EXPECT_TRUE(animator->CurrentState().Is("Attack")) << "the next fire of its own asks for the state again";
  attack->Cancel();
}

TEST_F(AnimatorBindingTest, ABindingThatInterruptsItselfMayFireAgainWhileItsStateDoesNotLoop) {
  StepFrames(2);
  // Two conditions must hold for a second fire while the state plays: the binding is allowed to
  // interrupt itself, and the state does not loop. The first and last rows each lack one of them.
  const std::tuple<size_t, const char*, bool> cases[] = {
      {0, "Attack", false},  // it does not interrupt itself
      {5, "Attack", true},
      {6, "Idle", false},  // it does, but its state loops
  };
  for (const auto& [index, state, again] : cases) {
    Ptr<Ability> ability = fight->AbilityList()[index];
    Ptr<FightEffect> binding = ability->Effects()[0];
    ability->Fire(orvanta::Time::NowMillisecond());
    StepFrames(2);
    ASSERT_TRUE(animator->CurrentState().Is(state)) << index;
    ASSERT_TRUE(binding->FireState()) << index;
    EXPECT_EQ(binding->CanFire(), again) << index;
    // The refusal is tried only where it is expected; in the middle case a fire would be accepted
    // and set the trigger once more.
    if (!again)
      EXPECT_FALSE(binding->Fire(orvanta::Time::NowMillisecond())) << index << ": nor does it fire when asked";
    ability->Cancel();
    // Enough for a 0.3 s Attack to run out, so that the next case starts from Idle.
    StepSeconds(0.5);
  }
}

TEST_F(AnimatorBindingTest, ABindingOfAnotherAnimatorFiresOnlyWithinItsAbilitysFire) {
  StepFrames(2);
  // Fetched by id, so the test does not depend on the order in which the ability lists its
  // effects.
  Ptr<FightEffect> glow = Cast<FightEffect>(fight->AbilityList()[2]->GetChild(30));
  ASSERT_TRUE(glow && !glow->IsMainEffect());
  // The effect is fired directly, without its ability. Since the ability is not firing, the
  // binding refuses and nothing starts to wait.
  EXPECT_FALSE(glow->Fire(orvanta::Time::NowMillisecond()));
  EXPECT_FALSE(glow->FireState());
}

TEST_F(AnimatorBindingTest, AFireClearsTheTriggersThatOthersLeftSet) {
  StepFrames(2);
  // No frame is stepped between this and the fire, so combo is still pending and the animator is
  // still in Idle when the attack asks for its state.
  animator->SetTrigger("combo");  // left by something else, and not among the attack's parameters
  Ptr<Ability> attack = fight->AbilityList()[0];
  attack->Fire(orvanta::Time::NowMillisecond());
  StepFrames(2);
  ASSERT_TRUE(animator->CurrentState().Is("Attack"));
  // Without the clearing, combo would have survived the attack and been used on the return to Idle
  // at about 0.3 s.
  StepSeconds(0.5);
  EXPECT_TRUE(animator->CurrentState().Is("Idle")) << "the combo's trigger went as the attack began";
}

TEST_F(AnimatorBindingTest, AnAbilityFiredBeforeItsControllerIsLoadedPlaysOnceItIs) {
  // The fixture's fight is already settled, so it is disposed and started again to get back to the
  // moment when the controller is not yet there.
  fight->Dispose();
  std::optional<Ability::Status> status;
  // The abilities are initialised here and their controller is still loading.
  fight->Initialize(slime, Assets::Require<asset::AbilitiesAsset>("slime"), nullptr,
                    [&] { status = fight->AbilityList()[0]->Fire(orvanta::Time::NowMillisecond()); });
  // The callback fires the ability and stores the answer, so stepping ends as soon as that has
  // happened and not when everything has loaded.
  StepUntil([&] { return status.has_value(); });
  EXPECT_EQ(status, Ability::Status::Waiting);
  // The controller lands in these frames, and the waiting binding then asks for its state without
  // a second fire.
  StepFrames(3);
  EXPECT_TRUE(animator->CurrentState().Is("Attack"));
  EXPECT_TRUE(fight->AbilityList()[0]->FireState());
}

TEST_F(AnimatorBindingTest, ABindingToALayerItsAnimatorLacksRefusesToFire) {
  Ptr<Ability> ability = fight->AbilityList()[4];
  auto binding = Cast<FightEffectAnimatorBindingBase>(ability->Effects()[0]);
  StepFrames(2);
  // Layers are counted from 0, so 0 is the one valid value here. It is changed after loading,
  // because the ability set itself names no such layer.
  binding->layer = 1;  // the controller has the one layer
  // The ability with the forever effect is used so that it is firing when the binding is asked.
  // The refusal below can then come only from the layer, not from an idle ability.
  ability->Fire(orvanta::Time::NowMillisecond());
  ASSERT_TRUE(ability->FireState()) << "its other effect lasts for ever";
  EXPECT_FALSE(binding->Fire(orvanta::Time::NowMillisecond()));
  EXPECT_FALSE(binding->FireState());
  ability->Cancel();
}

TEST_F(AnimatorBindingTest, AFightWithoutAnObjectBindsNoAnimatorAndItsAttacksWaitForOne) {
  fight->Dispose();
  fight->Initialize(nullptr, Assets::Require<asset::AbilitiesAsset>("slime"), nullptr);
  Settle();
  Ptr<Ability> attack = fight->AbilityList()[0];
  // With no object there is no animator to find, yet the fire is accepted and waits. This differs
  // from a fight that has an object but no animator of the binding's controller, where the binding
  // does not fire at all.
  EXPECT_EQ(attack->Fire(orvanta::Time::NowMillisecond()), Ability::Status::Waiting);
  // A binding's fire state is already true while it waits, before any state has been reached.
  EXPECT_TRUE(attack->Effects()[0]->FireState());
  attack->Cancel();
}

TEST_F(AnimatorBindingTest, SeveralStatesPlayOnceAndEndWhenTheLastIsLeft) {
  Ptr<Ability> combo = fight->AbilityList()[1];
  int fires = 0, overs = 0;
  combo->Effects()[0]->FireEvent.Add([&](Ptr<FightEffect>) { ++fires; });
  combo->OverEvent.Add([&](Ptr<Ability>) { ++overs; });
  StepFrames(2);

  // One trigger starts the whole chain: Combo for 0.2 s, Finish for 0.2 s, then Idle. The binding
  // sets nothing more between the two states.
  EXPECT_EQ(combo->Fire(orvanta::Time::NowMillisecond()), Ability::Status::Waiting);
  StepFrames(2);
  EXPECT_TRUE(animator->CurrentState().Is("Combo"));
  // At about 0.25 s the animator is 0.05 s into Finish; the next 0.25 s goes past the end of the
  // chain at 0.4 s.
  StepSeconds(0.25);
  EXPECT_TRUE(animator->CurrentState().Is("Finish"));
  EXPECT_TRUE(combo->FireState()) << "moving from one bound state to the next does not end it";
  StepSeconds(0.25);
  EXPECT_TRUE(animator->CurrentState().Is("Idle"));
  EXPECT_FALSE(combo->FireState());
  // Back in Idle its trigger is not set again, so the combo is not played a second time.
  StepSeconds(0.5);
  EXPECT_TRUE(animator->CurrentState().Is("Idle"));
  // Entering the second bound state is no new fire, and leaving the first is no end, so each event
  // is counted once for the chain.
  EXPECT_EQ(fires, 1);
  EXPECT_EQ(overs, 1);
}

// Leaving one of several bound states looks again at the end of the frame; a fight let go of before then is left be.
TEST_F(AnimatorBindingTest, AFightLetGoOfInTheFrameItsBindingLeftAStateIsNotTouchedAfterwards) {
  Ptr<Ability> combo = fight->AbilityList()[1];
  StepFrames(2);
  combo->Fire(orvanta::Time::NowMillisecond());
  StepFrames(2);
  ASSERT_TRUE(animator->CurrentState().Is("Combo"));
  const Weak<FightEffect> binding(combo->Effects()[0]);
  // The exit is reported by hand while the animator is still in Combo. This puts the look at the
  // frame's end in the queue with no frame stepped, so the fight can be let go of before it runs.
  Cast<FightEffectAnimatorBindingBase>(binding.Lock())->OnStateExit(*animator, animator->CurrentState(), 0);
  fight->Dispose();
  // Drops the fixture's own reference, the last one to the fight, so the ability pointer taken
  // above must not be used from here on.
  fight = nullptr;
  ASSERT_FALSE(binding) << "nothing else holds the binding";
  StepFrames(2);  // the look at the frame's end finds no binding
}

// A state of its name left on another layer is not the binding's state.
TEST_F(AnimatorBindingTest, ABindingHearsOnlyItsOwnLayerLeaveItsState) {
  Ptr<Ability> attack = fight->AbilityList()[0];
  const auto binding = Cast<FightEffectAnimatorBindingBase>(attack->Effects()[0]);
  StepFrames(2);
  attack->Fire(orvanta::Time::NowMillisecond());
  StepFrames(2);
  ASSERT_TRUE(animator->CurrentState().Is("Attack"));
  // Both calls pass the same animator and the same state and differ only in the layer, so the
  // layer alone decides that the first is ignored and the second ends the binding.
  binding->OnStateExit(*animator, animator->CurrentState(), 1);
  EXPECT_TRUE(binding->FireState());
  binding->OnStateExit(*animator, animator->CurrentState(), 0);
  EXPECT_FALSE(binding->FireState());
}

// A disposed binding is as a new one: placed in another ability that fires, it waits for its controller to load.
TEST_F(AnimatorBindingTest, ADisposedBindingFiresAsOneWhoseControllerHasYetToLoad) {
  StepFrames(2);
  // An owning reference, since the binding has to outlive its disposal and be handed to another
  // ability.
  const Ref<FightEffect> combo = fight->AbilityList()[1]->Effects()[0];
  combo->DoDispose();
  // A binding of this kind fires only within its ability's fire, so it is given to an ability that
  // its forever effect keeps going.
  Ptr<Ability> lasting = fight->AbilityList()[4];
  lasting->Fire(orvanta::Time::NowMillisecond());
  ASSERT_TRUE(lasting->FireState()) << "its other effect lasts for ever";
  lasting->AddChild(combo);
  // Its controller was loaded before, but disposal has undone that: the fire is accepted and
  // waits, although the animator does not go into either of its states.
  EXPECT_TRUE(combo->Fire(orvanta::Time::NowMillisecond()));
  EXPECT_TRUE(combo->FireState());
  lasting->Cancel();
}

// Bound to the finish of the combo, the binding passes through another state on the way. It waits on through it
// while it may still fire, and gives up there once it may not.
TEST_F(AnimatorBindingTest, ABindingWaitingForItsStateGivesUpInAnotherOnceItMayNoLongerFire) {
  // Finish can be reached only through Combo, so the trigger first takes the animator into a state
  // the binding does not name.
  content.Write("finish.abilities", R"({"animatorController": "slime", "abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10]},
    {"$type": "Fight.Effect.FightEffectAnimatorBinding", "id": 10, "animatorAsset": "slime", "stateName": "Finish",
     "parameters": [{"name": "combo", "value": ""}]}]})");
  for (const bool mayFire : {true, false}) {
    SCOPED_TRACE(mayFire);
    const Ptr<SceneObject> boxer = SceneObject::Create("boxer");
    const Ptr<Animator> body = boxer->AddComponent<Animator>();
    body->SetController(Assets::Require<AnimatorController>("slime"));
    const Ref<Fight> other = Make<Fight>();
    other->Initialize(boxer, Assets::Require<asset::AbilitiesAsset>("finish"), nullptr);
    Settle();
    Ptr<Ability> finish = other->AbilityList()[0];
    Ptr<FightEffect> binding = finish->Effects()[0];
    StepFrames(2);
    ASSERT_EQ(finish->Fire(orvanta::Time::NowMillisecond()), Ability::Status::Waiting);
    bool open = mayFire;
    // The limit is added after the fire, which must itself succeed. It is asked again when the
    // animator is in Combo, and its answer there decides whether the binding waits on or ends.
    binding->AddExternalLimit(this, [&](Ptr<FightEffect>) { return open; });
    StepFrames(2);
    ASSERT_TRUE(body->CurrentState().Is("Combo"));
    // True means it is still waiting for Finish, which has not been reached in either round.
    EXPECT_EQ(binding->FireState(), mayFire);
    EXPECT_EQ(finish->FireState(), mayFire) << "nothing else keeps the ability going";
    other->Dispose();
    DestroyNow(boxer);
  }
}

TEST_F(AnimatorBindingTest, ABindingWhoseControllerNoAnimatorOfTheFightUsesDrivesNone) {
  // The binding asks for the shadow controller, while the one animator of this fight runs on the
  // slime controller, so no animator matches.
  content.Write("lone.abilities", R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10]},
    {"$type": "Fight.Effect.FightEffectAnimatorBinding", "id": 10, "animatorAsset": "shadow", "stateName": "Glow"}]})");
  const Ptr<SceneObject> lone = SceneObject::Create("lone");
  lone->AddComponent<Animator>()->SetController(Assets::Require<AnimatorController>("slime"));
  const Ref<Fight> other = Make<Fight>();
  other->Initialize(lone, Assets::Require<asset::AbilitiesAsset>("lone"), nullptr);
  Settle();
  const auto binding = Cast<FightEffectAnimatorBindingBase>(other->AbilityList()[0]->Effects()[0]);
  EXPECT_FALSE(binding->Animator());
  other->AbilityList()[0]->Fire(orvanta::Time::NowMillisecond());
  // Unlike a fight with no object at all, this one has been searched, and the binding does not
  // stay waiting for an animator.
  EXPECT_FALSE(binding->FireState());
  EXPECT_FALSE(other->AbilityList()[0]->WaitingState()) << "there is nothing to wait for";
  other->Dispose();
  DestroyNow(lone);
}

TEST_F(AnimatorBindingTest, AnotherAnimatorStaysShownAfterABindingThatDoesNotHideIt) {
  // The binding leaves out hideOnOver, which is all that sets it apart from the glow of the
  // fixture's third ability.
  content.Write("calm.abilities", R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10]},
    {"$type": "Fight.Effect.FightEffectAnimatorBinding", "id": 10, "animatorAsset": "shadow", "stateName": "Glow",
     "parameters": [{"name": "glow", "value": ""}]}]})");
  const Ptr<SceneObject> calm = SceneObject::Create("calm");
  calm->AddComponent<Animator>()->SetController(Assets::Require<AnimatorController>("slime"));
  const Ptr<Animator> glow = SceneObject::Create("glow", calm)->AddComponent<Animator>();
  glow->SetController(Assets::Require<AnimatorController>("shadow"));
  const Ref<Fight> other = Make<Fight>();
  other->Initialize(calm, Assets::Require<asset::AbilitiesAsset>("calm"), nullptr);
  Settle();
  Ptr<Ability> ability = other->AbilityList()[0];
  StepFrames(2);
  ability->Fire(orvanta::Time::NowMillisecond());
  StepFrames(3);
  EXPECT_TRUE(glow->Owner()->ActiveSelf());
  // Glow lasts 0.2 s, so the binding and its ability are over by now, and any hiding would already
  // have happened.
  StepSeconds(0.4);
  EXPECT_FALSE(ability->FireState());
  EXPECT_TRUE(glow->Owner()->ActiveSelf()) << "its binding does not hide it";
  other->Dispose();
  DestroyNow(calm);
}

TEST_F(AnimatorBindingTest, AnotherAnimatorIsShownForItsStateAndHiddenAfterwards) {
  // With an attack of the main animator, which the glow of the other does not outlast.
  Ptr<Ability> glow = fight->AbilityList()[2];
  // Counts the ability's fires, not the bindings': it has two bindings on two animators, and both
  // reach their states, yet it fires once.
  int fires = 0;
  glow->FireEvent.Add([&](Ptr<Ability>) { ++fires; });
  StepFrames(2);
  EXPECT_FALSE(shadow->Owner()->ActiveSelf()) << "hidden until an effect needs it";

  EXPECT_EQ(glow->Fire(orvanta::Time::NowMillisecond()), Ability::Status::Waiting);
  StepFrames(3);
  EXPECT_EQ(fires, 1) << "the first of its bindings to reach its state is enough";
  EXPECT_TRUE(shadow->Owner()->ActiveSelf());
  EXPECT_TRUE(shadow->CurrentState().Is("Glow"));
  // Past the end of both the 0.2 s Glow and the 0.3 s Attack, so the ability has nothing left that
  // keeps it going.
  StepSeconds(0.4);
  EXPECT_FALSE(glow->FireState());
  EXPECT_FALSE(shadow->Owner()->ActiveSelf()) << "its last user has ended";
}

TEST_F(AnimatorBindingTest, ABindingDisposedWhileItShowsAnotherAnimatorNoLongerKeepsItShown) {
  // Both abilities hold the same pair, a glow that hides the other animator and an attack on the
  // main one. The second can thus show whether a user from the first was left in the count.
  content.Write("twin.abilities", R"({"animatorController": "slime", "abilityIds": [1, 2], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10, 11]},
    {"$type": "Fight.Effect.FightEffectAnimatorBinding", "id": 10, "animatorAsset": "shadow", "stateName": "Glow",
     "hideOnOver": true, "parameters": [{"name": "glow", "value": ""}]},
    {"$type": "Fight.Effect.FightEffectAnimatorBinding", "id": 11, "animatorAsset": "slime", "stateName": "Attack",
     "parameters": [{"name": "attack", "value": ""}]},
    {"$type": "Fight.Container.Ability", "id": 2, "children": [20, 21]},
    {"$type": "Fight.Effect.FightEffectAnimatorBinding", "id": 20, "animatorAsset": "shadow", "stateName": "Glow",
     "hideOnOver": true, "parameters": [{"name": "glow", "value": ""}]},
    {"$type": "Fight.Effect.FightEffectAnimatorBinding", "id": 21, "animatorAsset": "slime", "stateName": "Attack",
     "parameters": [{"name": "attack", "value": ""}]}]})");
  const Ptr<SceneObject> twin = SceneObject::Create("twin");
  twin->AddComponent<Animator>()->SetController(Assets::Require<AnimatorController>("slime"));
  const Ptr<Animator> glow = SceneObject::Create("glow", twin)->AddComponent<Animator>();
  glow->SetController(Assets::Require<AnimatorController>("shadow"));
  const Ref<Fight> other = Make<Fight>();
  other->Initialize(twin, Assets::Require<asset::AbilitiesAsset>("twin"), nullptr);
  Settle();
  Ptr<Ability> first = other->AbilityList()[0], second = other->AbilityList()[1];
  StepFrames(2);
  first->Fire(orvanta::Time::NowMillisecond());
  StepFrames(3);
  ASSERT_TRUE(glow->Owner()->ActiveSelf());
  for (const Ref<FightEffect>& effect : first->Effects()) {
    // The glow binding is found by the animator it drives, as the order of the effects is not
    // relied on. Disposing it here skips its normal end, the usual point at which it would stop
    // using the animator.
    if (Same(Cast<FightEffectAnimatorBindingBase>(effect)->Animator(), glow)) effect->DoDispose();  // while it shows
  }
  // Lets the first ability's attack run out, so that its states do not mix with those of the
  // second.
  StepSeconds(0.4);
  EXPECT_EQ(second->Fire(orvanta::Time::NowMillisecond()), Ability::Status::Waiting);
  StepFrames(3);
  EXPECT_TRUE(glow->Owner()->ActiveSelf());
  StepSeconds(0.4);
  EXPECT_FALSE(second->FireState());
  // If the disposed binding were still counted, the second ability's glow would not be the last
  // user, and the animator would stay shown.
  EXPECT_FALSE(glow->Owner()->ActiveSelf()) << "the disposed binding is no user of it";
  other->Dispose();
  DestroyNow(twin);
}

/// A fight of its own whose first ability has two users of another animator, the first of which hides it when it
/// leaves, and whose second has one user that does not.
struct PairOfUsers {
  // The objects and the fight already exist when this body runs, as they are made by the members'
  // own initialisers. Initialising only starts the loads, so the abilities are not there until
  // FireShared has settled them.
  explicit PairOfUsers(TempContent& content) {
    content.Write("pair.abilities", R"({"animatorController": "slime", "abilityIds": [1, 2], "nodes": [
      {"$type": "Fight.Container.Ability", "id": 1, "children": [10, 11, 12]},
      {"$type": "Fight.Effect.FightEffectAnimatorBinding", "id": 10, "animatorAsset": "shadow", "stateName": "Glow",
       "hideOnOver": true, "parameters": [{"name": "glow", "value": ""}]},
      {"$type": "Fight.Effect.FightEffectAnimatorBinding", "id": 11, "animatorAsset": "shadow", "stateName": "Glow",
       "parameters": [{"name": "glow", "value": ""}]},
      {"$type": "Fight.Effect.FightEffectAnimatorBinding", "id": 12, "animatorAsset": "slime", "stateName": "Attack",
       "parameters": [{"name": "attack", "value": ""}]},
      {"$type": "Fight.Container.Ability", "id": 2, "children": [20]},
      {"$type": "Fight.Effect.FightEffectAnimatorBinding", "id": 20, "animatorAsset": "shadow", "stateName": "Glow",
       "parameters": [{"name": "glow", "value": ""}]}]})");
    pair->AddComponent<Animator>()->SetController(Assets::Require<AnimatorController>("slime"));
    glow->SetController(Assets::Require<AnimatorController>("shadow"));
    fight->Initialize(pair, Assets::Require<asset::AbilitiesAsset>("pair"), nullptr);
  }
  // Takes down the fight before the object with its two animators, so that a test need not do so
  // itself, even when an assertion ends it early.
  ~PairOfUsers() {
    fight->Dispose();
    DestroyNow(pair);
  }
  /// Fires the first ability once all has loaded, and steps the frames in which its users come to show the other
  /// animator.
  void FireShared(orvanta::RuntimeTest& test) const {
    // Settle is called on the running test, which is why it is passed in.
    test.Settle();
    StepFrames(2);
    Shared()->Fire(orvanta::Time::NowMillisecond());
    StepFrames(3);
  }
  /// The first ability's users of the other animator: the one that hides it first.
  std::vector<Ref<FightEffect>> GlowUsers() const {
    std::vector<Ref<FightEffect>> users;
    for (const Ref<FightEffect>& effect : Shared()->Effects())
      if (Same(Cast<FightEffectAnimatorBindingBase>(effect)->Animator(), glow)) users.push_back(effect);
    // Sorting by the flag with greater puts true before false: of the bindings 10 and 11, the one
    // with hideOnOver comes out at index 0 and the one without at index 1. Binding 12 drives the
    // main animator and has been left out above.
    std::ranges::sort(users, std::greater{},
                      [](const auto& user) { return Cast<FightEffectAnimatorBindingBase>(user)->HideOnOver(); });
    return users;
  }
  Ptr<Ability> Shared() const { return fight->AbilityList()[0]; }
  Ptr<Ability> Keeping() const { return fight->AbilityList()[1]; }

  // Must stay above the next member, whose initialiser uses it as the parent.
  const Ptr<SceneObject> pair = SceneObject::Create("pair");
  const Ptr<Animator> glow = SceneObject::Create("glow", pair)->AddComponent<Animator>();
  const Ref<Fight> fight = Make<Fight>();
};

// A user of another animator that asked to hide it and left early has it hidden when the last user is done, and
// only then: a later user that does not hide it leaves it shown.
TEST_F(AnimatorBindingTest, AWishToHideAnotherAnimatorEndsWithItsLastUser) {
  PairOfUsers users(content);
  users.FireShared(*this);
  ASSERT_TRUE(users.glow->Owner()->ActiveSelf());
  // The one with hideOnOver goes first, by disposal. Its wish has to be kept for the user that
  // remains, which did not ask for hiding itself.
  users.GlowUsers()[0]->DoDispose();  // while the other still shows it
  StepFrames(2);
  EXPECT_TRUE(users.glow->Owner()->ActiveSelf()) << "its other user is not done";
  // The remaining glow ends after 0.2 s and the attack after 0.3 s, so the whole ability is over.
  StepSeconds(0.4);
  ASSERT_FALSE(users.Shared()->FireState());
  EXPECT_FALSE(users.glow->Owner()->ActiveSelf()) << "the one that left asked to hide it";

  // This user did not ask to hide anything. If the wish had outlived the users it belonged to, the
  // animator would be hidden again when this one ends.
  EXPECT_EQ(users.Keeping()->Fire(orvanta::Time::NowMillisecond()), Ability::Status::Waiting);
  StepFrames(3);
  EXPECT_TRUE(users.glow->Owner()->ActiveSelf());
  StepSeconds(0.4);
  EXPECT_FALSE(users.Keeping()->FireState());
  EXPECT_TRUE(users.glow->Owner()->ActiveSelf()) << "its only user keeps it shown";
}

// The same wish from a user that ends while another still shows it is carried out when that other one ends.
TEST_F(AnimatorBindingTest, AWishToHideAnotherAnimatorFromAUserThatEndsEarlyIsCarriedOutByTheLast) {
  PairOfUsers users(content);
  users.FireShared(*this);
  ASSERT_TRUE(users.glow->Owner()->ActiveSelf());
  const std::vector<Ref<FightEffect>> glowUsers = users.GlowUsers();
  // Ends the binding by hand instead of disposing it, with no frame stepped before the second one
  // ends, so the hiding is seen to happen in the call itself.
  ASSERT_TRUE(glowUsers[0]->Over());
  EXPECT_TRUE(users.glow->Owner()->ActiveSelf()) << "its other user is not done";
  ASSERT_TRUE(glowUsers[1]->Over());
  EXPECT_FALSE(users.glow->Owner()->ActiveSelf()) << "the one that ended first asked to hide it";
}

// The same wish is forgotten when every user leaves by being disposed, none by ending.
TEST_F(AnimatorBindingTest, AWishToHideAnotherAnimatorEndsWhenItsUsersAreAllDisposed) {
  PairOfUsers users(content);
  users.FireShared(*this);
  ASSERT_TRUE(users.glow->Owner()->ActiveSelf());
  // The list is built once, before the first disposal, so it does not matter to the loop what a
  // disposed binding answers about its animator.
  for (const Ref<FightEffect>& user : users.GlowUsers()) user->DoDispose();  // the one that hides it first
  StepSeconds(0.4);
  ASSERT_FALSE(users.Shared()->FireState());

  // The second ability is the probe. With no user having ended normally, nobody carried out the
  // wish, and only a later end can show whether it was dropped or left behind.
  EXPECT_EQ(users.Keeping()->Fire(orvanta::Time::NowMillisecond()), Ability::Status::Waiting);
  StepFrames(3);
  ASSERT_TRUE(users.glow->Owner()->ActiveSelf());
  StepSeconds(0.4);
  EXPECT_FALSE(users.Keeping()->FireState());
  EXPECT_TRUE(users.glow->Owner()->ActiveSelf()) << "a user that does not hide it leaves it shown";
}

}  // namespace
}  // namespace fight_scene::effect
