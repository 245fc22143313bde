/*
 * Checks providers that expose a value kept elsewhere: a global variable, a variable of a sprite,
 * a state of an animator or an event of its clip. The tests change the source, step so that the
 * change gets through, and read the provider again. Same compares objects by identity and shows
 * that a provider hands out the owner's own object, while Shown compares what the object holds. A
 * source that is missing gives an empty value or false, whereas a variable of another type throws
 * CastError.
 */
#include "display/animation/animator.h"
#include "display/animation/animator_controller.h"
#include "engine/assets/assets.h"
#include "project/base/global_variable.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_alive.h"
#include "rules/table/fight.schema.h"
#include "support/binding/binding_test.h"
#include "support/engine/temp_content.h"
#include "support/project/sprite_variables.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

class VariableProviders : public BindingTest {
 protected:
  // Puts a new variable into the store and returns that same object, so that a test can compare it
  // by identity with what a provider hands out. T is the reference type, such as Int64, and the
  // value is given as the plain type that it holds.
  template <class T>
  static Ref<T> Declare(int64_t id, typename T::ValueType value) {
    const Ref<T> variable = T::New(value);
    GlobalVariable::Declare(id, variable);
    return variable;
  }

  // Holds the animator controllers and the sprite variable declarations that the tests write for
  // themselves.
  TempContent content;
};

TEST_F(VariableProviders, AGlobalVariableIsTheStoresOwnObject) {
  SceneObject::Create("Variables")->AddComponent<GlobalVariable>();
  const Ref<Int64> five = Declare<Int64>(5, 50);
  const Ref<String> seven = Declare<String>(7, "seven");
  const Ptr<DataProvider> fixed = AddBound("DPGlobalVariableByCustomForInt64", {{"variableId", int64_t{5}}});
  const Ptr<DataProvider> any = AddBound("DPGlobalVariableByCustom", {{"variableId", int64_t{7}}});
  // No variable 6 is declared, so this one must come out empty and must not throw.
  const Ptr<DataProvider> missing = AddBound("DPGlobalVariableByCustomForInt64", {{"variableId", int64_t{6}}});
  EXPECT_TRUE(Same(fixed->Value(), five));
  EXPECT_TRUE(Same(any->Value(), seven));
  EXPECT_FALSE(missing->Value());
  // Variable 5 exists but holds an Int64. A wrong type is an error, unlike the missing id above,
  // which just gives nothing.
  EXPECT_THROW(AddBound("DPGlobalVariableByCustomForBoolean", {{"variableId", int64_t{5}}})->Value(), CastError);

  // The dynamic form binds to the variable that its input names, and rebuilds once however often that changes.
  const Ptr<DataProvider> id = AddBound("DPGlobalVariableId", {{"variableId", int64_t{5}}});
  const Ptr<DataProvider> dynamic = AddBound("DPGlobalVariable", {{"dataProvider", id}});
  EXPECT_TRUE(Same(dynamic->Value(), five));
  // The id comes from an input this time, but the type is checked all the same: variable 5 is no
  // String.
  const Ptr<DataProvider> rebuilt = AddBound("DPGlobalVariableForString", {{"dataProvider", Given(Int64::New(5))}});
  EXPECT_THROW(rebuilt->Value(), CastError);
  // An id that names no variable gives nothing, and the next id is bound all the same.
  const Ref<Int64> later = Int64::New(6);
  const Ptr<DataProvider> waiting = AddBound("DPGlobalVariableForString", {{"dataProvider", Given(later)}});
  EXPECT_FALSE(waiting->Value());
  // The provider's input object stays the same and only its content changes, from 6 to 7. That
  // change must be enough to bind variable 7 on the next step.
  later->SetValue(7);
  Step();
  EXPECT_TRUE(Same(waiting->Value(), seven));
  // Two changes fall before a single step, from 5 to 6 and on to 7. The provider must end on
  // variable 7 and not stay empty because of the missing 6 in between.
  Cast<Int64>(id->Value())->SetValue(6);
  Cast<Int64>(id->Value())->SetValue(7);
  Step();
  EXPECT_TRUE(Same(dynamic->Value(), seven));
  five->SetValue(51);  // the content changes; the provider keeps its object
  Step();
  EXPECT_EQ(Shown<Int64>(fixed), 51);
  EXPECT_TRUE(Same(fixed->Value(), five));
  // The provider goes but the variable belongs to the store, so its value has to outlive the
  // provider.
  DestroyNow(fixed->Owner());
  Step();
  EXPECT_EQ(five->Value(), 51);  // never recycled by the provider
}

