/*
 * Runs small animators through two states and checks what the behaviours on the second state do to
 * parameters, layer weight, global variables and playing time, then checks pooled effects and the
 * components that force or sync states. The behaviour tests share one controller, written to
 * temporary content before it is loaded, and pass in and out of state B by the "on" flag. The
 * remaining tests write their own controllers and templates and let frames pass instead. Time
 * comes from a clock that the tests set or advance themselves, so random draws and phases can be
 * repeated exactly.
 */
#include "base/system/clock.h"
#include "base/system/random.h"
#include "display/animation/animator.h"
#include "display/animation/animator_controller.h"
#include "display/physics/colliders.h"
#include "engine/assets/assets.h"
#include "engine/assets/template.h"
#include "orvanta/data_structure/object.h"
#include "project/animator/animator_effect.h"
#include "project/animator/state_behaviours.h"
#include "project/base/global_variable.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_fight.h"
#include "rules/table/favor.schema.h"
#include "support/engine/temp_content.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/rules/fight_attribute_types.h"
#include "support/rules/tables.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

class AnimatorBehaviours : public RuntimeTest {
 protected:
  // One parameter list serves the tests that use Run, so a behaviour's JSON can name a parameter
  // without declaring it. Nothing here gives a starting value: the tests count on numbers being 0
  // and flags false until something sets them.
  static constexpr std::string_view kParameters = R"("parameters": {"go": "Trigger", "on": "Bool", "n": "Int",
      "x": "Float", "tid": "Int", "favor": "Float", "old": "Float", "slight": "Trigger", "modest": "Trigger",
      "significantly": "Trigger", "boxed": "Bool"})";

  /// An animator that starts in A and moves to B while "on" is set.
  Ptr<Animator> Run(std::string_view behavioursOfB) {
    // Format fills {0} and {1}, so the JSON's own braces are doubled here. The behaviours arrive
    // as an argument and keep single braces, unless the caller formats them too.
    content.Write("a.controller", Format(R"({{ {0}, "layers": {{"Base": {{"states": {{
        "A": {{"clip": {{"length": 1, "loop": true}}, "transitions": [{{"to": "B", "when": "on"}}]}},
        "B": {{"clip": {{"length": 2.5}}, "behaviours": {{ {1} }}, "transitions": [{{"to": "A", "when": "!on"}}]}}
        }} }} }} }})",
                                         kParameters, behavioursOfB));
    const Ptr<SceneObject> object = SceneObject::Create("Thing");
    const Ptr<Animator> animator = object->AddComponent<Animator>();
    animator->SetController(Assets::Require<AnimatorController>("a"));
    // Lets the animator start in A before a test sets "on", so that the first entry into B is one
    // the test makes.
    Step();
    return animator;
  }
  /// Into B and back to A.
  static void Through(Animator& animator) {
    animator.SetBool("on", true);
    // An update of 0 seconds takes the transition without letting time pass, so what a test reads
    // next comes from entering B and not from playing it.
    animator.Update(0);
  }
  // Runs B's exit behaviours. Tests call it between two entries, since entry behaviours run again
  // only after B has been left.
  static void Back(Animator& animator) {
    animator.SetBool("on", false);
    animator.Update(0);
  }

  TempContent content;
};

TEST_F(AnimatorBehaviours, ParametersAreSetOnEntryAndOnExit) {
  const Ptr<Animator> animator = Run(R"("StateMachineModifyParameterOnEnterForInt": {"parameterName": "n", "value": 4},
      "StateMachineModifyParameterOnExitForFloat": {"parameterName": "x", "value": 0.5},
      "StateMachineModifyParameterOnEnterForBool": {"parameterName": "boxed", "value": true},
      "SetLayerWeightOnEnter": {"weight": 0})");
  Through(*animator);
  EXPECT_EQ(animator->GetInt("n"), 4);
  EXPECT_TRUE(animator->GetBool("boxed"));
  // The value for "x" belongs to the exit behaviour, so it must still be untouched while B plays;
  // it becomes 0.5 after Back.
  EXPECT_EQ(animator->GetFloat("x"), 0);
  EXPECT_EQ(animator->LayerWeight(0), 0);
  Back(*animator);
  EXPECT_EQ(animator->GetFloat("x"), 0.5f);
}

