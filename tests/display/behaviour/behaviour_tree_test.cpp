#include "display/behaviour/behaviour_manager.h"
#include "display/common.h"

#include "base/text/text.h"
#include "engine/assets/assets.h"
#include "engine/assets/scenes.h"
#include "support/engine/engine_test.h"
#include "support/engine/temp_content.h"

namespace display {
namespace {

using testing::HasSubstr;

std::vector<std::string> s_Story;
std::map<std::string, bool> s_Flags;

void Tell(std::string line) { s_Story.push_back(std::move(line)); }

/// "+word" as it starts, "word" at each tick, "-word" as it ends. It runs for `ticks` ticks after the first.
class Say : public ActionTask {
  REFLECTED(Say);

 public:
  std::string word;
  int32_t ticks = 0;
  bool fail = false;

 private:
  void OnStart() override {
    m_Left = ticks;
    Tell("+" + word);
  }
  TaskStatus OnTick() override {
    Tell(word);
    if (m_Left-- > 0) return TaskStatus::Running;
    return fail ? TaskStatus::Failure : TaskStatus::Success;
  }
  void OnEnd() override { Tell("-" + word); }

  int32_t m_Left = 0;
};
DESCRIBE(Say, "Test").Field(FIELD(word)).Field(FIELD(ticks)).Field(FIELD(fail));

class Check : public ConditionalTask {
  REFLECTED(Check);

  std::string flag;

  TaskStatus OnTick() override {
    Tell("?" + flag);
    return s_Flags[flag] ? TaskStatus::Success : TaskStatus::Failure;
  }
};
DESCRIBE(Check, "Test").Field(FIELD(flag));

/// Destroys its own tree's object in its tick, or the `other` one, at once or at the end of the updates; or restarts
/// its tree.
class DestroyOwner : public ActionTask {
  REFLECTED(DestroyOwner);

  bool now = false;
  bool restart = false;
  Ref<TreeObject> other;

  TaskStatus OnTick() override {
    Tell("destroy");
    if (restart) {
      Tree()->Restart();
      return TaskStatus::Success;
    }
    const Ptr<SceneObject> victim = other ? other->GetAs<SceneObject>() : Owner();
    now ? DestroyNow(victim) : Destroy(victim);
    return TaskStatus::Success;
  }
  void OnEnd() override { Tell("-destroy"); }
};
DESCRIBE(DestroyOwner, "Test").Field(FIELD(now)).Field(FIELD(restart)).Field(FIELD(other));

/// Counts its own starts, which shows that it is the same object from run to run, and writes the count out.
class Counter : public ActionTask {
  REFLECTED(Counter);

 public:
  Ref<TreeInt> into;

 private:
  void OnStart() override {
    ++m_Starts;
    if (into) into->Set(m_Starts);
  }

  int32_t m_Starts = 0;
};
DESCRIBE(Counter, "Test").Field(FIELD(into));

/// As a game derives one.
class TestLong : public TreeVariableOf<int64_t> {
  REFLECTED(TestLong);
};
DESCRIBE(TestLong, "Test");

/// Runs every child, one after another; fails when any failed. A game's composite, on the parent protocol alone.
class EverySequence : public Composite {
  REFLECTED(EverySequence);

  int CurrentChildIndex() const override { return m_Index; }
  bool CanExecute() const override { return m_Index < std::ssize(Children()); }
  void OnChildExecuted(int, TaskStatus status) override {
    ++m_Index;
    if (m_Status != TaskStatus::Failure) m_Status = status;
  }
  TaskStatus OverrideStatus(TaskStatus) override {
    return m_Index < std::ssize(Children()) ? TaskStatus::Running : m_Status;
  }
  void OnConditionalAbort(int childIndex) override {
    m_Index = childIndex;
    m_Status = TaskStatus::Inactive;
  }
  void OnEnd() override { OnConditionalAbort(0); }

  int m_Index = 0;
  TaskStatus m_Status = TaskStatus::Inactive;
};
DESCRIBE(EverySequence, "Test");

/// Runs every child side by side, and then fails whatever they did.
class EveryParallel : public Composite {
  REFLECTED(EveryParallel);

  void OnAwake() override { m_Statuses.assign(Children().size(), TaskStatus::Inactive); }
  bool CanRunParallelChildren() const override { return true; }
  int CurrentChildIndex() const override { return m_Index; }
  bool CanExecute() const override { return m_Index < std::ssize(Children()); }
  void OnChildStarted(int childIndex) override {
    m_Statuses[childIndex] = TaskStatus::Running;
    ++m_Index;
  }
  void OnChildExecuted(int childIndex, TaskStatus status) override { m_Statuses[childIndex] = status; }
  TaskStatus OverrideStatus(TaskStatus) override {
    return std::ranges::count(m_Statuses, TaskStatus::Running) > 0 ? TaskStatus::Running : TaskStatus::Failure;
  }
  void OnEnd() override {
    m_Index = 0;
    std::ranges::fill(m_Statuses, TaskStatus::Inactive);
  }

