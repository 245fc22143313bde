/*
 * Checks how an animator moves through the states of a controller, whom it tells on the way, and
 * how its clips drive fields and give them back. Run writes the controller from text and builds
 * the object that plays it; tests then advance it with Update for exact times or with StepFrames
 * for whole frames. Behaviours and the puppet report through Hear into one shared list, and a test
 * may react from inside such a report, which is how calls back into a running update are tried.
 * TakeHeard empties the list, so each check covers only what was reported since the last.
 */
#include "display/animation/animator.h"
#include "display/common.h"

#include "display/render/components/sprite_renderer.h"
#include "engine/scene/instantiate.h"
#include "support/base/clean_slate.h"
#include "support/engine/engine_test.h"
#include "support/engine/temp_content.h"

namespace display {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

std::vector<std::string> s_Heard;
// Runs in the middle of a notification, so whatever it calls on the animator re-enters an update
// that is still in progress.
std::function<void(Animator&, const std::string&)> s_React;
// Both are globals and would otherwise carry reports, or a reaction, over into the next test.
ON_EACH_TEST(AnimatorNotes) {
  s_Heard.clear();
  s_React = nullptr;
}

std::vector<std::string> TakeHeard() { return std::exchange(s_Heard, {}); }

void Hear(Animator& animator, const std::string& what) {
  // Noted before the reaction runs, so reports that the reaction causes come after the one that
  // triggered it.
  s_Heard.push_back(what);
  if (s_React) s_React(animator, what);
}

// Knows only the names A, B and C and gives "?" for the rest, so states whose reports are checked
// need one of these names.
std::string Letter(const AnimatorState& state) {
  for (const char* name : {"A", "B", "C"}) {
    if (state.Is(name)) return name;
  }
  return "?";
}

// Writes each notice as its tag and a sign: "a+A" for entering state A, "a-A" for leaving it, "a{"
// and "a}" for entering and leaving a machine. The spy of the layer itself often has no tag and
// gives plain "+A".
class Spy : public StateBehaviour {
  REFLECTED(Spy);

  std::string tag;

  void OnStateEnter(Animator& animator, const AnimatorState& state, int) override {
    Hear(animator, tag + "+" + Letter(state));
  }
  void OnStateExit(Animator& animator, const AnimatorState& state, int) override {
    Hear(animator, tag + "-" + Letter(state));
  }
  void OnMachineEnter(Animator& animator, int32_t) override { Hear(animator, tag + "{"); }
  void OnMachineExit(Animator& animator, int32_t) override { Hear(animator, tag + "}"); }
};
DESCRIBE(Spy, "Test").Field(FIELD(tag));

// A component with fields of several types for clips to drive, and a method for their events to
// call.
class Puppet : public Component {
  REFLECTED(Puppet);

 public:
  // The narrow type gives the tests a range to exceed, and the 7 is a value to recognise when a
  // clip hands the field back.
  int16_t count = 7;
  std::string word;
  // Of a type that clips can't drive; it serves the test of refused controllers.
  std::vector<int64_t> list;
  Ref<Sprite> picture;
  int changes = 0;

 private:
  // Called by name from clip events. It needs an animator on the same object, to which the report
  // is attributed.
  void Say(const std::string& text) { Hear(*FindComponent<Animator>(), text); }
  void OnFieldsChanged() override { ++changes; }
};
DESCRIBE(Puppet, "Test")
    .Field(FIELD(count))
    .Field(FIELD(word))
    .Field(FIELD(list))
    .Field(FIELD(picture))
    .Method(METHOD(Say));

class AnimatorTest : public EngineTest {
 protected:
  // "n" starts at 3 and not at zero, so that a parameter put back to its start can be told from
  // one that reads as zero.
  static constexpr std::string_view kParameters =
      R"("parameters": {"go": "Trigger", "on": "Bool", "n": ["Int", 3], "x": "Float"})";

  // The first text goes inside the braces of layer "Base". The second follows that layer directly,
  // so it must bring its own leading comma. Each call replaces the same file.
  void WriteController(std::string_view layer, std::string_view moreLayers = "") {
    content.Write("a.controller",
                  Format(R"({{ {0}, "layers": {{"Base": {{ {1} }} {2} }} }})", kParameters, layer, moreLayers));
  }