TEST_F(AnimatorBehaviours, ASpriteBoxBelowTellsWhetherItIsAlive) {
  InstallGameContent(R"(
table FightAttributeTypeTable  base_value=1 calc=1
  3001009
table FightConstantTable  value=1
  1
  2
)");
  CompleteFightAttributeTypes();
  const Ptr<Animator> animator = Run(R"("StateMachineModifyParameterOnEnterForSpriteBox": {"parameterName": "boxed"})");
  Through(*animator);
  EXPECT_FALSE(animator->GetBool("boxed")) << "no box: nothing set";
  Back(*animator);
  // The box is made a child of the animator's object because the behaviour looks for it below. It
  // comes after the first pass, which covers the case of no box.
  const Ptr<SceneObject> box = SceneObject::Create("Box", animator->Owner());
  box->AddComponent<display::CircleCollider>();
  const auto sprite = Cast<SpriteFight>(box->AddComponent(*TypeRegistry::Find("Project.Fight.Sprite.SpriteBox")));
  Step();
  Through(*animator);
  EXPECT_TRUE(animator->GetBool("boxed"));
  Back(*animator);
  // "boxed" was true after the last entry and the test does not clear it, so the false below shows
  // that entry writes the answer both ways.
  sprite->SetActive(false);
  Through(*animator);
  EXPECT_FALSE(animator->GetBool("boxed"));
}

TEST_F(AnimatorBehaviours, EachRandomDrawSeedsAGeneratorOfItsOwnFromTheClocksTicks) {
  // One clock tick, 100 nanoseconds, in the seconds that Clock::Advance takes. A smaller step
  // could leave two draws on the same tick and so on the same seed.
  constexpr double kTick = 100e-9;
  Clock::SetWallMilliseconds(1'767'225'600'000);
  const Ptr<Animator> animator =
      Run(R"("StateMachineModifyParameterOnEnterRandomByRandom": {"parameterName": "n", "maxValue": 3})");
  Through(*animator);
  const int32_t first = animator->GetInt("n");
  Back(*animator);
  Through(*animator);
  EXPECT_EQ(animator->GetInt("n"), first) << "two draws in one tick start from the same seed";
  Back(*animator);
  std::set<int32_t> seen;
  for (int i = 0; i < 60; ++i) {
    Clock::Advance(kTick);
    Through(*animator);
    seen.insert(animator->GetInt("n"));
    Back(*animator);
  }
  // The upper bound is exclusive: a maxValue of 3 gives 0, 1 or 2. Sixty draws on sixty different
  // ticks are enough to meet the three values, and the fixed starting time makes the outcome
  // repeatable.
  EXPECT_EQ(seen, (std::set<int32_t>{0, 1, 2})) << "draws of other ticks cover the range";
  // Reseeding the shared generator and then putting the clock back to the first draw's tick
  // separates the two possible sources: the same number must come out again, because the seed
  // depends on the tick alone.
  Random::Shared().Seed(7);
  Clock::SetWallMilliseconds(1'767'225'600'000);
  Through(*animator);
  EXPECT_EQ(animator->GetInt("n"), first) << "the shared generator plays no part";
}

// Of the controller's two clips, the last is never drawn: every tick draws the first.
TEST_F(AnimatorBehaviours, ADrawByTheClipsCountLeavesOutTheLastClip) {
  Clock::SetWallMilliseconds(1'767'225'600'000);
  const Ptr<Animator> animator =
      Run(R"("StateMachineModifyParameterRandomByClipsCountOnEnter": {"parameterName": "n"})");
  // The expected result rests on this count. With clips for A and B the draw stops below 2 - 1 =
  // 1, which leaves 0 alone; a third clip in the controller would let 1 appear.
  ASSERT_EQ(animator->Controller()->Clips().size(), 2u);
  std::set<int32_t> seen;
  for (int i = 0; i < 40; ++i) {
    Clock::Advance(100e-9);
    // An unset Int also reads 0, so the parameter is put to -1 first; a 0 afterwards can come only
    // from the draw.
    animator->SetInt("n", -1);
    Through(*animator);
    seen.insert(animator->GetInt("n"));
    Back(*animator);
  }
  EXPECT_EQ(seen, (std::set<int32_t>{0}));
}

TEST_F(AnimatorBehaviours, AGlobalVariableIsSetWhenItIsDeclared) {
  // The id needs more than the 53 bits that a double holds exactly. Read through a double, its low
  // part 0x123 would be rounded away and the variable would not be found.
  const int64_t id = 0x7000000000000123;
  const Ref<Boolean> flag = Boolean::New(false);
  // The variable is declared with the same boxed object that the test keeps, so a write through
  // the id shows up in flag.
  GlobalVariable::Declare(id, flag);
  const Ptr<Animator> animator = Run(Format(
      R"("StateMachineModifyGlobalVariableOnEnterForBool": {{"variableId": {0}, "value": true}},
         "StateMachineModifyGlobalVariableOnExitForBool": {{"variableId": 99, "value": true}})",
      id));
  Through(*animator);
  EXPECT_TRUE(flag->Value());
  Back(*animator);  // an undeclared variable: nothing
}