  int m_Index = 0;
  std::vector<TaskStatus> m_Statuses;
};
DESCRIBE(EveryParallel, "Test");

/// Tells that it woke, and where.
class Waker : public ActionTask {
  REFLECTED(Waker);

  void OnAwake() override { Tell(Format("awake on {0} in {1}", Owner()->Name(), Tree()->GetTypeInfo().Name())); }
};
DESCRIBE(Waker, "Test");

class BehaviourTreeTest : public EngineTest {
 protected:
  BehaviourTreeTest() {
    s_Story.clear();
    s_Flags.clear();
  }

  Ref<TreeAsset> WriteTree(std::string_view root, std::string_view variables = "{}") {
    const std::string name = Format("t{0}", ++m_Files);
    content.Write(name + ".tree", Format(R"({{"variables": {0}, "root": {1}}})", variables, root));
    return Assets::Require<TreeAsset>(name);
  }

  Ptr<BehaviourTree> Grow(std::string_view root, std::string_view variables = "{}",
                          const std::function<void(BehaviourTree&)>& prepare = {}) {
    const Ref<TreeAsset> asset = WriteTree(root, variables);
    const Ptr<SceneObject> object = SceneObject::Create(Format("Walker{0}", m_Files));
    return object->AddComponent<BehaviourTree>([&](BehaviourTree& tree) {
      tree.tree = asset;
      if (prepare) prepare(tree);
    });
  }

  /// What the tasks told since the last call, one line for each frame.
  static std::string Story() { return Join(std::exchange(s_Story, {}), " "); }

  TempContent content;
  int m_Files = 0;
};

TEST_F(BehaviourTreeTest, StockTasksRunTheirChildren) {
  struct Case {
    std::string root;
    std::string story;
    TaskStatus status;
  };
  const Case cases[] = {
      {R"({"$type": "Sequence", "children": [{"$type": "Say", "word": "a"}, {"$type": "Say", "word": "b", "fail": true},
         {"$type": "Say", "word": "c"}]})",
       "+a a -a +b b -b", TaskStatus::Failure},
      {R"({"$type": "Sequence", "children": [{"$type": "Say", "word": "a", "ticks": 1}, {"$type": "Say", "word": "b"}]})",
       "+a a a -a +b b -b", TaskStatus::Success},
      {R"({"$type": "Selector", "children": [{"$type": "Say", "word": "a", "fail": true}, {"$type": "Say", "word": "b"},
         {"$type": "Say", "word": "c"}]})",
       "+a a -a +b b -b", TaskStatus::Success},
      {R"({"$type": "Sequence"})", "", TaskStatus::Success},
      {R"({"$type": "Selector"})", "", TaskStatus::Failure},
      // A failing child ends a parallel at once, and the others are aborted.
      {R"({"$type": "Parallel", "children": [{"$type": "Say", "word": "a", "ticks": 5},
         {"$type": "Say", "word": "b", "fail": true}]})",
       "+a a +b b -b -a", TaskStatus::Failure},
      {R"({"$type": "Parallel", "children": [{"$type": "Say", "word": "a"}, {"$type": "Say", "word": "b", "ticks": 1}]})",
       "+a a -a +b b b -b", TaskStatus::Success},
      {R"({"$type": "ParallelSelector", "children": [{"$type": "Say", "word": "a", "fail": true},
         {"$type": "Say", "word": "b", "ticks": 5}, {"$type": "Say", "word": "c"}]})",
       "+a a -a +b b +c c -c -b", TaskStatus::Success},
      {R"({"$type": "ParallelSelector", "children": [{"$type": "Say", "word": "a", "fail": true}]})", "+a a -a",
       TaskStatus::Failure},
      {R"({"$type": "Inverter", "children": [{"$type": "Say", "word": "a"}]})", "+a a -a", TaskStatus::Failure},
      {R"({"$type": "Inverter", "children": [{"$type": "Say", "word": "a", "fail": true}]})", "+a a -a",
       TaskStatus::Success},
      {R"({"$type": "Inverter"})", "", TaskStatus::Failure},
      // One run a tick, so that an instant child cannot keep the tree in one tick.
      {R"({"$type": "Repeater", "count": 3, "children": [{"$type": "Say", "word": "a"}]})", "+a a -a +a a -a +a a -a",
       TaskStatus::Success},
      {R"({"$type": "Repeater", "count": 3, "endOnFailure": true, "children": [{"$type": "Say", "word": "a", "fail": true}]})",
       "+a a -a", TaskStatus::Failure},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.root);
    const Ptr<BehaviourTree> tree = Grow(each.root);
    StepFrames(6);
    EXPECT_EQ(Story(), each.story);
    EXPECT_EQ(tree->Status(), each.status);
    EXPECT_EQ(tree->GetState(), BehaviourTree::State::Completed);
  }
  EXPECT_THAT(log.Errors(), testing::IsEmpty());
}