  /// An animator with a puppet and a sprite renderer, over a child "Arm". It has not been updated.
  void Run(std::string_view layer, std::string_view moreLayers = "") {
    WriteController(layer, moreLayers);
    object = SceneObject::Create("Thing");
    arm = SceneObject::Create("Arm", object)->GetTransform();
    puppet = object->AddComponent<Puppet>();
    object->AddComponent<SpriteRenderer>();
    animator = object->AddComponent<Animator>();
    animator->SetController(Assets::Require<AnimatorController>("a"));
  }

  TempContent content;
  // Weak, because some tests destroy these objects while the fixture still refers to them.
  Weak<SceneObject> object;
  Weak<Transform> arm;
  Weak<Puppet> puppet;
  Weak<Animator> animator;
};

TEST_F(AnimatorTest, TellsBehavioursInOrderAcrossMachines) {
  Run(R"("behaviours": {"Spy": {}}, "states": {
    "A": {"behaviours": {"Spy": {"tag": "a"}}, "transitions": [{"to": "Outer", "when": "on"}]},
    "Outer": {"behaviours": {"Spy": {"tag": "o"}}, "transitions": [{"to": "A", "when": "!on"}], "states": {
      "Inner": {"behaviours": {"Spy": {"tag": "i"}}, "states": {"B": {"transitions": [{"to": "C", "when": "go"}]}}},
      "C": {}}}})");
  // The first state is current before any update, but its behaviours aren't told until the first
  // frame.
  EXPECT_TRUE(animator->CurrentState().Is("A"));
  StepFrames();
  // The state's own behaviour hears first, then that of the layer around it.
  EXPECT_THAT(TakeHeard(), ElementsAre("a+A", "+A"));

  s_React = [](Animator& self, const std::string& what) {
    // The new state is already current during the whole change, even while the old state's
    // behaviours are told that it is left. Going to "Outer" leads down through its first machine
    // to B.
    EXPECT_TRUE(self.CurrentState().Is("Base.Outer.Inner.B")) << what;
  };
  animator->SetBool("on", true);
  StepFrames();
  // After the exits, machines are entered from the outside in, and then the entered state is told
  // from the inside out.
  EXPECT_THAT(TakeHeard(), ElementsAre("a-A", "-A", "o{", "i{", "i+B", "o+B", "+B"));

  s_React = nullptr;
  animator->SetTrigger("go");
  StepFrames();
  // C lies in "Outer" but not in "Inner", so only the inner machine is left and no "o}" appears.
  // The move also uses up the trigger.
  EXPECT_THAT(TakeHeard(), ElementsAre("i-B", "o-B", "-B", "i}", "o+C", "+C"));
  EXPECT_FALSE(animator->GetBool("go"));

  // The transition belongs to "Outer", yet it applies while C, a state within it, is current.
  animator->SetBool("on", false);
  StepFrames();
  EXPECT_THAT(TakeHeard(), ElementsAre("o-C", "-C", "o}", "a+A", "+A"));
}

// A parameter asked for with another type reads as zero and ignores writes; only a trigger is also a bool.
TEST_F(AnimatorTest, AParameterIsReadAndWrittenByItsOwnTypeAndATriggerAlsoAsABool) {
  Run(R"("states": {"A": {}})");
  animator->SetBool("go", true);
  EXPECT_TRUE(animator->GetBool("go"));
  animator->SetBool("go", false);
  EXPECT_FALSE(animator->GetBool("go"));

  EXPECT_FALSE(animator->GetBool("n")) << "an integer of 3 is no bool";
  animator->SetBool("x", true);
  animator->SetInt("on", 1);
  EXPECT_EQ(animator->GetFloat("x"), 0);
  EXPECT_FALSE(animator->GetBool("on"));
  EXPECT_EQ(animator->GetInt("n"), 3);
}