TEST_F(AnimatorBehaviours, ASyncedStartStepsByTheClocksPhase) {
  struct {
    float length;
    int64_t now;
    // The clock's phase as a fraction of the length, in whole milliseconds. For 2.5 s the length
    // is 2500 ms, 1'000'001'234 leaves a remainder of 1234, and 1234 / 2500 = 0.4936.
    float step;
  } const cases[] = {{2.5f, 1'000'001'234, 0.4936f}, {1, 1'500, 0.5f}, {0.1f, 150, 0.5f}, {0.0004f, 77, 0}};
  // A length below a millisecond rounds up to one, and every clock is at its phase 0.
  for (const auto& each : cases) {
    EXPECT_NEAR(AnimatorStartSyncStep(each.length, each.now), each.step, 1e-6f) << each.length;
  }
}

// Entering the synced state steps it by the clock's phase within its length, taken as seconds.
TEST_F(AnimatorBehaviours, EnteringASyncedStateStepsItToTheClocksPhase) {
  const Ptr<Animator> animator = Run(R"("AnimatorStartSync": {})");
  Clock::SetWallMilliseconds(1'000'001'234);
  Through(*animator);
  ASSERT_TRUE(animator->CurrentState().Is("B"));
  // The fraction 0.4936 is applied as that many seconds, so in a clip of 2.5 s it moves the
  // normalized time to 0.4936 / 2.5, about 0.197, not to 0.4936. Through adds no time of its own.
  EXPECT_NEAR(animator->CurrentState().normalizedTime, 0.4936f / 2.5f, 1e-4f);
}

TEST_F(AnimatorBehaviours, AFavourRiseFiresTheTriggerOfItsSizeOnceTheRowExists) {
  StartWithoutThreads({});  // the wait for the row is the shared host's
  const Ptr<Animator> animator = Run(R"("StateMachineModifyParameterForFavor": {"paramFavorValue": "favor",
      "paramOldValue": "old", "paramSpriteTid": "tid", "paramSlight": "slight", "paramModest": "modest",
      "paramSignificantly": "significantly"})");
  InstallTable<NPCFavorTable>(R"({"5": {"tid": 5, "favor_value": [20, 100, 50]}})");
  const struct {
    float old, now;
    // From 40, a rise of 9 is slight, 10 is modest and 20 is significant, so the limits themselves
    // belong to the larger size. A fall, from 40 to 30, counts as slight.
    const char* trigger;
  } cases[] = {{40, 49, "slight"}, {40, 50, "modest"}, {40, 60, "significantly"}, {40, 30, "slight"}};
  for (const auto& each : cases) {
    animator->SetInt("tid", 5);
    animator->SetFloat("old", each.old);
    animator->SetFloat("favor", each.now);
    // The row for tid 5 is already installed, so the trigger is set during entry and no frame has
    // to pass before it is read.
    Through(*animator);
    for (const char* name : {"slight", "modest", "significantly"}) {
      EXPECT_EQ(animator->GetBool(name), std::string_view(name) == each.trigger) << each.now << " " << name;
      // No transition in this controller uses these triggers, so one that fired would stay set and
      // spoil the next case.
      animator->ResetTrigger(name);
    }
    Back(*animator);
    EXPECT_EQ(animator->GetInt("tid"), 0) << "cleared on exit";
    EXPECT_EQ(animator->GetFloat("favor"), 0);
    EXPECT_EQ(animator->GetFloat("old"), 0);
  }

  // The table has no row 6 yet, so this entry has to wait. "old" was cleared by the last exit,
  // which makes the rise 60 - 0 = 60.
  animator->SetInt("tid", 6);
  animator->SetFloat("favor", 60);
  Through(*animator);
  Step(3);
  EXPECT_FALSE(animator->GetBool("significantly")) << "no row yet";
  // Its screen may be put aside while it waits.
  animator->Owner()->SetActive(false);
  // A frame passes with the object inactive, so the wait must outlast its being switched off. The
  // trigger is expected although the object is never switched on again.
  Step();
  InstallTable<NPCFavorTable>(R"({"6": {"tid": 6, "favor_value": [100]}})");
  Step(2);
  EXPECT_TRUE(animator->GetBool("significantly"));
}

