/*
 * Checks the providers that read a variable of a sprite's behaviour tree as a bool, double,
 * integer or string, and the renderer that writes a value into such a variable. A sprite gets its
 * tree only once it runs, so both sides have to wait for it and then follow it. The fixture writes
 * a small tree asset with one variable of each kind and hands out sprites that don't have their
 * tree yet; the tests step until it appears and then change variables directly on the tree.
 */
#include "display/behaviour/behaviour_tree.h"
#include "display/behaviour/tree_asset.h"
#include "display/behaviour/tree_variable.h"
#include "engine/assets/assets.h"
#include "engine/frame/routine.h"
#include "orvanta/asset/asset_manager.h"
#include "project/behaviour/shared_long.h"
#include "project/common.h"
#include "sprite_fixture.h"
#include "support/engine/temp_content.h"

namespace project {
namespace {

class TreeVariables : public SpriteProviderTest {
 protected:
  // The asset manager and the asset file have to be there before AddTreeSprite requires "idle".
  // The root is a single Wait node, which writes no variable, so the changes seen in the tests are
  // their own.
  void SetUp() override {
    SpriteProviderTest::SetUp();
    Start<orvanta::AssetManager>();
    m_Content.Write("idle.tree", R"({"variables": {
        "calm": {"$type": "TreeBool", "value": true},
        "speed": {"$type": "TreeFloat", "value": 1.5},
        "count": {"$type": "TreeInt", "value": 7},
        "mood": {"$type": "TreeString", "value": "sleepy"}},
      "root": {"$type": "Wait", "waitTime": 100}})");
    SceneObject::Create("Trees")->AddComponent(*TypeRegistry::Find("Project.Behaviour.ProjectBehaviorManager"));
  }
  /// A sprite whose tree is set up only once it runs.
  Ptr<SpriteAlive> AddTreeSprite() {
    const Ptr<SceneObject> object = SceneObject::Create("Creature");
    return object->AddComponent<SpriteAlive>(
        [&](SpriteAlive& sprite) { sprite.behaviorTree = engine::Assets::Require<display::TreeAsset>("idle"); });
  }
  // The kind completes the provider's type name, so "Int64" gives DPBehaviorTreeVariableForInt64.
  // It names what the provider shows, not what the tree holds: Double reads a TreeFloat and Int64
  // a TreeInt.
  static Ptr<DataProvider> Variable(std::string_view kind, Ptr<SpriteAlive> sprite, std::string_view name) {
    return Of(Format("DPBehaviorTreeVariableFor{0}", kind),
              {{"spriteAlive", sprite}, {"variableName", std::string(name)}});
  }

  engine::TempContent m_Content;
};

TEST_F(TreeVariables, EachKindWaitsForTheTreeAndThenFollowsItsVariable) {
  const Ptr<SpriteAlive> sprite = AddTreeSprite();
  const auto calm = Variable("Bool", sprite, "calm");
  const auto speed = Variable("Double", sprite, "speed");
  const auto count = Variable("Int64", sprite, "count");
  const auto mood = Variable("String", sprite, "mood");
  // The asset has no "wide"; the variable is added to the running tree further down, and this
  // provider must pick it up then.
  const auto wide = Variable("Int64", sprite, "wide");
  // The first read finds no tree and starts the wait, so there is no value object yet.
  EXPECT_FALSE(calm->Value());
  EXPECT_FALSE(calm->Value()) << "a second read starts no second wait";
  ASSERT_TRUE(StepUntil([&] { return static_cast<bool>(sprite->BehaviorTree()); }));
  // One more frame after the tree appears, for the waits of the providers to notice it.
  Step();
  EXPECT_TRUE(Shown<Boolean>(calm));
  EXPECT_EQ(Shown<Double>(speed), 1.5);
  EXPECT_EQ(Shown<Int64>(count), 7);
  EXPECT_EQ(Shown<String>(mood), "sleepy");
  EXPECT_FALSE(wide->Value()) << "no such variable yet";

  const Ptr<display::BehaviourTree> tree = sprite->BehaviorTree();
  // Kept to show that a change is written into the same object, so whoever holds the value goes on
  // seeing it.
  const Ptr<Object> calmValue = calm->Value();
  // Three changes without a frame between them; the provider must end at the last one, false.
  tree->SetVariableValue("calm", Any(false));
  tree->SetVariableValue("calm", Any(true));
  tree->SetVariableValue("calm", Any(false));
  // 2^40 doesn't fit in 32 bits, so a provider that narrowed the value would show something else.
  tree->SetVariable("wide", behaviour::SharedLong::From(int64_t{1} << 40));
  Step(2);
  EXPECT_FALSE(Shown<Boolean>(calm));
  EXPECT_TRUE(Same(calm->Value(), calmValue)) << "the value object stays";
  EXPECT_EQ(Shown<Int64>(wide), int64_t{1} << 40);
}