TEST_F(AnimatorTest, TransitionsWaitForConditionsAndExitTimes) {
  // The transition at the top belongs to the layer and applies in whichever state is current. It
  // needs both halves of its condition: x at 0.1 or more, and n no longer 3.
  Run(R"("transitions": [{"to": "C", "when": "x >= 0.1 && n != 3"}], "states": {
    "A": {"clip": {"length": 1, "loop": true}, "transitions": [{"to": "B", "when": "go", "exitTime": 0.5}]},
    "B": {"clip": {"length": 2}, "speed": 2, "transitions": [{"to": "A"}]},
    "C": {"clip": {"length": 1}}})");
  animator->Update(0.75f);
  animator->SetTrigger("go");
  // The trigger came after the first pass had gone by 0.5. At 1.25 passes the next chance, 1.5,
  // still lies ahead; the following 0.25 reaches it.
  animator->Update(0.5f);
  EXPECT_TRUE(animator->CurrentState().Is("A")) << "a loop's exit time comes once a pass";
  animator->Update(0.25f);
  EXPECT_TRUE(animator->CurrentState().Is("B"));
  // A clip of 2 seconds at speed 2 takes 1 second.
  EXPECT_EQ(animator->CurrentState().length, 1);

  // The animator's own speed comes on top: 1.5 seconds at 0.5 give 0.75 of B. Another 0.5 seconds
  // bring it to 1, where a transition with neither condition nor exit time leaves.
  animator->speed = 0.5f;
  animator->Update(1.5f);
  EXPECT_EQ(animator->CurrentState().normalizedTime, 0.75f);
  animator->Update(0.5f);
  EXPECT_TRUE(animator->CurrentState().Is("A"));

  animator->SetFloat("x", 0.1f);
  animator->Update();
  EXPECT_TRUE(animator->CurrentState().Is("A"));
  animator->SetInt("n", 4);
  animator->Update();
  // 5 seconds at half speed make 2.5 passes of C, whose clip doesn't loop; the count goes on past
  // 1 all the same.
  animator->Update(5);
  EXPECT_TRUE(animator->CurrentState().Is("C"));
  EXPECT_EQ(animator->CurrentState().normalizedTime, 2.5f) << "a lasting condition does not restart its target";
}

// A pose of one key lasts no time. Its state counts a pass a second, as one without a clip does, so that an exit time
// still comes when its seconds have passed.
TEST_F(AnimatorTest, AStillPoseCountsItsPassesInSeconds) {
  Run(R"("states": {"A": {"clip": {"objects": {"Arm": {"position.x": [[0, 8]]}}},
                           "transitions": [{"to": "B", "exitTime": 2}]}, "B": {}})");
  // The single key gives a clip of length 0, so the passes can't come from dividing by it. 1.5
  // seconds count as 1.5 passes, short of the exit at 2; one more second goes past it.
  animator->Update(1.5f);
  EXPECT_TRUE(animator->CurrentState().Is("A"));
  EXPECT_EQ(animator->CurrentState().normalizedTime, 1.5f);
  EXPECT_EQ(arm->LocalPosition().x, 8);
  animator->Update(1);
  EXPECT_TRUE(animator->CurrentState().Is("B"));
}

// Each comparison of a condition, on either side of its number and at it.
TEST_F(AnimatorTest, EachComparisonHoldsOnItsOwnSideOfTheNumber) {
  struct Case {
    const char* test;
    bool below, at, above;
  };
  int controllers = 0;
  for (const Case& each :
       {Case{"==", false, true, false}, Case{"!=", true, false, true}, Case{"<", true, false, false},
        Case{"<=", true, true, false}, Case{">", false, false, true}, Case{">=", false, true, true}}) {
    // For "<" only 2 moves to B; for "<=" both 2 and 3 do, and 4 stays.
    const std::vector<std::pair<int, bool>> sides = {{2, each.below}, {3, each.at}, {4, each.above}};
    const std::string name = Format("c{0}", ++controllers);
    // The doubled braces come out of Format as single ones; only {0} is replaced, by the
    // comparison. Each comparison has its own file name, c1 to c6, so that no case depends on
    // another's controller.
    content.Write(name + ".controller", Format(R"({{"parameters": {{"n": "Int"}}, "layers": {{"Base": {{"states": {{
                           "A": {{"transitions": [{{"to": "B", "when": "n {0} 3"}}]}}, "B": {{}}}}}}}}}})",
                                               each.test));
    for (const auto& [n, moves] : sides) {
      const Ptr<SceneObject> thing = SceneObject::Create("Thing");
      const Ptr<Animator> player = thing->AddComponent<Animator>();
      player->SetController(Assets::Require<AnimatorController>(name));
      player->SetInt("n", n);
      player->Update(0.1f);
      EXPECT_EQ(player->CurrentState().Is("B"), moves) << "n " << each.test << " 3 with n = " << n;
      DestroyNow(thing);
    }
  }
}