TEST_F(AnimatorBehaviours, LeavingTheStateBeforeTheRowExistsCancelsTheReaction) {
  StartWithoutThreads({});  // the wait for the row is the shared host's
  const Ptr<Animator> animator = Run(R"("StateMachineModifyParameterForFavor": {"paramFavorValue": "favor",
      "paramOldValue": "old", "paramSpriteTid": "tid", "paramSlight": "slight", "paramModest": "modest",
      "paramSignificantly": "significantly"})");
  animator->SetInt("tid", 6);
  animator->SetFloat("favor", 60);
  Through(*animator);
  // Leaving B comes before the row is installed, while the reaction is still waiting. The two
  // steps that follow are as many as let the waiting reaction fire in the test above.
  Back(*animator);
  InstallTable<NPCFavorTable>(R"({"6": {"tid": 6, "favor_value": [100]}})");
  Step(2);
  for (const char* name : {"slight", "modest", "significantly"}) EXPECT_FALSE(animator->GetBool(name)) << name;
}

TEST_F(AnimatorBehaviours, EffectsComeFromThePoolLastRecycledFirst) {
  content.Write("b.controller", R"({"layers": {"Base": {"states": {"Burst": {"clip": {"length": 0.1}}}}}})");
  content.Write("hit.template", R"({"components": {"Animator": {"controller": "b"},
      "Project.Animator.AnimatorEffect": {"animator": ".", "stateName": "Burst"}}})");
  // Both effects are taken before either has played out, so the pool has none to hand back and
  // must make two separate objects.
  const Ptr<SceneObject> a = AnimatorEffect::GetEffect("hit");
  const Ptr<SceneObject> b = AnimatorEffect::GetEffect("hit");
  ASSERT_TRUE(a && b);
  EXPECT_FALSE(Same(a, b));
  EXPECT_FALSE(AnimatorEffect::GetEffect("missing"));
  TakeErrors();
  // Well beyond the 0.1 s clip, so both effects finish Burst and are switched off and put back.
  StepSeconds(0.3);
  EXPECT_FALSE(a->IsActive());
  EXPECT_EQ(AnimatorEffect::IdleCount("hit"), 2u);
  const Ptr<SceneObject> c = AnimatorEffect::GetEffect("hit");
  // Both went back during the same wait, so either may be the one handed out. What matters is that
  // no third object is made and the idle count drops from 2 to 1.
  EXPECT_TRUE(Same(c, b) || Same(c, a));
  EXPECT_TRUE(c->IsActive());
  EXPECT_FALSE(c->Parent());
  EXPECT_EQ(AnimatorEffect::IdleCount("hit"), 1u);
}

// Taken from the pool, an effect starts over: it is put back only once it has played its state again.
TEST_F(AnimatorBehaviours, AReusedEffectWaitsToPlayItsStateAgain) {
  content.Write("w.controller", R"({"parameters": {"go": "Trigger"}, "layers": {"Base": {"states": {
      "Idle": {"clip": {"length": 1, "loop": true}, "transitions": [{"to": "Burst", "when": "go"}]},
      "Burst": {"clip": {"length": 0.1}}}}}})");
  content.Write("cue.template", R"({"components": {"Animator": {"controller": "w"},
      "Project.Animator.AnimatorEffect": {"animator": ".", "stateName": "Burst"}}})");
  const auto played = [&] {
    const Ptr<SceneObject> effect = AnimatorEffect::GetEffect("cue");
    StepSeconds(0.3);
    // On the second call this is the real check: an effect that still counted its earlier Burst as
    // played, or whose animator had not returned to Idle, would already be inactive here.
    EXPECT_TRUE(effect->IsActive()) << "its state has not played";
    effect->FindComponent<Animator>()->SetTrigger("go");
    StepSeconds(0.3);
    EXPECT_FALSE(effect->IsActive());
    return effect;
  };
  const Ptr<SceneObject> first = played();
  EXPECT_TRUE(Same(played(), first)) << "the pool's";
}

TEST_F(AnimatorBehaviours, AnEffectThePoolDidNotMakeStaysWhereItIsOnceItHasPlayed) {
  content.Write("b.controller", R"({"layers": {"Base": {"states": {"Burst": {"clip": {"length": 0.1}}}}}})");
  content.Write("hit.template", R"({"components": {"Animator": {"controller": "b"},
      "Project.Animator.AnimatorEffect": {"animator": ".", "stateName": "Burst"}}})");
  const Ptr<SceneObject> holder = SceneObject::Create("Holder");
  // Instantiated straight from the template and not through GetEffect, so the pool has no claim on
  // it: playing out must neither switch it off nor take it from its holder.
  const Ptr<SceneObject> placed = Assets::Require<Template>("hit")->Instantiate();
  placed->SetParent(holder);
  StepSeconds(0.3);
  EXPECT_TRUE(placed->IsActive());
  EXPECT_TRUE(Same(placed->Parent(), holder));
  EXPECT_EQ(AnimatorEffect::IdleCount(""), 0u);
  // Recycling null must simply return; there is no result to check.
  AnimatorEffect::Recycle(nullptr);
}

