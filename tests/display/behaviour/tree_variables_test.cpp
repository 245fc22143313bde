// The variables of a tree: who holds them, what they tell their listeners, and what a restart resets.
#include "display/behaviour/behaviour_tree_fixture.h"

namespace display {
namespace {

/// As a game derives one.
class TestLong : public TreeVariableOf<int64_t> {
  REFLECTED(TestLong);
};
DESCRIBE(TestLong, "Test");

/// One that is only made with a value: no value of its type can make one by itself.
class TestTally : public TreeVariableOf<uint16_t> {
  REFLECTED(TestTally);

 public:
  explicit TestTally(uint16_t start) : TreeVariableOf(start) {}
};
DESCRIBE(TestTally, "Test");

TEST_F(BehaviourTreeTest, VariablesKeepTheirIdentity) {
  const Ptr<BehaviourTree> tree = Grow(R"({"$type": "Sequence", "children": [{"$type": "Counter", "into": "count"},
                                          {"$type": "Wait", "waitTime": "pause"}]})",
                                       R"({"count": {"$type": "TreeInt", "value": 0},
                                          "pause": {"$type": "TreeFloat", "value": 100}})");
  StepFrames(1);
  const Ptr<TreeInt> count = tree->GetVariable<TreeInt>("count");
  ASSERT_TRUE(count);
  EXPECT_TRUE(Same(count, tree->GetVariable("count")));
  EXPECT_EQ(count->Get(), 1);

  std::vector<std::string> changes;
  count->OnValueChanged.Add([&](Any old, Any now) { changes.push_back(old.ToString() + ">" + now.ToString()); });
  tree->Restart();
  StepFrames(1);
  EXPECT_EQ(count->Get(), 2);  // the same task, whose own count went on

  // Another variable under the name: the tree finds it from now on, and what cached the first keeps that.
  const Ref<TreeInt> other = Make<TreeInt>(40);
  tree->SetVariable("count", other);
  EXPECT_TRUE(Same(tree->GetVariable("count"), other));
  EXPECT_EQ(other->name, "count");
  tree->Restart();
  StepFrames(1);
  EXPECT_EQ(count->Get(), 3);
  EXPECT_EQ(other->Get(), 40);
  EXPECT_THAT(changes, testing::ElementsAre("1>2", "2>3"));

  // A value that no variable holds yet makes one of the class for it, a game's own included.
  tree->SetVariableValue("self", tree);
  EXPECT_TRUE(Same(tree->GetVariable<TreeObject>("self")->GetAs<BehaviourTree>(), tree));
  tree->SetVariableValue("big", int64_t{1} << 40);
  EXPECT_EQ(tree->GetVariable<TestLong>("big")->Get(), int64_t{1} << 40);
  EXPECT_THAT([&] { tree->SetVariableValue("tally", uint16_t{3}); },
              testing::ThrowsMessage<Error>(testing::HasSubstr("no class of tree variable holds")));
  EXPECT_FALSE(tree->GetVariable("tally"));
  EXPECT_THROW(tree->SetVariableValue("count", std::string("many")), CastError);
  EXPECT_THROW(tree->SetVariableValue("self", 3), CastError);
}

TEST_F(BehaviourTreeTest, NoVariableGivenUnderANameRemovesTheOneThere) {
  const Ptr<BehaviourTree> tree =
      Grow(R"({"$type": "Say", "word": "a"})", R"({"mood": {"$type": "TreeString", "value": "calm"}})");
  tree->SetVariable("mood", nullptr);
  EXPECT_FALSE(tree->GetVariable("mood"));
}

// An object variable tells its listeners of a new object or of none, and says nothing when it is given what it holds.
TEST_F(BehaviourTreeTest, AnObjectVariableTellsOnlyOfAChange) {
  const Ref<TreeObject> target = Make<TreeObject>();
  const Ref<TreeInt> first = Make<TreeInt>(1), second = Make<TreeInt>(2);
  int changes = 0;
  target->OnValueChanged.Add([&](Any, Any) { ++changes; });
  target->Set(nullptr);
  EXPECT_EQ(changes, 0) << "none for none";
  target->Set(first);
  target->Set(first);
  EXPECT_EQ(changes, 1) << "the same object again";
  target->Set(second);
  target->Set(nullptr);
  EXPECT_EQ(changes, 3);
  EXPECT_FALSE(target->Get());
}

TEST_F(BehaviourTreeTest, RestartResetsTheDeclaredVariablesInPlace) {
  const Ptr<BehaviourTree> tree = Grow(R"({"$type": "Say", "word": "a"})",
                                       R"({"mood": {"$type": "TreeString", "value": "calm"},
                                          "goal": {"$type": "TreeVec3", "value": [1, 2]}})",
                                       [](BehaviourTree& each) {
                                         each.restartWhenComplete = true;
                                         each.resetValuesOnRestart = true;
                                       });
  int starts = 0;
  int restarts = 0;
  tree->OnStarted.Add([&] { ++starts; });
  tree->OnRestarted.Add([&] { ++restarts; });
  const Ptr<TreeString> mood = tree->GetVariable<TreeString>("mood");
  EXPECT_EQ(tree->GetVariable<TreeVec3>("goal")->Get(), (Vec3{1, 2, 0}));
  std::vector<std::string> changes;
  mood->OnValueChanged.Add([&](Any old, Any now) { changes.push_back(old.ToString() + ">" + now.ToString()); });
  mood->Set("angry");
  tree->SetVariable("goal", Make<TreeBool>(true));  // of another class than the file says
  StepFrames(1);                                    // completes, and restarts in the late pass
  EXPECT_EQ(mood->Get(), "calm");
  EXPECT_TRUE(Same(tree->GetVariable("mood"), mood));
  EXPECT_EQ(tree->GetVariable<TreeVec3>("goal")->Get(), (Vec3{1, 2, 0}));
  EXPECT_THAT(changes, testing::ElementsAre("calm>angry", "angry>calm"));
  StepFrames(2);
  EXPECT_EQ(Story(), "+a a -a +a a -a +a a -a");
  EXPECT_EQ(starts, 0);  // it had started inside AddComponent, before the handler came
  EXPECT_EQ(restarts, 3);
}

TEST_F(BehaviourTreeTest, AConstantMayStandForAVariable) {
  const Ptr<BehaviourTree> tree = Grow(
      R"({"$type": "Sequence", "children": [{"$type": "Wait", "waitTime": 0.1}, {"$type": "Counter", "into": {"value": 5}},
         {"$type": "Say", "word": "done"}]})");
  StepSeconds(0.06);
  EXPECT_EQ(Story(), "");
  StepSeconds(0.06);
  EXPECT_EQ(Story(), "+done done -done");
  EXPECT_TRUE(tree->Variables().empty());
}

}  // namespace
}  // namespace display