TEST_F(AnimatorTest, WhatTheControllerLacksIsHarmless) {
  Run(R"("states": {"A": {}})");
  animator->SetFloat("nothing", 1);
  animator->SetFloat("n", 9);
  animator->SetLayerWeight(4, 1);
  animator->Play("Nowhere");
  // A step that is not a number must leave the time at 0, which the check of normalizedTime below
  // confirms.
  animator->Update(NAN);
  EXPECT_EQ(animator->GetFloat("nothing"), 0);
  EXPECT_EQ(animator->GetInt("n"), 3);
  // There is no layer 4, so asking about it gives an empty state, no clip and an empty list.
  EXPECT_FALSE(animator->CurrentState(4).Is("A"));
  EXPECT_FALSE(animator->CurrentClip(4));
  EXPECT_THAT(animator->PlayingClips(4), IsEmpty());
  EXPECT_EQ(animator->CurrentState().normalizedTime, 0);
  // Exactly one warning: only playing an unknown state is worth one, while the unknown parameter,
  // the wrong type and the missing layer pass silently.
  EXPECT_THAT(log.Warnings(), ElementsAre(HasSubstr("\"Nowhere\"")));
}

TEST_F(AnimatorTest, DisablingHoldsAndDeactivatingStartsOver) {
  Run(R"("behaviours": {"Spy": {}}, "states": {"A": {}, "B": {"clip": {"length": 1}}})");
  // Puts the animator into a condition that a restart would undo, n at 8 and B a quarter through,
  // and drops the reports of getting there.
  const auto playB = [&] {
    animator->SetInt("n", 8);
    animator->Play(AnimatorName::Hash("B"), 0, 0.25f);
    animator->Update();
    TakeHeard();
  };
  playB();
  animator->SetEnabled(false);
  StepFrames(5);
  animator->SetEnabled(true);
  StepFrames();
  // The start at 0.25 plus one frame of 0.02 seconds. The five frames spent disabled add nothing.
  EXPECT_NEAR(animator->CurrentState().normalizedTime, 0.27, 1e-5);
  EXPECT_EQ(animator->GetInt("n"), 8);
  EXPECT_THAT(TakeHeard(), IsEmpty());

  // Runs once with the animator enabled and once with it already disabled when its object leaves
  // the scene; both must start over.
  for (const bool enabled : {true, false}) {
    playB();
    animator->SetEnabled(enabled);
    object->SetActive(false);
    StepFrames();
    EXPECT_FALSE(animator->IsInitialized());
    animator->Rebind();  // nor does a rebind start it while its object is out of the scene
    EXPECT_FALSE(animator->IsInitialized());
    EXPECT_FALSE(animator->CurrentState().Is("A"));
    animator->SetEnabled(true);
    object->SetActive(true);
    StepFrames();
    // There is no "-B", because starting over doesn't leave the old state but begins afresh in A,
    // with n back at 3.
    EXPECT_THAT(TakeHeard(), ElementsAre("+A"));
    EXPECT_EQ(animator->GetInt("n"), 3);
  }
}

TEST_F(AnimatorTest, BehavioursMayUpdateRebindAndDestroy) {
  Run(R"("behaviours": {"Spy": {}, "Spy#2": {"tag": "2"}},
         "states": {"A": {"clip": {"length": 1}, "transitions": [{"to": "B"}]}, "B": {}, "C": {}})");
  s_React = [](Animator& self, const std::string& what) {
    // The update asked for inside "+A" waits until the second spy has also heard of A: "2+A" comes
    // before "-A". Its one second then finishes the clip and leads to B.
    if (what == "+A") self.Update(1);
    if (what == "+C") self.Rebind();
  };
  animator->Update();
  EXPECT_THAT(TakeHeard(), ElementsAre("+A", "2+A", "-A", "2-A", "+B", "2+B"));

  // A rebind ends the update that it came in: the animator starts over from its first state, with none of the time.
  animator->Play("C");
  animator->Update(0.25f);
  // The first spy's rebind stops the round at once, so "2+C" is never reported.
  EXPECT_THAT(TakeHeard(), ElementsAre("-B", "2-B", "+C"));
  EXPECT_TRUE(animator->CurrentState().Is("A"));
  EXPECT_EQ(animator->CurrentState().normalizedTime, 0);

  // Destroys the object from inside its own notification. The second spy and the second frame must
  // then find nothing left to do, without an error.
  s_React = [](Animator& self, const std::string&) { DestroyNow(self.Owner()); };
  StepFrames(2);
  EXPECT_THAT(TakeHeard(), ElementsAre("+A"));
  EXPECT_THAT(log.Errors(), IsEmpty());
}