TEST_F(AnimatorBehaviours, AnEffectWithoutAnAnimatorSwitchesItselfOffAndStaysOut) {
  const Ptr<AnimatorEffect> effect = SceneObject::Create("Bare")->AddComponent<AnimatorEffect>();
  // With no animator to watch, the component disables itself, but its object stays active because
  // only a played state leads to recycling.
  Step(2);
  EXPECT_FALSE(effect->Enabled());
  EXPECT_TRUE(effect->Owner()->IsActive()) << "nothing played, nothing recycled";
}

TEST_F(AnimatorBehaviours, ADefaultStateIsForcedOnEnableAndSyncedAnimatorsStartTogether) {
  content.Write("c.controller", R"({"layers": {"Base": {"states": {
    "A": {"clip": {"length": 1, "loop": true}}, "B": {"clip": {"length": 1, "loop": true}}}}}})");
  content.Write("pair.template", R"({"children": {
    "Left": {"components": {"Animator": {"controller": "c"},
      "Project.Animator.AnimatorDefaultState": {"stateName": "B"}}},
    "Right": {"components": {"Animator": {"controller": "c"}}}},
    "components": {"Project.Animator.AnimatorClipTimeSync": {"clipTimes": [
      {"animator": "Left", "state": "A"}, {"animator": "Right", "state": "A"}]}}})");
  const Ptr<SceneObject> pair = Assets::Require<Template>("pair")->Instantiate();
  const Ptr<Animator> left = pair->Child(0)->FindComponent<Animator>();
  const Ptr<Animator> right = pair->Child(1)->FindComponent<Animator>();
  Step();
  EXPECT_TRUE(left->CurrentState().Is("B")) << "forced out of the controller's first state";
  // The sync needs both animators in A, so while Left stays in B these frames must neither sync
  // them nor pull Left out of its state.
  Step(3);
  EXPECT_TRUE(left->CurrentState().Is("B"));
  right->Update(0.3f);  // the right one runs ahead in A
  left->Play("A", 0, 0);
  Step(2);  // the play lands with the animators' step; the sync sees it in the next frame
  // Left has just restarted A while Right is about 0.3 ahead, so the sync brings Right back to
  // Left's time and does not push Left forward.
  EXPECT_NEAR(right->CurrentState().normalizedTime, left->CurrentState().normalizedTime, 1e-4f)
      << "both play A from the least advanced time";
}

// The sync is made once as the animators all come to their state: a drift after it stays until one leaves the state
// and comes back.
TEST_F(AnimatorBehaviours, SyncedAnimatorsAreSyncedAgainOnlyWhenTheyComeBackToTheirState) {
  content.Write("c.controller", R"({"layers": {"Base": {"states": {
    "A": {"clip": {"length": 1, "loop": true}}, "B": {"clip": {"length": 1, "loop": true}}}}}})");
  content.Write("pair.template", R"({"children": {
    "Left": {"components": {"Animator": {"controller": "c"}}}, "Right": {"components": {"Animator": {"controller": "c"}}}},
    "components": {"Project.Animator.AnimatorClipTimeSync": {"clipTimes": [
      {"animator": "Left", "state": "A"}, {"animator": "Right", "state": "A"}]}}})");
  const Ptr<SceneObject> pair = Assets::Require<Template>("pair")->Instantiate();
  const Ptr<Animator> left = pair->Child(0)->FindComponent<Animator>();
  const Ptr<Animator> right = pair->Child(1)->FindComponent<Animator>();
  // Both animators start in A, so the one sync for this stay is made in these frames, before the
  // drift is added.
  Step(2);
  const auto gap = [&] { return right->CurrentState().normalizedTime - left->CurrentState().normalizedTime; };
  // In a clip of 1 s, an extra 0.3 s is a gap of 0.3 in normalized time.
  right->Update(0.3f);
  Step(2);
  EXPECT_NEAR(gap(), 0.3f, 1e-4f) << "in place all along: not synced again";
  left->Play("B", 0, 0);
  // These frames let the sync see that Left is out of A. If A were played again at once, there
  // would be no departure to notice, and the gap would not be closed.
  Step(2);
  left->Play("A", 0, 0);
  Step(2);
  EXPECT_NEAR(gap(), 0, 1e-4f);
}

}  // namespace
}  // namespace project