// A handler heard before the provider's may change the variable again while its change is being told; the inner
// change is told first. Double and String then read the variable, which ends at the last value; Bool and Int64 take
// each event's new value, so the outer one has the last word.
TEST_F(TreeVariables, AChangeMadeWhileOneIsToldEndsAsEachKindReadsIt) {
  const Ptr<SpriteAlive> sprite = AddTreeSprite();
  ASSERT_TRUE(StepUntil([&] { return static_cast<bool>(sprite->BehaviorTree()); }));
  const Ptr<display::BehaviourTree> tree = sprite->BehaviorTree();
  const auto speed = Variable("Double", sprite, "speed");
  const auto mood = Variable("String", sprite, "mood");
  const auto count = Variable("Int64", sprite, "count");
  // Reading each value here makes sure that the providers have found the tree before the handlers
  // below are added. That is why those handlers need SubscribeFirst to be heard ahead of them.
  ASSERT_TRUE(speed->Value() && mood->Value() && count->Value());

  // The handler acts only on the value first, so the change to then, which calls it again, doesn't
  // set off another round. The lambda keeps name as a view and tree by reference, which holds
  // because the names are literals and tree lives until the test ends.
  const auto changeAgain = [&](std::string_view name, Any first, Any then) {
    return tree->GetVariable(std::string(name))->OnValueChanged.SubscribeFirst([=, &tree](Any, Any now) {
      if (now.Equals(first)) tree->SetVariableValue(std::string(name), then);
    });
  };
  const Subscription speedAgain = changeAgain("speed", Any(2.0f), Any(3.0f));
  const Subscription moodAgain = changeAgain("mood", Any(std::string("awake")), Any(std::string("cross")));
  const Subscription countAgain = changeAgain("count", Any(8), Any(9));
  tree->SetVariableValue("speed", Any(2.0f));
  tree->SetVariableValue("mood", Any(std::string("awake")));
  tree->SetVariableValue("count", Any(8));
  Step(2);
  EXPECT_EQ(Shown<Double>(speed), 3.0);
  EXPECT_EQ(Shown<String>(mood), "cross");
  // Setting 8 makes the early handler set 9; the provider hears 9 from the inner event and then 8
  // from the outer one. It shows 8 although the variable holds 9. Speed is read from the variable
  // in both events and so ends at 3.
  EXPECT_EQ(Shown<Int64>(count), 8);
}

// Without a sprite there is no tree to wait for, so each default is there on the first read, with
// no frame in between.
TEST_F(TreeVariables, WithoutASpriteEachHasItsDefault) {
  EXPECT_FALSE(Shown<Boolean>(Variable("Bool", nullptr, "calm")));
  EXPECT_EQ(Shown<Double>(Variable("Double", nullptr, "speed")), 0);
  EXPECT_EQ(Shown<Int64>(Variable("Int64", nullptr, "count")), 0);
  EXPECT_EQ(Shown<String>(Variable("String", nullptr, "mood")), "");
}

// The sync renderer writes a value only into a variable of its kind, and again whenever the tree restarts.
TEST_F(TreeVariables, TheSyncWritesEachKindIntoItsOwnVariableOnly) {
  const Ptr<SpriteAlive> sprite = AddTreeSprite();
  ASSERT_TRUE(StepUntil([&] { return static_cast<bool>(sprite->BehaviorTree()); }));
  const Ptr<display::BehaviourTree> tree = sprite->BehaviorTree();
  tree->SetVariable("wide", behaviour::SharedLong::From(int64_t{0}));
  // The variable's value as text, with its kind, so that a write of the wrong kind shows.
  const auto value = [&](std::string_view name) -> std::string {
    // TryGet gives a pointer only for the exact type held, so a 32-bit and a 64-bit integer come
    // out as different text.
    const Any held = tree->GetVariable(name)->Value();
    if (const auto* number = held.TryGet<int32_t>()) return Format("int {0}", *number);
    if (const auto* wide = held.TryGet<int64_t>()) return Format("long {0}", *wide);
    if (const auto* real = held.TryGet<float>()) return Format("float {0}", *real);
    if (const auto* flag = held.TryGet<bool>()) return *flag ? "bool true" : "bool false";
    if (const auto* text = held.TryGet<std::string>()) return "string " + *text;
    return "?";
  };
  struct Case {
    Ref<Object> given;
    std::string variable;
    std::string expected;
  };
  // The cases share one tree, and each starts from what the earlier ones left, so their order
  // matters. The text "7" must leave count at the 5 written by the first case, and speed is still
  // the asset's 1.5 when the integer 9 is refused.
  const Case cases[] = {
      {Int64::New(5), "count", "int 5"},
      {Int64::New(int64_t{1} << 40), "wide", "long 1099511627776"},
      {Int64::New(9), "speed", "float 1.5"},  // no integer into a float
      {Double::New(2.5), "speed", "float 2.5"},
      {Boolean::New(false), "calm", "bool false"},
      {Boolean::New(false), "mood", "string sleepy"},
      {String::New("awake"), "mood", "string awake"},
      {String::New("7"), "count", "int 5"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.variable);
    const auto sync = AddBound<DataRenderer>(
        "Project.Tarnwick.DataRenderer.DRBehaviorTreeVariableSync",
        {{"spriteAlive", sprite}, {"variableName", each.variable}, {"dataProvider", binding::Given(each.given)}});
    // The listener takes the sync as its dataRenderer; nothing else in the loop sets the sync
    // going.
    AddBound<Component>("RTEventListener", {{"dataRenderer", Ptr<Component>(sync)}});
    Step(3);
    EXPECT_EQ(value(each.variable), each.expected);
  }
  // The asset's own calm is true and it is set to true here once more, so a false after the
  // restart can only come from the sync bound in the loop.
  tree->SetVariableValue("calm", Any(true));
  tree->Restart();
  Step();
  EXPECT_EQ(value("calm"), "bool false") << "a restarted tree gets the value again";
}