TEST_F(AnimatorTest, LoopsAreCutOffAndReportedOnce) {
  // With "on" false, A leads to B and B straight back to A, neither taking any time, so an update
  // would never end without a limit.
  Run(R"("behaviours": {"Spy": {}},
         "states": {"A": {"transitions": [{"to": "B", "when": "!on"}]}, "B": {"transitions": [{"to": "A", "exitTime": 0}]}})");
  StepFrames(3);
  // A second kind of loop: each report restarts A and updates again, which causes the next report.
  // Six frames of both kinds still leave a single error in the log.
  s_React = [](Animator& self, const std::string&) {
    self.Play("A");
    self.Update();
  };
  StepFrames(3);
  EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr("loop of instant transitions in a.controller")));
}

TEST_F(AnimatorTest, AChainOfInstantTransitionsAsLongAsALayerMayTakeIsNoLoop) {
  // A layer may take 32 instant moves in one update.
  std::string states;
  // S0 to S31 each pass on to the next, which makes 32 moves ending in S32, just within the limit.
  for (int i = 0; i < 32; ++i)
    states += Format(R"("S{0}": {{"transitions": [{{"to": "S{1}", "exitTime": 0}}]}}, )", i, i + 1);
  Run(Format(R"("states": {{ {0} "S32": {{}} }})", states));
  animator->Update();
  EXPECT_TRUE(animator->CurrentState().Is("S32"));
  EXPECT_THAT(log.Errors(), IsEmpty());
}

TEST_F(AnimatorTest, AClipWrittenInAStateIsNamedAfterIt) {
  Run(R"("states": {"Walk": {"clip": {"length": 1}}})");
  animator->Update();
  ASSERT_TRUE(animator->CurrentClip());
  EXPECT_EQ(animator->CurrentClip()->Name(), "Walk");
}

TEST_F(AnimatorTest, SendsEachEventOnceAPass) {
  // The events are listed out of order and must be sent by time. "Unheard" names a method that the
  // puppet lacks, which is no error.
  Run(R"("states": {"A": {"transitions": [{"to": "B", "when": "on", "exitTime": 1}], "clip": {"loop": true, "events": [
    [1, "Say", "end"], [0, "Say", "start"], [0.5, "Unheard"]]}}, "B": {}})");
  animator->Update(0.5f);
  EXPECT_THAT(TakeHeard(), ElementsAre("start"));

  // An event added while the clip is playing counts from the next step on.
  animator->Controller()->Clips()[0]->AddEvent({.time = 0.75f, .name = "Say", .text = "added"});
  animator->Update(0.5f);
  // The clip stands exactly at its end, where "end" has been sent but the next pass's "start" has
  // not. A step of no time sends nothing more.
  animator->Update(0);
  EXPECT_THAT(TakeHeard(), ElementsAre("added", "end"));
  // From 1.0 to 2.25 the step begins the second pass, runs through it and begins the third, which
  // is why "start" appears twice.
  animator->Update(1.25f);
  EXPECT_THAT(TakeHeard(), ElementsAre("start", "added", "end", "start"));

  animator->SetBool("on", true);
  animator->Update(1);
  EXPECT_THAT(TakeHeard(), ElementsAre("added", "end")) << "the pass that the transition forestalls does not begin";
  EXPECT_THAT(log.Errors(), IsEmpty());
}

// A loop left at once, with no exit time, still sends the events of the part of its pass that the step went through.
TEST_F(AnimatorTest, ALoopLeftWithoutAnExitTimeSendsWhatItPassedOnTheWay) {
  Run(R"("states": {"A": {"transitions": [{"to": "B", "when": "on"}], "clip": {"loop": true, "events": [
    [0.5, "Say", "half"], [0.9, "Say", "late"]]}}, "B": {}})");
  // The step ends early in the second pass, before its "half". The next one, to 1.75 seconds, goes
  // past that "half" but not as far as "late".
  animator->Update(1.25f);
  EXPECT_THAT(TakeHeard(), ElementsAre("half", "late"));
  animator->SetBool("on", true);
  animator->Update(0.5f);
  EXPECT_THAT(TakeHeard(), ElementsAre("half"));
}