// A sprite variable has no object until it is first written, so the provider gives nothing and
// must pick the object up later. Writing variable 13 leaves the provider of 12 empty; writing 12
// makes it hand out the sprite's own object.
TEST_F(VariableProviders, ASpriteVariableWaitsForItsFirstWrite) {
  // The tables and the declarations of variables 12 and 13 are installed before the sprite is
  // made.
  InstallTable<FightAttributeTypeTable>(R"({"3001009": {"tid": 3001009, "base_value": 1, "calc": 1}})");
  CompleteFightAttributeTypes();
  InstallTable<FightConstantTable>(R"({"1": {"tid": 1, "value": 1}, "2": {"tid": 2, "value": 1}})");
  DeclareSpriteVariables(content, {12, 13}, "orvanta|Orvanta.DataStructure.Int64");
  Settle();
  const Ptr<SpriteAlive> sprite = SceneObject::Create("Sprite")->AddComponent<SpriteAlive>();
  const Ptr<DataProvider> twelve =
      AddBound("DPSpriteVariableForInt64", {{"sprite", Ptr<Component>(sprite)}, {"variableId", int64_t{12}}});
  EXPECT_FALSE(twelve->Value());
  EXPECT_FALSE(twelve->Value());  // one subscription however often it is read
  sprite->SetVariable(13, Int64::New(1));
  EXPECT_FALSE(twelve->Value());
  sprite->SetVariable(12, Int64::New(4));
  EXPECT_TRUE(Same(twelve->Value(), sprite->GetVariable(12)));
  EXPECT_EQ(Shown<Int64>(twelve), 4);
  EXPECT_THROW(
      AddBound("DPSpriteVariableForString", {{"sprite", Ptr<Component>(sprite)}, {"variableId", int64_t{12}}})->Value(),
      CastError);
  // With no sprite set there is nothing to read from, and the result is empty instead of an error.
  EXPECT_FALSE(AddBound("DPSpriteVariable", {{"variableId", int64_t{12}}})->Value());
}

TEST_F(VariableProviders, AnAnimatorsStatesBecomeFlags) {
  // A loops until "on" is set. B does not loop and lasts 0.5 seconds, so it comes to an end and
  // then holds there until "on" is cleared.
  content.Write("a.controller", R"({"parameters": {"on": "Bool"}, "layers": {"Base": {"states": {
      "A": {"clip": {"length": 1, "loop": true}, "transitions": [{"to": "B", "when": "on"}]},
      "B": {"clip": {"length": 0.5}, "transitions": [{"to": "A", "when": "!on"}]}}}}})");
  const Ptr<Animator> animator = SceneObject::Create("Thing")->AddComponent<Animator>();
  animator->SetController(Assets::Require<AnimatorController>("a"));
  Step();
  const FieldValues onB = {{"animator", Ptr<Component>(animator)}, {"stateName", std::string("B")}};
  const Ptr<DataProvider> playing = AddBound("DPAnimatorStatePlaying", onB);
  const Ptr<DataProvider> over = AddBound("DPAnimatorOver", onB);
  EXPECT_FALSE(Shown<Boolean>(playing));
  EXPECT_FALSE(Shown<Boolean>(over));
  animator->SetBool("on", true);
  // B is entered within these 0.2 seconds and its clip needs 0.5, so it is playing but not over.
  StepSeconds(0.2);
  EXPECT_TRUE(Shown<Boolean>(playing));
  EXPECT_FALSE(Shown<Boolean>(over));
  // About 0.7 seconds have now passed since the switch, which is more than the 0.5 of the clip.
  StepSeconds(0.5);
  EXPECT_TRUE(Shown<Boolean>(over));  // and it stays so while B holds at its end
  StepSeconds(0.2);
  EXPECT_TRUE(Shown<Boolean>(over));
  animator->SetBool("on", false);
  StepSeconds(0.2);
  EXPECT_FALSE(Shown<Boolean>(playing));
  StepSeconds(0.2);
  EXPECT_FALSE(Shown<Boolean>(over));

  // No animation is given to these two, so the skin provider falls back on its own skinName and
  // the other one on false.
  EXPECT_EQ(Shown<String>(AddBound("DPSkeletonAnimationSkin", {{"skinName", std::string("Summer")}})), "Summer");
  EXPECT_FALSE(Shown<Boolean>(AddBound("DPSkeletonAnimationOverState")));
}