TEST_F(BehaviourTreeTest, AGamesCompositesNeedOnlyTheParentProtocol) {
  struct Case {
    std::string root;
    std::string story;
    TaskStatus status;
  };
  const Case cases[] = {
      {R"({"$type": "EverySequence", "children": [{"$type": "Say", "word": "a"}, {"$type": "Say", "word": "b", "fail": true},
         {"$type": "Say", "word": "c", "ticks": 1}]})",
       "+a a -a +b b -b +c c c -c", TaskStatus::Failure},
      {R"({"$type": "EveryParallel", "children": [{"$type": "Say", "word": "a"}, {"$type": "Say", "word": "b", "ticks": 1}]})",
       "+a a -a +b b b -b", TaskStatus::Failure},
      {R"({"$type": "EveryParallel"})", "", TaskStatus::Failure},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.root);
    const Ptr<BehaviourTree> tree = Grow(each.root);
    StepFrames(4);
    EXPECT_EQ(Story(), each.story);
    EXPECT_EQ(tree->Status(), each.status);
  }
}

TEST_F(BehaviourTreeTest, TasksWakeOnceKnowingTheirTree) {
  const Ptr<BehaviourTree> tree =
      Grow(R"({"$type": "Waker"})", "{}", [](BehaviourTree& each) { each.restartWhenComplete = true; });
  StepFrames(3);
  EXPECT_EQ(Story(), Format("awake on {0} in BehaviourTree", tree->Owner()->Name()));
  EXPECT_TRUE(Same(At(tree->Tasks(), 0)->Tree(), tree));
}

TEST_F(BehaviourTreeTest, RepeatsForEverOncePerTick) {
  const Ptr<BehaviourTree> tree =
      Grow(R"({"$type": "Repeater", "repeatForever": true, "children": [{"$type": "Say", "word": "a"}]})");
  StepFrames(3);
  EXPECT_EQ(Story(), "+a a -a +a a -a +a a -a");
  EXPECT_EQ(tree->Status(), TaskStatus::Running);
}

TEST_F(BehaviourTreeTest, ConditionalAbortsCutTheRunningBranch) {
  struct Case {
    std::string root;
    bool flagBefore;
    std::string storyAfter;
    TaskStatus status;
  };
  const std::string selfAbort = R"({"$type": "Sequence", "abortType": "%", "children": [
      {"$type": "Check", "flag": "door"}, {"$type": "Say", "word": "walk", "ticks": 100}]})";
  const std::string lowerAbort = R"({"$type": "Selector", "children": [
      {"$type": "Sequence", "abortType": "%", "children": [
        {"$type": "Check", "flag": "door"}, {"$type": "Say", "word": "fight", "ticks": 100}]},
      {"$type": "Say", "word": "patrol", "ticks": 100}]})";
  const auto with = [](std::string text, std::string_view type) { return text.replace(text.find('%'), 1, type); };
  const Case cases[] = {
      // The door closes while the walk runs: the walk is aborted, and the sequence fails on the new answer.
      {with(selfAbort, "Self"), true, "?door -walk", TaskStatus::Failure},
      {with(selfAbort, "Both"), true, "?door -walk", TaskStatus::Failure},
      {with(selfAbort, "None"), true, "walk", TaskStatus::Running},
      {with(selfAbort, "LowerPriority"), true, "walk", TaskStatus::Running},
      // The door opens while the patrol runs: the patrol is aborted, and the sequence goes on after its condition.
      {with(lowerAbort, "LowerPriority"), false, "?door -patrol +fight fight", TaskStatus::Running},
      {with(lowerAbort, "Both"), false, "?door -patrol +fight fight", TaskStatus::Running},
      {with(lowerAbort, "Self"), false, "patrol", TaskStatus::Running},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.root);
    s_Flags["door"] = each.flagBefore;
    const Ptr<BehaviourTree> tree = Grow(each.root);
    StepFrames(2);
    Story();
    s_Flags["door"] = !each.flagBefore;
    StepFrames(1);
    EXPECT_EQ(Story(), each.storyAfter);
    EXPECT_EQ(tree->Status(), each.status);
    tree->Stop();
    Story();
  }
}