// A clip that does not loop holds its last key once it is over; one that loops begins again.
TEST_F(AnimatorTest, AClipPastItsEndHoldsItsLastKeyUnlessItLoops) {
  Run(R"("states": {
    "Once": {"clip": {"objects": {"Arm": {"position.y": [[0, 0], [1, 8]]}}}},
    "Loop": {"clip": {"loop": true, "objects": {"Arm": {"position.y": [[0, 0], [1, 8]]}}}}})");
  animator->Update(1.5f);
  EXPECT_EQ(arm->Position().y, 8);
  animator->Play("Loop");
  // Play takes hold at the next update. This one spends no time, so the 1.5 seconds after it all
  // belong to the loop: one full pass and half of another, at a height of 4.
  animator->Update(0);
  animator->Update(1.5f);
  EXPECT_EQ(arm->Position().y, 4);
}

TEST_F(AnimatorTest, DrivesFieldsOfEveryKindAndGivesThemBack) {
  content.Write("dot.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)");
  Run(R"("states": {"A": {"clip": {"objects": {
    "Arm": {"scale": [[0, [1, 1]], [1, [3, 5]]], "position.y": [[0, 0, "In"], [1, 8]], "active": [[0, true], [0.5, false]]},
    ".": {"SpriteRenderer:color": [[0, "#000000"], [1, "#ff0000"]], "SpriteRenderer:sprite": [[0, null], [0.5, "dot"]],
          "SpriteRenderer:enabled": [[0, false]], "Puppet:count": [[0, -2], [1, 9]], "Puppet:word": [[0, "hi"]],
          "Puppet:picture": [[0, "dot"]]},
    "Gone": {"active": [[0, false]]}}}}, "B": {}})");
  const Ptr<SpriteRenderer> renderer = object->FindComponent<SpriteRenderer>();
  // Set before the first update, so this is the position to be given back later. The clip drives
  // only y, and x has to stay 6.
  arm->SetLocalPosition({6, 1, 0});
  animator->Update(0.5f);
  // Halfway through, the "In" curve has covered only a quarter of the way, so y is 2 where a
  // straight line would give 4.
  EXPECT_EQ(arm->Position(), (Vec3{6, 2, 0}));
  EXPECT_EQ(arm->LocalScale(), (Vec3{2, 3, 1}));
  EXPECT_FALSE(arm->Owner()->ActiveSelf());
  EXPECT_EQ(renderer->color, (Rgba{0.5f, 0, 0, 1}));
  EXPECT_TRUE(renderer->sprite);
  EXPECT_FALSE(renderer->IsRunning());
  // The whole number holds its last key until the next one is reached, so it is -2 and not the 3.5
  // in between.
  EXPECT_EQ(std::tie(puppet->count, puppet->word), std::tuple(-2, "hi"));
  EXPECT_TRUE(puppet->picture);

  const int changes = puppet->changes;
  animator->Update(0.1f);
  EXPECT_EQ(puppet->changes, changes) << "a component is told only of real changes";
  EXPECT_THAT(log.Warnings(), ElementsAre(HasSubstr("\"Gone\"")));

  animator->Play("B");
  animator->Update();
  // B has no clip, so the driven fields return to what they were before A took hold: y to 1, count
  // to 7.
  EXPECT_EQ(arm->Position(), (Vec3{6, 1, 0}));
  EXPECT_TRUE(arm->Owner()->ActiveSelf() && renderer->IsRunning() && !renderer->sprite);
  EXPECT_EQ(puppet->count, 7);
  puppet->count = 1;
  animator->Update();
  EXPECT_EQ(puppet->count, 1) << "what no clip drives is left alone";

  animator->Play("A");
  animator->Update();
  DestroyNow(arm->Owner());
  StepFrames(2);
  animator->Rebind();
  // A took hold of count again after it had been set to 1, so the rebind gives back that 1 and not
  // the first 7. The arm, destroyed in between, must not stop this.
  EXPECT_EQ(puppet->count, 1);
}

