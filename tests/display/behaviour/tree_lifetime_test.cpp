// A tree from its start to its end: tasks that destroy trees, inactive objects, pauses, and a game's own manager.
#include "display/behaviour/behaviour_tree_fixture.h"

#include "base/text/text.h"

namespace display {
namespace {

TEST_F(BehaviourTreeTest, TaskThatDestroysItsTree) {
  struct Case {
    std::string fields;
    std::string story;
    bool survives;
  };
  // Destroyed at once, the tree lets go in the middle of its tick and aborts what ran; destroyed at the end of the
  // updates, it finishes its tick. A restart in the middle of the tick also aborts what ran, once the tick is over.
  const Case cases[] = {
      {R"("now": true)", "destroy -destroy", false},
      {R"("now": false)", "destroy -destroy +after after -after", false},
      {R"("restart": true)", "destroy -destroy destroy -destroy", true},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.fields);
    int restarts = 0;
    const Weak<BehaviourTree> tree =
        Grow(Format(R"({{"$type": "Sequence", "children": [{{"$type": "DestroyOwner", {0}}},
                       {{"$type": "Say", "word": "after"}}]}})",
                    each.fields),
             "{}", [&](BehaviourTree& grown) { grown.OnRestarted.Add([&] { ++restarts; }); });
    const Weak<SceneObject> object = tree->Owner();
    StepFrames(2);
    EXPECT_EQ(static_cast<bool>(object), each.survives);
    EXPECT_EQ(Story(), each.story);
    EXPECT_EQ(restarts, each.survives ? 2 : 0);
    if (object) DestroyNow(object);
  }
  EXPECT_THAT(log.Errors(), testing::IsEmpty());
}

TEST_F(BehaviourTreeTest, ATaskMayDestroyAnotherTreeThatWouldTickLater) {
  const Ptr<BehaviourTree> first =
      Grow(R"({"$type": "DestroyOwner", "now": true, "other": "victim"})", R"({"victim": {"$type": "TreeObject"}})");
  const Weak<BehaviourTree> second = Grow(R"({"$type": "Say", "word": "second", "ticks": 100})");
  first->SetVariableValue("victim", second->Owner());
  StepFrames(2);
  EXPECT_EQ(Story(), "destroy -destroy");
  EXPECT_FALSE(second);
  EXPECT_TRUE(first->Owner());
}

TEST_F(BehaviourTreeTest, NoTreeOfAnInactiveObjectTicks) {
  for (const bool pause : {false, true}) {
    SCOPED_TRACE(pause);
    const Ptr<BehaviourTree> tree = Grow(R"({"$type": "Say", "word": "a", "ticks": 100})", "{}",
                                         [&](BehaviourTree& each) { each.pauseWhenDisabled = pause; });
    StepFrames(1);
    Story();
    tree->Owner()->SetActive(false);
    StepFrames(3);
    EXPECT_EQ(Story(), pause ? "" : "-a");
    EXPECT_EQ(tree->GetState(), pause ? BehaviourTree::State::Paused : BehaviourTree::State::Stopped);
    tree->Owner()->SetActive(true);
    StepFrames(1);
    // A paused tree goes on with its running task; a stopped one starts again.
    EXPECT_EQ(Story(), pause ? "a" : "+a a");
    DestroyNow(tree->Owner());
    Story();
  }
}

TEST_F(BehaviourTreeTest, PausingKeepsTheRunningTaskAndItsTime) {
  const Ptr<BehaviourTree> tree = Grow(R"({"$type": "Sequence", "children": [{"$type": "Say", "word": "a", "ticks": 3},
      {"$type": "Wait", "waitTime": 0.5}, {"$type": "Say", "word": "b"}]})",
                                       "{}", [](BehaviourTree& each) { each.pauseWhenDisabled = true; });
  StepFrames(2);
  EXPECT_EQ(Story(), "+a a a");
  BehaviourManager::Instance()->DisableTree(tree, true);
  StepFrames(5);
  tree->Start();
  StepFrames(2);
  EXPECT_EQ(Story(), "a a -a");
  // The wait began in that last frame; a pause in the middle is not part of it.
  StepSeconds(0.3);
  tree->SetEnabled(false);
  StepSeconds(2);
  tree->SetEnabled(true);
  StepSeconds(0.18);
  EXPECT_EQ(Story(), "");
  StepSeconds(0.04);
  EXPECT_EQ(Story(), "+b b -b");
}

// A tree written without a root has nothing to run: it fails on its first tick.
TEST_F(BehaviourTreeTest, ATreeWithoutARootFailsAtOnce) {
  const Ptr<BehaviourTree> tree = Grow("null");
  StepFrames(1);
  EXPECT_EQ(tree->GetState(), BehaviourTree::State::Completed);
  EXPECT_EQ(tree->Status(), TaskStatus::Failure);
}

TEST_F(BehaviourTreeTest, StartsOnlyWhenAskedOrEnabled) {
  const Ptr<BehaviourTree> tree =
      Grow(R"({"$type": "Say", "word": "a"})", "{}", [](BehaviourTree& each) { each.startWhenEnabled = false; });
  StepFrames(2);
  EXPECT_EQ(Story(), "");
  tree->Start();
  StepFrames(1);
  EXPECT_EQ(Story(), "+a a -a");
}

/// Moves every tree into the late pass, as a game may.
class LateBehaviourManager : public BehaviourManager {
  REFLECTED(LateBehaviourManager);

  void OnUpdate() override {}
  void OnLateUpdate() override {
    Tick();
    LateTick();
  }
};
DESCRIBE(LateBehaviourManager, "Test");

class UpdateTeller : public Component {
  REFLECTED(UpdateTeller);

  void OnUpdate() override { Tell("update"); }
};
DESCRIBE(UpdateTeller, "Test");

TEST_F(BehaviourTreeTest, AGameManagerTakesOverAndTicksLate) {
  const Ptr<BehaviourTree> tree = Grow(R"({"$type": "Say", "word": "a", "ticks": 100})");
  const Weak<BehaviourManager> made = BehaviourManager::Instance();
  ASSERT_TRUE(made);
  const Ptr<SceneObject> host = SceneObject::Create("Host");
  const Ptr<BehaviourManager> own = host->AddComponent<LateBehaviourManager>();
  EXPECT_TRUE(Same(BehaviourManager::Instance(), own));
  host->AddComponent<UpdateTeller>();
  StepFrames(2);
  EXPECT_FALSE(made);
  EXPECT_EQ(Story(), "update +a a update a");

  own->DisableTree(tree, false);
  EXPECT_EQ(Story(), "-a");
  own->Restart(tree);
  StepFrames(1);
  EXPECT_EQ(Story(), "update +a a");
}

}  // namespace
}  // namespace display
