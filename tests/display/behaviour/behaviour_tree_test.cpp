// How a tree runs its tasks: the stock composites, a game's own, conditions and their aborts.
#include "display/behaviour/behaviour_tree_fixture.h"

#include "base/text/text.h"

namespace display {
namespace {

// Each root is grown as a tree of its own and its story compared whole, so the tasks left out are
// checked as well as the order: the first case never tells of "c", as the failing "b" ends the
// sequence.
TEST_F(BehaviourTreeTest, StockTasksRunTheirChildren) {
  struct Case {
    std::string root;
    std::string story;
    TaskStatus status;
  };
  // A Say with `ticks` n tells its word n + 1 times, and is Running for the first n. In the second
  // case frame 1 gives "+a a" and frame 2 "a -a +b b -b", since a sequence starts the next child
  // in the tick that ended the one before.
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
      {R"({"$type": "Repeater", "count": 2, "children": [{"$type": "Say", "word": "a", "fail": true}]})",
       "+a a -a +a a -a", TaskStatus::Failure},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.root);
    const Ptr<BehaviourTree> tree = Grow(each.root);
    // Six frames are more than any case takes; the slowest, a Repeater with a count of 3, needs
    // three. A completed tree stays silent, so the spare frames add nothing.
    StepFrames(6);
    // Story() also empties the story, so the next case starts from nothing.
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
  // OnChildStarted is heard before the child's own start, hence "#0 +a", and once for a child
  // however long it runs. EverySequence goes on past the failing "b" and keeps its Failure.
  // SideBySide does not override its status and ends with that of "b", the last child to end.
  const Case cases[] = {
      // A child that runs for several ticks is started once.
      {R"({"$type": "EverySequence", "children": [{"$type": "Say", "word": "a", "ticks": 1},
         {"$type": "Say", "word": "b", "fail": true}, {"$type": "Say", "word": "c", "ticks": 1}]})",
       "#0 +a a a -a #1 +b b -b #2 +c c c -c", TaskStatus::Failure},
      {R"({"$type": "EveryParallel", "children": [{"$type": "Say", "word": "a"}, {"$type": "Say", "word": "b", "ticks": 1}]})",
       "+a a -a +b b b -b", TaskStatus::Failure},
      {R"({"$type": "EveryParallel"})", "", TaskStatus::Failure},
      {R"({"$type": "SideBySide", "children": [{"$type": "Say", "word": "a"},
         {"$type": "Say", "word": "b", "ticks": 1, "fail": true}]})",
       "+a a -a +b b b -b", TaskStatus::Failure},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.root);
    const Ptr<BehaviourTree> tree = Grow(each.root);
    // EverySequence tells of 2 + 1 + 2 = 5 ticks of its children, which fit into four frames
    // because a child can start in the tick that ended the one before it.
    StepFrames(4);
    EXPECT_EQ(Story(), each.story);
    EXPECT_EQ(tree->Status(), each.status);
  }
}

TEST_F(BehaviourTreeTest, TasksWakeOnceKnowingTheirTree) {
  const Ptr<BehaviourTree> tree =
      Grow(R"({"$type": "Waker"})", "{}", [](BehaviourTree& each) { each.restartWhenComplete = true; });
  // The tree is set to restart whenever it completes, yet three frames tell of a single waking:
  // OnAwake belongs to the life of the task, not to a run.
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

// Each tree runs for two frames, until it is inside a long Say. Then the door flips, and the story
// of exactly one more frame shows whether the condition was asked again and what was aborted.
TEST_F(BehaviourTreeTest, ConditionalAbortsCutTheRunningBranch) {
  struct Case {
    std::string root;
    bool flagBefore;
    std::string storyAfter;
    TaskStatus status;
  };
  const std::string selfAbort = R"({"$type": "Sequence", "abortType": "%", "children": [
      {"$type": "Check", "flag": "door"}, {"$type": "Say", "word": "walk", "ticks": 100}]})";
  const std::string twoChecks = R"({"$type": "Sequence", "abortType": "%", "children": [
      {"$type": "Check", "flag": "door"}, {"$type": "Check", "flag": "key"},
      {"$type": "Say", "word": "walk", "ticks": 100}]})";
  const std::string lowerAbort = R"({"$type": "Selector", "children": [
      {"$type": "Sequence", "abortType": "%", "children": [
        {"$type": "Check", "flag": "door"}, {"$type": "Say", "word": "fight", "ticks": 100}]},
      {"$type": "Say", "word": "patrol", "ticks": 100}]})";
  // Takes the text by value, so the shared template keeps its "%". A text without one would make
  // replace() throw std::out_of_range.
  const auto with = [](std::string text, std::string_view type) { return text.replace(text.find('%'), 1, type); };
  // A watched condition is asked before the running task ticks, so an abort tells "?door -walk"
  // with no "walk" between. When the patrol is cut, "?door" stands only once: the answer that
  // caused the abort is used and not asked for again. Where the abort type does not apply there is
  // no "?door" at all, as the condition is not tested.
  const Case cases[] = {
      // The door closes while the walk runs: the walk is aborted, and the sequence fails on the new answer.
      {with(selfAbort, "Self"), true, "?door -walk", TaskStatus::Failure},
      {with(selfAbort, "Both"), true, "?door -walk", TaskStatus::Failure},
      {with(selfAbort, "None"), true, "walk", TaskStatus::Running},
      {with(selfAbort, "LowerPriority"), true, "walk", TaskStatus::Running},
      // Each of two conditions is watched: the later does not take the earlier's place.
      {with(twoChecks, "Self"), true, "?door -walk", TaskStatus::Failure},
      // The door opens while the patrol runs: the patrol is aborted, and the sequence goes on after its condition.
      {with(lowerAbort, "LowerPriority"), false, "?door -patrol +fight fight", TaskStatus::Running},
      {with(lowerAbort, "Both"), false, "?door -patrol +fight fight", TaskStatus::Running},
      {with(lowerAbort, "Self"), false, "patrol", TaskStatus::Running},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.root);
    // Set before the first frame, because it decides which branch runs: a closed door sends the
    // selector on to the patrol.
    s_Flags["door"] = each.flagBefore;
    s_Flags["key"] = true;
    const Ptr<BehaviourTree> tree = Grow(each.root);
    StepFrames(2);
    // Throws away what the first two frames told, so that the comparison below sees the frame
    // after the flip alone.
    Story();
    s_Flags["door"] = !each.flagBefore;
    StepFrames(1);
    EXPECT_EQ(Story(), each.storyAfter);
    EXPECT_EQ(tree->Status(), each.status);
    // The Say still has most of its 100 ticks left and would tell its word into the next case's
    // story. Stopping may tell of an ending too, which the Story() after it drops.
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
  // Frame 1 tells all but the last "wait": the closed door fails the inner sequence, "knock"
  // succeeds and ends the selector, and the outer sequence moves on in the same tick.
  StepFrames(2);
  EXPECT_EQ(Story(), "?door +knock knock -knock +wait wait wait");
  s_Flags["door"] = true;
  // The open door would now cut in if the condition were still watched; a lone "wait" shows that
  // it was not even asked.
  StepFrames(1);
  EXPECT_EQ(Story(), "wait");
}

}  // namespace
}  // namespace display
