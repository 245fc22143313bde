/*
 * Checks the achievement providers one at a time, bound to given values instead of a screen. Each
 * test logs in with a chosen set of tasks already over, binds a provider, then puts further tasks
 * over and compares the list or count. The tables hold two deliberate oddities, a task with two
 * next tasks and a task with two front tasks, whose error messages the tests take out and compare.
 */
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

/// Type 1 is always open, type 2 opens with task 90. Type 1 has chains 10 → 11 → 12, 20 → 21 and 30 (shown once 91 is
/// over); type 4 has 40 → 41 → 40, which runs in a circle.
class Achievements : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    Install(R"(
      table TaskTable
        10  next=[11] counter=[Catches] counter_value=[5]
        11  front=[10] next=[12]
        12  front=[11]
        20  next=[21, 22] counter=[Catches] counter_value=[5]
        21  front=[20]
        30  counter=[Catches] counter_value=[1]
        40  next=[41]
        41  front=[40, 10] next=[40]
        50
        90
        91
      table AchievementsTypeTable
        1
        2  condition=90
        3  condition=90
        4
      table AchievementsTable
        10  type=1
        11  type=1
        12  type=1
        20  type=1
        21  type=1
        30  type=1 show_condition=91
        50  type=2
        40  type=4
        41  type=4
    )");
    Step(3);
  }
  // With 3 catches, 30 (needs 1) is complete, while 10 and 20 (need 5) are not unless they are
  // passed as over.
  void Start(std::vector<Tid> over) {
    LogIn({}, StartedTasks({10, 11, 12, 20, 21, 30, 40, 41, 50, 90, 91}, over), {{"Catches", 3}});
    Step(2);
  }
  void Over(Tid tid) {
    CommitOnWorker([&] { Tasks().GetTask(tid)->SetState(TaskState::Over); });
    Settle();  // the commit raises the change of state
    Step();
  }
};

TEST_F(Achievements, ATypeWaitsForItsConditionTask) {
  Start({});
  const auto types = AddBound("DPAchievementsTypeList");
  EXPECT_EQ(Dump(types->Value()), "[1, 4]");
  Over(90);
  EXPECT_EQ(Dump(types->Value()), "[1, 2, 3, 4]") << "started afresh, in table order";
}

TEST_F(Achievements, OneEntryForEachChainInDisplayOrderMovingOnInPlace) {
  Start({10, 20, 21});
  const auto list = AddBound("DPAchievementsTaskListByType", {{"typeDataProvider", Given(Int64::New(1))}});
  // 11 has no counters, so it is complete and leads. 30 has its catch but still waits for 91, and
  // 21 stands last for a chain whose tasks are all over.
  EXPECT_EQ(Dump(list->Value()), "[11, 30, 21]") << "30 waits for its show condition; 20's chain is over";
  EXPECT_THAT(TakeErrors(), testing::ElementsAre("成就任务配置有误，存在多个[下一个任务] 20"));
  Over(91);
  EXPECT_EQ(Dump(list->Value()), "[11, 30, 21]") << "91 is no achievement: no re-sort";
  Over(30);
  EXPECT_EQ(Dump(list->Value()), "[11, 30, 21]") << "with no next task the list stays as it is";
  // Moving on to 12 sorts the list again. 30 went over earlier without a sort, so it takes its
  // place among the finished chains just now, behind 21 by tid.
  Over(11);
  EXPECT_EQ(Dump(list->Value()), "[12, 21, 30]") << "the chain moves on";
  Over(12);
  EXPECT_EQ(Dump(list->Value()), "[12, 21, 30]") << "the last of its chain";
  EXPECT_EQ(Dump(AddBound("DPAchievementsTaskListByType", {{"typeDataProvider", Given(Int64::New(7))}})->Value()),
            "[]");
}

TEST_F(Achievements, AmongUnfinishedChainsTheCompleteOneComesFirstThenTheSmallerTid) {
  Start({91});
  const auto list = AddBound("DPAchievementsTaskListByType", {{"typeDataProvider", Given(Int64::New(1))}});
  EXPECT_EQ(Dump(list->Value()), "[30, 10, 20]");
  TakeErrors();
}

TEST_F(Achievements, AChainThatRunsInACircleStopsWhereItComesRound) {
  // The walk passes 40 and 41, both over, and is then sent back to 40, which it has already met.
  // It ends there with 41 as the entry; without that stop it would go round forever.
  Start({40, 41});
  const auto list = AddBound("DPAchievementsTaskListByType", {{"typeDataProvider", Given(Int64::New(4))}});
  EXPECT_EQ(Dump(list->Value()), "[41]");
  EXPECT_THAT(TakeErrors(), testing::ElementsAre("成就任务配置有误，存在多个前置任务 41"));
}

TEST_F(Achievements, TheOverCountCountsUpAndStartsAfreshWithTheList) {
  Start({10});
  const Ref<List<Int64>> tasks = List<Int64>::New(std::vector<int64_t>{10, 11, 12});
  const auto count = AddBound("DPAchievementsOverCount", {{"listDataProvider", Given(tasks)}});
  EXPECT_EQ(Shown<Int64>(count), 1);
  Over(11);
  Over(12);
  EXPECT_EQ(Shown<Int64>(count), 3);
  // Taking out 10 leaves 11 and 12, both over. The count drops from 3 to 2, so it is worked out
  // from the list as it now stands and does not just add up events.
  tasks->DelItem(0);
  Step();
  EXPECT_EQ(Shown<Int64>(count), 2);
}

}  // namespace
}  // namespace project