TEST_F(BehaviourTreeTest, ConditionsAreWatchedOnlyWhileTheirBranchCounts) {
  // Once the selector has ended, the condition of its first child is no longer tested.
  s_Flags["door"] = false;
  Grow(R"({"$type": "Sequence", "children": [
      {"$type": "Selector", "children": [
        {"$type": "Sequence", "abortType": "LowerPriority", "children": [{"$type": "Check", "flag": "door"}]},
        {"$type": "Say", "word": "knock"}]},
      {"$type": "Say", "word": "wait", "ticks": 100}]})");
  StepFrames(2);
  EXPECT_EQ(Story(), "?door +knock knock -knock +wait wait wait");
  s_Flags["door"] = true;
  StepFrames(1);
  EXPECT_EQ(Story(), "wait");
}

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
  EXPECT_THROW(tree->SetVariableValue("count", std::string("many")), CastError);
  EXPECT_THROW(tree->SetVariableValue("self", 3), CastError);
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

TEST_F(BehaviourTreeTest, LoadsAsynchronouslyAfterItsObject) {
  bool started = false;
  const Ptr<BehaviourTree> tree =
      Grow(R"({"$type": "Say", "word": "a"})", R"({"mood": {"$type": "TreeString", "value": "calm"}})",
           [&](BehaviourTree& each) {
             each.asynchronousLoad = true;
             each.OnStarted.Add([&] { started = true; });
           });
  EXPECT_EQ(tree->GetState(), BehaviourTree::State::Loading);
  EXPECT_FALSE(tree->GetVariable("mood"));
  EXPECT_FALSE(started);
  StepFrames(1);
  EXPECT_TRUE(started);
  EXPECT_EQ(tree->GetVariable<TreeString>("mood")->Get(), "calm");
  EXPECT_EQ(Story(), "+a a -a");
}

TEST_F(BehaviourTreeTest, RunsFromASceneFile) {
  content.Write("walk.tree", R"({"root": {"$type": "Say", "word": "a", "ticks": 100}})");
  content.Write("walk.scene", R"({"objects": {"Walker": {"components": {
      "BehaviourTree": {"tree": "walk", "pauseWhenDisabled": true}}}}})");
  const Ptr<BehaviourTree> tree = Scenes::Load("walk")->Roots().at(0)->FindComponent<BehaviourTree>();
  StepFrames(1);
  EXPECT_EQ(Story(), "+a a");
  EXPECT_TRUE(tree->pauseWhenDisabled);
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

TEST_F(BehaviourTreeTest, BadFilesSayWhere) {
  struct Case {
    std::string file;
    std::string error;
  };
  const Case cases[] = {
      {R"({"root": {"$type": "Nothing"}})", "root (Nothing): there is no type \"Nothing\""},
      {R"({"root": {"$type": "TreeInt"}})", "TreeInt is no TreeTask"},
      {R"({"root": {"word": "a"}})", "root: a task says its class in \"$type\""},
      {R"({"root": {"$type": "Say", "colour": "red"}})", "root (Say): field colour: Say has no such field"},
      {R"({"root": {"$type": "Say", "children": []}})", "root (Say): it has no children"},
      {R"({"root": {"$type": "Inverter", "children": [{"$type": "Say"}, {"$type": "Say"}]}})",
       "it takes at most 1 child"},
      {R"({"root": {"$type": "Sequence", "children": [{"$type": "Counter", "into": "count"}]}})",
       "root.children[0] (Counter): field into: the tree has no variable \"count\""},
      {R"({"variables": {"count": {"$type": "TreeFloat"}}, "root": {"$type": "Counter", "into": "count"}})",
       "\"count\" is a TreeFloat, not a TreeInt"},
      {R"({"variables": {"count": {"value": 1}}})", "must say which TreeVariable"},
      {R"({"variables": {"count": {"$type": "TreeInt", "value": "x"}}})", "count: field value"},
      {R"({"root": {"$type": "Sequence", "abortType": "Sometimes"}})", "AbortType has no value \"Sometimes\""},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.file);
    const std::string name = Format("bad{0}", ++m_Files);
    content.Write(name + ".tree", each.file);
    try {
      Assets::Require<TreeAsset>(name);
      ADD_FAILURE() << "no error";
    } catch (const ContentError& error) {
      EXPECT_THAT(error.what(), HasSubstr(name + ".tree"));
      EXPECT_THAT(error.what(), HasSubstr(each.error));
    }
  }
}

class OwnTreeAsset : public TreeAsset {
  REFLECTED(OwnTreeAsset);
};
DESCRIBE(OwnTreeAsset, "Test");

TEST_F(BehaviourTreeTest, AGameMayGiveItsTreesAClassOfItsOwn) {
  content.Write("own.tree", R"({"$type": "OwnTreeAsset", "root": {"$type": "Say", "word": "a"}})");
  EXPECT_TRUE(Is<OwnTreeAsset>(Assets::Require<TreeAsset>("own")));
  const AssetFile file{"plain.tree", R"({"root": {"$type": "Say", "word": "a"}})"};
  EXPECT_TRUE(Is<OwnTreeAsset>(TreeAsset::Read(file, TypeOf<OwnTreeAsset>())));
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
