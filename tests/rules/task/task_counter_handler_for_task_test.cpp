/*
 * Counters that follow tasks are tested here: tasks finished, orders done, islands opened by their
 * condition task, and the level of the entity a task is bound to. Each test logs in with prepared
 * tasks, changes a state, a counter or a level, settles, and reads the counters. Those marked
 * `dynamic` are kept per entity, so they are read with its uid.
 */
#include "orvanta/task/counter/task_counter_manager.h"
#include "rules/common.h"
#include "rules/table/tasks.schema.h"
#include "support/rules/game_logic_test.h"
#include "tarnwick/table/logic_code.schema.h"

namespace rules {
namespace {

constexpr int64_t kBoundLevel = tarnwick::table::DynamicPropertyCode::LEVEL;

/// Order 5 lets the player sail to island 8, and task 7 to island 9; task 6 follows the level of the plot it is bound
/// to.
class TaskCounters : public GameLogicTest {
 protected:
  void SetUp() override { StartGame({TypeRegistry::Find("Project.Task.TaskCounterHandlerForTask")}); }
  // Part of the game's start, since the handler reads the islands when it starts.
  std::string BaseContent() const override {
    return GameLogicTest::BaseContent() + R"(
entity Plot = 20
table CounterTypeTable
  Finished = 1070001
  OfType = 1000007
  Unlocked = 1000008
  Reached = 1010001  dynamic
  Under = 1010002  dynamic
table CounterTable
  Finished5 = 7600  type=Finished link=["5"]
  Orders = 7601  type=OfType link=["12001"]
  Island8 = 7602  type=Unlocked link=["8"]
  Island9 = 7605  type=Unlocked link=["9"]
  BoundLevel = 7603  type=Reached
  BoundUnder = 7604  type=Under
table TaskTable
  5  type=TaskTypeCode.ORDER counter=[Catches] counter_value=[1]
  6
  7  counter=[Catches] counter_value=[5]
table IslandTable
  8  condition=5
  9  condition=7
)";
  }
  // The change is committed on the worker, and the counters follow only once `Settle` has run.
  void SetState(Tid tid, TaskState state) {
    CommitOnWorker([&] { Tasks().GetTask(tid)->SetState(state); });
    Settle();
  }
};

TEST_F(TaskCounters, AnOrderThatEndsIsCountedAndItsIslandOpensAtItsCompletion) {
  LogIn({}, {MakeTask(5)});
  SetState(5, TaskState::Complete);
  EXPECT_EQ(Counted("Island8"), 1);
  EXPECT_EQ(Counted("Finished5"), 0);
  EXPECT_EQ(Counted("Orders"), 0) << "an order of its type is counted once it is over";
  SetState(5, TaskState::Over);
  EXPECT_EQ(Counted("Finished5"), 1);
  EXPECT_EQ(Counted("Orders"), 1);
  // The island was already counted at `Complete`; ending the task must not count it a second time.
  EXPECT_EQ(Counted("Island8"), 1);
}

TEST_F(TaskCounters, AnIslandOpensWhenACounterOfItsCompletedConditionMoves) {
  LogIn({}, {MakeTask(5, TaskState::Complete), MakeTask(7)}, {{"Catches", 1}});
  Settle();
  // Reset by hand, so that a 1 below can only come from the catch added next. That catch makes
  // two, enough for task 5, which needs 1, but not for task 7, which needs 5.
  CommitOnWorker([&] { TaskCounterManager::Instance()->GetCounter(Id("Island8"))->SetValue(0); });
  CommitOnWorker([&] { TaskCounterManager::Instance()->Add(kCatchType, 1, {}, {}); });
  Settle();
  EXPECT_EQ(Counted("Island8"), 1);
  EXPECT_EQ(Tasks().GetTask(5)->GetState(), TaskState::Complete) << "with no change of state";
  EXPECT_EQ(Counted("Island9"), 0) << "its condition is still running";
}

TEST_F(TaskCounters, ATaskAlreadyOverIsCountedAsOverButNotAsFinishedAgain) {
  LogIn({}, {MakeTask(5, TaskState::Over)});
  Settle();
  // The login sets this counter from the state it finds, whereas `Orders` moves only when a task
  // ends during play.
  EXPECT_EQ(Counted("Finished5"), 1);
  EXPECT_EQ(Counted("Orders"), 0);
}

TEST_F(TaskCounters, ABoundTaskFollowsItsEntitysLevelUntilItEnds) {
  const Ref<Entity> plot = AddEntity("Plot", {{kBoundLevel, int64_t{4}}});
  Ref<Task> task = MakeTask(6);
  // The binding has to be in place before the login, which is where the counters first take the
  // entity's level.
  task->SetDynamicId(plot->Uid());
  LogIn({}, {task});
  Settle();
  EXPECT_EQ(Counted("BoundLevel", plot->Uid()), 4);
  // This counter holds the negative of the level plus one: 4 gives -5, 6 gives -7, and a released
  // level of 0 gives -1.
  EXPECT_EQ(Counted("BoundUnder", plot->Uid()), -5);
  OnWorker([&] {
    // Only the event is raised and the entity's own map still says 4, so the 6 read below is the
    // value that the event carried.
    TarnwickManager::Instance()->DynamicPropertyChangeEvent.Raise(plot, kBoundLevel, Any(int64_t{6}), false);
  });
  Settle();
  EXPECT_EQ(Counted("BoundLevel", plot->Uid()), 6);
  EXPECT_EQ(Counted("BoundUnder", plot->Uid()), -7);
  SetState(6, TaskState::Over);
  EXPECT_EQ(Counted("BoundLevel", plot->Uid()), 0);
  EXPECT_EQ(Counted("BoundUnder", plot->Uid()), -1);
  OnWorker([&] {
    TarnwickManager::Instance()->DynamicPropertyChangeEvent.Raise(plot, kBoundLevel, Any(int64_t{8}), false);
  });
  Settle();
  EXPECT_EQ(Counted("BoundLevel", plot->Uid()), 0) << "an ended task follows its entity no more";
}

TEST_F(TaskCounters, ABoundTaskWhoseListGoesLetsGoOfItsEntitysLevel) {
  const Ref<Entity> plot = AddEntity("Plot", {{kBoundLevel, int64_t{4}}});
  Ref<Task> task = MakeTask(6);
  task->SetDynamicId(plot->Uid());
  LogIn({}, {task});
  Settle();
  ASSERT_EQ(Counted("BoundLevel", plot->Uid()), 4);
  // The task leaves the map without ever reaching `Over`, so the release must come from the
  // removal itself and not from a change of state.
  CommitOnWorker([] { Tasks().GetTaskMap()->DelItem(6); });
  Settle();
  EXPECT_EQ(Counted("BoundLevel", plot->Uid()), 0);
  EXPECT_EQ(Counted("BoundUnder", plot->Uid()), -1);
}

}  // namespace
}  // namespace rules