TEST_F(AnimatorTest, BlendsFadesAndLayers) {
  Run(R"("states": {
    "A": {"clip": {"objects": {"Arm": {"position.x": [[0, 8]]}}}, "transitions": [{"to": "B", "when": "go", "fade": 1}]},
    "B": {"clip": {"objects": {"Arm": {"position.x": [[0, 16]]}}}, "transitions": [{"to": "C", "when": "go", "fade": 1}]},
    "C": {}})",
      R"(, "Top": {"weight": 0, "states": {"A": {"clip": {"objects": {"Arm": {"position.x": [[0, 100]]}}}}}})");
  // The comma makes the update run first, so the position is read after it.
  const auto xAfter = [&](float seconds) { return animator->Update(seconds), arm->LocalPosition().x; };
  animator->SetTrigger("go");
  EXPECT_EQ(xAfter(0), 8);
  // Halfway through a fade of one second from 8 to 16. Both clips play meanwhile, which gives the
  // two that are counted next.
  EXPECT_EQ(xAfter(0.5f), 12);
  EXPECT_EQ(animator->PlayingClips().size(), 2);
  animator->SetTrigger("go");
  // The new fade starts from the blended 12, not from either clip. C has no clip, so it heads for
  // the arm's own 0 and is at 6 halfway.
  EXPECT_EQ(xAfter(0), 12) << "a fade that is cut short does not jump";
  EXPECT_EQ(xAfter(0.5f), 6);
  animator->SetLayerWeight(1, 0.5f);
  // At half weight the upper layer's 100 is mixed evenly with the 6 below: 53. Once the fade below
  // reaches 0, 50 remains.
  EXPECT_EQ(xAfter(0), 53);
  EXPECT_EQ(xAfter(1), 50);
}

TEST_F(AnimatorTest, ACopyRunsOnItsOwn) {
  Run(R"("states": {"A": {"clip": {"objects": {"Arm": {"position.x": [[0, 0], [1, 50]]}}}}})");
  const Ptr<SceneObject> copy = Instantiate(object);
  // Set after the copy was made, so it stops only the original. Ten frames of 0.02 seconds take
  // the copy to a fifth of the way to 50.
  animator->speed = 0;
  StepFrames(10);
  EXPECT_EQ(arm->LocalPosition().x, 0);
  EXPECT_NEAR(copy->FindChild("Arm")->GetTransform()->LocalPosition().x, 10, 1e-3);
}

TEST_F(AnimatorTest, RefusesMistakesAndSaysWhere) {
  // Wraps fields of the object "Arm" into a complete layer, so that a case need only spell out the
  // faulty part.
  const auto withClip = [](std::string_view fields) {
    return Format(R"("states": {{"A": {{"clip": {{"objects": {{"Arm": {{ {0} }} }} }} }} }})", fields);
  };
  // Each case pairs a layer with a piece of the message it must cause. The misspelt "cuont"
  // belongs to its case, and 70000 is beyond the 32767 that the 16-bit count can hold.
  const std::pair<std::string, std::string> cases[] = {
      {R"("states": {"A": {"transitions": [{"to": "Z"}]}})", R"(Base.A: there is no state "Z")"},
      {R"("start": "Z", "states": {"A": {}})", R"(Base: start: there is no state "Z")"},
      {R"("states": {"A": {"transitions": [{"to": "A", "when": "y > 1"}]}})", R"(no parameter "y")"},
      {R"("states": {"A": {"transitions": [{"to": "A", "when": "go > 1"}]}})", "does not suit"},
      {R"("states": {"A": {"behaviours": {"Puppet": {}}}})", "Puppet is no StateBehaviour"},
      {R"("states": {"A": {"clip": "lost"}})", R"(A: clip: there is no AnimationClip named "lost")"},
      {R"("states": {"A": {"clip": {"length": 1, "events": [[2, "Late"]]}}})", R"("Late" lies outside)"},
      {"", "a layer needs states"},
      {withClip(R"("Puppet:cuont": [[0, 1]])"), R"(Arm: Puppet:cuont: Puppet has no field "cuont")"},
      {withClip(R"("position.w": [[0, 1]])"), R"(no field "w")"},
      {withClip(R"("Puppet:count": [[0, 70000]])"), "fits"},
      {withClip(R"("Puppet:list": [[0, [1]]])"), "cannot be animated"},
      {withClip(R"("position.x": [[1, 0], [0, 1]])"), "order of time"},
  };
  for (const auto& [layer, message] : cases) {
    WriteController(layer);
    // Drops what earlier cases logged, so that the check below can demand exactly one error,
    // naming both the file and the mistake.
    log.Clear();
    EXPECT_FALSE(Assets::Load<AnimatorController>("a"));
    EXPECT_THAT(log.Errors(), ElementsAre(testing::AllOf(HasSubstr("a.controller"), HasSubstr(message))));
  }
}

}  // namespace
}  // namespace display