// The clip loops each second and fires "Hit" at 0.25. The provider turns each event into a pulse
// of its flag, false and then true, so that listeners hear a change even when the flag is still
// true from the time before.
TEST_F(VariableProviders, AFrameEventPulsesEachTimeItFires) {
  content.Write("swing.controller", R"({"layers": {"Base": {"states": {
      "Swing": {"clip": {"loop": true, "length": 1, "events": [{"time": 0.25, "name": "Hit"}]}}}}}})");
  const Ptr<Animator> animator = SceneObject::Create("Swinger")->AddComponent<Animator>();
  animator->SetController(Assets::Require<AnimatorController>("swing"));
  const Ptr<DataProvider> hit = AddBound("DPAnimatorFrameEventState",
                                         {{"animator", Ptr<Component>(animator)}, {"eventName", std::string("Hit")}});
  std::vector<bool> heard;
  const Subscription hearing = hit->Value()->OnValueChanged.Subscribe(
      [&](Ptr<Object>, const Reference&, const Reference& value) { heard.push_back(value.boolValue()); });
  // The first 0.5 seconds pass the event at 0.25, and the next second passes the one at 1.25. The
  // flag starts as false, so the first pulse is heard as true alone and the second as false and
  // true.
  StepSeconds(0.5);
  StepSeconds(1);
  EXPECT_EQ(heard, (std::vector<bool>{true, false, true}));  // false then true, each time
  const Ptr<DataProvider> missing = AddBound(
      "DPAnimatorFrameEventState", {{"animator", Ptr<Component>(animator)}, {"eventName", std::string("Nothing")}});
  StepSeconds(1);
  EXPECT_FALSE(Shown<Boolean>(missing));
  // Built again, it hears each event once: its first registration went with its first value.
  hit->ReDoInitialize();
  std::vector<bool> heardAgain;
  const Subscription hearingAgain = hit->Value()->OnValueChanged.Subscribe(
      [&](Ptr<Object>, const Reference&, const Reference& value) { heardAgain.push_back(value.boolValue()); });
  // One more event falls in this second, at about 3.25. The rebuilt value starts from false, so a
  // single true is heard; a registration left over from before would add another false and true.
  StepSeconds(1);
  EXPECT_EQ(heardAgain, (std::vector<bool>{true}));
  DestroyNow(hit->Owner());
  StepSeconds(1);  // its callback is gone with it

  // One whose animator goes first lets go with nothing left to unregister from.
  const Ptr<Animator> brief = SceneObject::Create("Brief")->AddComponent<Animator>();
  brief->SetController(Assets::Require<AnimatorController>("swing"));
  const Ptr<DataProvider> orphaned =
      AddBound("DPAnimatorFrameEventState", {{"animator", Ptr<Component>(brief)}, {"eventName", std::string("Hit")}});
  EXPECT_FALSE(Shown<Boolean>(orphaned));
  // The animator goes before the provider that listens to it, so the provider's own teardown has
  // to cope with an animator that no longer exists.
  DestroyNow(brief->Owner());
  DestroyNow(orphaned->Owner());
}

}  // namespace
}  // namespace project