TEST_F(TreeVariables, ASyncWaitsForATreeThatComesLaterAndThenWrites) {
  const Ptr<SpriteAlive> sprite = AddTreeSprite();
  // Switched off before the first frame, so that the sync is certain to be bound while there is no
  // tree; the check after three frames confirms it.
  sprite->Owner()->SetActive(false);  // its tree waits until it runs
  const auto sync = AddBound<DataRenderer>("Project.Tarnwick.DataRenderer.DRBehaviorTreeVariableSync",
                                           {{"spriteAlive", sprite},
                                            {"variableName", std::string("count")},
                                            {"dataProvider", binding::Given(Int64::New(5))}});
  AddBound<Component>("RTEventListener", {{"dataRenderer", Ptr<Component>(sync)}});
  Step(3);
  ASSERT_FALSE(sprite->BehaviorTree());
  sprite->Owner()->SetActive(true);
  ASSERT_TRUE(StepUntil([&] { return static_cast<bool>(sprite->BehaviorTree()); }));
  Step(2);
  const Any held = sprite->BehaviorTree()->GetVariable("count")->Value();
  // The given value is an Int64, yet the variable must still hold a 32-bit integer. Asserted
  // because the next line dereferences the pointer.
  ASSERT_TRUE(held.TryGet<int32_t>());
  EXPECT_EQ(*held.TryGet<int32_t>(), 5);
}

// A wait that could not start, or that stopped with its component, does not keep the provider from waiting again.
TEST_F(TreeVariables, AWaitRunsWheneverTheProviderLacksItsTree) {
  // Counts the running waits by their tag, so the text has to match the tag the providers use. The
  // count isn't tied to one provider, which is why the test makes only one.
  const auto waits = [] {
    std::vector<std::string> tags;
    RoutinePasses::ListWaits(tags);
    return std::ranges::count(tags, "DPBehaviorTreeVariable.DelayInitialize");
  };
  const Ptr<SpriteAlive> sprite = AddTreeSprite();
  const auto count = Variable("Int64", sprite, "count");
  // A disabled provider can't start its wait, and the failed attempt must not be remembered as a
  // running one, or the read after enabling would start nothing.
  count->SetEnabled(false);
  EXPECT_FALSE(count->Value());
  EXPECT_EQ(waits(), 0);
  count->SetEnabled(true);
  // Two reads with no frame between them share a single wait.
  EXPECT_FALSE(count->Value());
  EXPECT_FALSE(count->Value());
  EXPECT_EQ(waits(), 1);
  // Disabling stops the wait, which is gone from the list after a frame. The next read after
  // enabling has to start a new one.
  count->SetEnabled(false);
  Step();
  EXPECT_EQ(waits(), 0);
  count->SetEnabled(true);
  EXPECT_FALSE(count->Value());
  EXPECT_EQ(waits(), 1);
  // The wait ends by itself once the tree is there, and the value is then filled without another
  // read to start it.
  ASSERT_TRUE(StepUntil([&] { return waits() == 0; }));
  EXPECT_TRUE(sprite->BehaviorTree());
  EXPECT_EQ(Shown<Int64>(count), 7);
}

}  // namespace
}  // namespace project
