/*
 * Checks how a total is turned into a level, how that level is written into storages, and how
 * TaskWaiter moves along a line of tasks. WalkLevels is tested on plain numbers, without the
 * fixture. The waiter tests log in with tasks in chosen states, call Start with a line of tids and
 * then feed Step with state changes, reading Current after each move.
 */
#include "project/bound/tasks/task_waiter.h"
#include "project/common.h"

#include "binding/provider/storage/storage.h"
#include "engine/scene/scene_object.h"
#include "orvanta/task/task_manager.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

TEST(LevelWalk, ATotalReachesEachThresholdItEqualsAndStandsInsideTheNextLevel) {
  // The thresholds are totals from zero, not sizes of levels. A total of 45 passes 10 and 30, so
  // the level is 2, with 45 - 30 = 15 reached of a span of 60 - 30 = 30. At or beyond the last
  // threshold the result is 1 of 1 with top set, which reads as a full bar and leaves no span of
  // zero.
  constexpr int64_t kThresholds[] = {10, 30, 60};
  struct Case {
    int64_t total;
    int64_t level, inLevel, span;
    bool top;
  };
  for (const Case& each : {Case{0, 0, 0, 10, false}, Case{9, 0, 9, 10, false}, Case{10, 1, 0, 20, false},
                           Case{45, 2, 15, 30, false}, Case{60, 3, 1, 1, true}, Case{99, 3, 1, 1, true}}) {
    const LevelReached reached = WalkLevels(kThresholds, each.total);
    EXPECT_EQ((std::vector<int64_t>{reached.level, reached.inLevel, reached.span}),
              (std::vector<int64_t>{each.level, each.inLevel, each.span}))
        << each.total;
    EXPECT_EQ(reached.top, each.top) << each.total;
  }
}

/// Tasks 81, 82 and 83 in a line.
class Waiter : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    Install(R"(
      table TaskTable
        First = 81
        Second = 82
        Third = 83
    )");
    Step(3);
  }
  static Ptr<Task> TaskOf(Tid tid) { return Tasks().GetTask(tid); }
};

TEST_F(Waiter, ItStandsAtTheFirstTaskNotOverAndStepsOnlyWhenThatOneIsOver) {
  LogIn({}, {MakeTask(81, TaskState::Over), MakeTask(82), MakeTask(83, TaskState::Over)});
  TaskWaiter waiter;
  waiter.Start({81, 82, 83});
  EXPECT_EQ(waiter.Current(), 82);
  EXPECT_TRUE(waiter.Waiting());
  EXPECT_FALSE(waiter.Step(TaskOf(83), TaskState::Over)) << "another task";
  EXPECT_FALSE(waiter.Step(TaskOf(82), TaskState::CompleteInput)) << "not over";
  EXPECT_FALSE(waiter.Step(nullptr, TaskState::Over));
  EXPECT_EQ(waiter.Current(), 82);
  // The instance of 82 is not over itself; Step goes by the state passed in. It then skips 83,
  // which its instance shows as over, and 0 marks the end of the line.
  EXPECT_TRUE(waiter.Step(TaskOf(82), TaskState::Over));
  EXPECT_EQ(waiter.Current(), 0) << "the third was over already";
  EXPECT_FALSE(waiter.Waiting());
  EXPECT_FALSE(waiter.Step(TaskOf(82), TaskState::Over)) << "nothing is waited for any more";

  waiter.Start({83, 81});
  EXPECT_EQ(waiter.Current(), 0) << "a new line, all over";
}

TEST_F(Waiter, ANewLineStartsFromItsOwnFirstTask) {
  LogIn({}, {MakeTask(81), MakeTask(82), MakeTask(83)});
  TaskWaiter waiter;
  waiter.Start({81, 82});
  ASSERT_TRUE(waiter.Step(TaskOf(81), TaskState::Over));
  EXPECT_EQ(waiter.Current(), 82);
  // Start drops what was left of the old line: 82 was still awaited, and now 83 is. An empty line
  // waits for nothing.
  waiter.Start({83, 81});
  EXPECT_EQ(waiter.Current(), 83);
  waiter.Start({});
  EXPECT_FALSE(waiter.Waiting());
}

TEST(WaiterWithoutTasks, WaitsForNothing) {
  // This test uses no fixture because it needs the manager to be absent. Start must then leave
  // nothing to wait for, even with tids given.
  ASSERT_FALSE(TaskManager::Instance());
  TaskWaiter waiter;
  waiter.Start({81, 82});
  EXPECT_EQ(waiter.Current(), 0);
  EXPECT_FALSE(waiter.Waiting());
}

TEST_F(Waiter, ALevelIsWrittenIntoTheStoragesThatAreSetAndTheTopOnlyOnceReached) {
  const Ptr<SceneObject> object = SceneObject::Create("Level");
  const auto inLevel = object->AddComponent<DPStorageForInt64>();
  const auto span = object->AddComponent<DPStorageForInt64>();
  const auto top = object->AddComponent<DPStorageForBool>();
  WriteLevel({.level = 4, .inLevel = 1, .span = 1, .top = true}, inLevel, span, top);
  EXPECT_EQ(Cast<Int64>(inLevel->Value())->Value(), 1);
  EXPECT_EQ(Cast<Int64>(span->Value())->Value(), 1);
  EXPECT_TRUE(Cast<Boolean>(top->Value())->Value());
  // Points and span are overwritten at each write, but a top of false is not written, so a mark
  // once set stays.
  WriteLevel({.level = 0, .inLevel = 50, .span = 300, .top = false}, inLevel, span, top);
  EXPECT_EQ(Cast<Int64>(inLevel->Value())->Value(), 50);
  EXPECT_EQ(Cast<Int64>(span->Value())->Value(), 300);
  EXPECT_TRUE(Cast<Boolean>(top->Value())->Value()) << "the top stays marked when the points fall back";
  // A null storage is skipped: the points keep 50 from the write before, while the span takes 9.
  WriteLevel({.level = 1, .inLevel = 7, .span = 9, .top = false}, nullptr, span, nullptr);
  EXPECT_EQ(Cast<Int64>(inLevel->Value())->Value(), 50);
  EXPECT_EQ(Cast<Int64>(span->Value())->Value(), 9);
}

}  // namespace
}  // namespace project
