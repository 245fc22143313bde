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
  const auto wide = Variable("Int64", sprite, "wide");
  EXPECT_FALSE(calm->Value());
  EXPECT_FALSE(calm->Value()) << "a second read starts no second wait";
  ASSERT_TRUE(StepUntil([&] { return static_cast<bool>(sprite->BehaviorTree()); }));
  Step();
  EXPECT_TRUE(Shown<Boolean>(calm));
  EXPECT_EQ(Shown<Double>(speed), 1.5);
  EXPECT_EQ(Shown<Int64>(count), 7);
  EXPECT_EQ(Shown<String>(mood), "sleepy");
  EXPECT_FALSE(wide->Value()) << "no such variable yet";

  const Ptr<display::BehaviourTree> tree = sprite->BehaviorTree();
  const Ptr<Object> calmValue = calm->Value();
  tree->SetVariableValue("calm", Any(false));
  tree->SetVariableValue("calm", Any(true));
  tree->SetVariableValue("calm", Any(false));
  tree->SetVariable("wide", behaviour::SharedLong::From(int64_t{1} << 40));
  Step(2);
  EXPECT_FALSE(Shown<Boolean>(calm));
  EXPECT_TRUE(Same(calm->Value(), calmValue)) << "the value object stays";
  EXPECT_EQ(Shown<Int64>(wide), int64_t{1} << 40);
}

TEST_F(TreeVariables, WithoutASpriteEachHasItsDefault) {
  EXPECT_FALSE(Shown<Boolean>(Variable("Bool", nullptr, "calm")));
  EXPECT_EQ(Shown<Double>(Variable("Double", nullptr, "speed")), 0);
  EXPECT_EQ(Shown<Int64>(Variable("Int64", nullptr, "count")), 0);
  EXPECT_EQ(Shown<String>(Variable("String", nullptr, "mood")), "");
}

// A wait that could not start, or that stopped with its component, does not keep the provider from waiting again.
TEST_F(TreeVariables, AWaitRunsWheneverTheProviderLacksItsTree) {
  const auto waits = [] {
    std::vector<std::string> tags;
    RoutinePasses::ListWaits(tags);
    return std::ranges::count(tags, "DPBehaviorTreeVariable.DelayInitialize");
  };
  const Ptr<SpriteAlive> sprite = AddTreeSprite();
  const auto count = Variable("Int64", sprite, "count");
  count->SetEnabled(false);
  EXPECT_FALSE(count->Value());
  EXPECT_EQ(waits(), 0);
  count->SetEnabled(true);
  EXPECT_FALSE(count->Value());
  EXPECT_FALSE(count->Value());
  EXPECT_EQ(waits(), 1);
  count->SetEnabled(false);
  Step();
  EXPECT_EQ(waits(), 0);
  count->SetEnabled(true);
  EXPECT_FALSE(count->Value());
  EXPECT_EQ(waits(), 1);
  ASSERT_TRUE(StepUntil([&] { return waits() == 0; }));
  EXPECT_TRUE(sprite->BehaviorTree());
  EXPECT_EQ(Shown<Int64>(count), 7);
}

}  // namespace
}  // namespace project
