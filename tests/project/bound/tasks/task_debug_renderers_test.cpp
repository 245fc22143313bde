// The debug tools' task renderers: ending a task with all that it waits for, and raising a counter.
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/task_manager.h"
#include "project/common.h"
#include "project/scene/other_player_display_manager.h"
#include "rules/base/data_sync_manager.h"
#include "support/binding/binding_test.h"
#include "support/orvanta/memory_tasks.h"
#include "support/rules/game_logic_test.h"
#include "support/rules/game_tasks.h"

namespace project {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class TaskRenderers : public GameLogicTest {};

TEST_F(TaskRenderers, EndingATaskEndsWhatItWaitsForAndAFailureUndoesTheWholeRun) {
  Install(R"(
    table TaskTable  type=TaskTypeCode.MAIN
      1  front=[2]
      2  front=[1]
      3  front=[4, 99]
      4
      5  front=[4] counter=[Catches] counter_value=[3]
      6
      7  front=[8] limit=[8]
      8
    table TaskInfoTable  sub_task=[]
      1
      2
      3
      4
      5
      6
      7
      8
    table TaskMainStoragePointTable
      6  storage_points=[4]
  )");
  const auto endTask = [&](int64_t tid) {
    const Ptr<DataRenderer> renderer =
        AddBound<DataRenderer>("Tarnwick.DataRenderer.DRTaskOverForGM", {{"dataProvider", Given(Int64::New(tid))}});
    Settle();  // it initialises within the frame's budget
    renderer->Do();
    Settle();
  };
  endTask(5);
  EXPECT_TRUE(Tasks().IsOver(int64_t{4}));
  EXPECT_TRUE(Tasks().IsOver(int64_t{5}));
  EXPECT_EQ(Counted("Catches"), 3);
  EXPECT_TRUE(log.Contains("完成任务[5]！"));
  endTask(4);
  EXPECT_THAT(TakeErrors(), ElementsAre("任务[4]已经是完成状态！"));
  // A task's storage points are ended before it; one over already is said so, and stops nothing.
  endTask(6);
  EXPECT_TRUE(Tasks().IsOver(int64_t{6}));
  EXPECT_THAT(TakeErrors(), ElementsAre("任务[4]已经是完成状态！"));

  // A task that is reached twice is ended the first time, and said to be over the second.
  endTask(7);
  EXPECT_TRUE(Tasks().IsOver(int64_t{7}));
  EXPECT_THAT(TakeErrors(), ElementsAre("任务[8]已经是完成状态！"));

  // Tasks that wait for each other end the walk, and fail.
  endTask(1);
  EXPECT_THAT(TakeErrors(), ElementsAre("开始任务[2]失败！", "完成任务[1]失败！"));
  // A task without a row fails the run, and what was done before it is undone.
  OnWorker([&] { Tasks().Delete(int64_t{4}); });
  endTask(3);
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("There is no task 99"), "完成任务[3]失败！"));
  EXPECT_FALSE(Tasks().GetTask(4));
}

TEST_F(TaskRenderers, CountersAreRaisedToAFloorUnlessAnotherIslandIsShown) {
  LogIn({}, {}, {{"Catches", 2}, {"CarpCatches", 9}});
  const auto raise = [&](int64_t floor, std::vector<Any> extensions) {
    const Ptr<DataRenderer> renderer = AddBound<DataRenderer>("Tarnwick.DataRenderer.DRTaskCounterSetMax",
                                                              {{"dataProvider", Given(Int64::New(kCatchType))},
                                                               {"maxValueProvider", Given(Int64::New(floor))},
                                                               {"extensionDataProviders", extensions}});
    Settle();
    renderer->Do();
    Settle();
  };
  OtherPlayerDisplayManager::EntityUidSet.Add(7);
  raise(5, {});
  EXPECT_EQ(Counted("Catches"), 2);
  OtherPlayerDisplayManager::EntityUidSet.Clear();
  raise(5, {});
  EXPECT_EQ(Counted("Catches"), 5);
  EXPECT_EQ(Counted("CarpCatches"), 9);
  raise(12, {Given(Int64::New(3)), Given(Int64::New(7))});
  EXPECT_EQ(Counted("Catches"), 5);
  EXPECT_EQ(Counted("CarpCatches"), 12);
}

/// Counters with a server that the test answers.
class CounterSetMaxRetry : public orvanta::TaskTest {
 protected:
  void SetUp() override {
    counters->hasServer = true;
    singletons = {&TypeOf<BindingDriver>()};
    LogIn();
  }
};

// A login starts a new series of attempts; an attempt of the old series that is refused later still tries again.
TEST_F(CounterSetMaxRetry, ARefusalAfterALoginStillRetries) {
  const Ptr<DataRenderer> raise = AddBound<DataRenderer>(
      "Tarnwick.DataRenderer.DRTaskCounterSetMax", {{"dataProvider", Given(Int64::New(orvanta::MemoryCounters::kFish))},
                                                    {"maxValueProvider", Given(Int64::New(5))},
                                                    {"retryCount", 1}});
  Settle();
  raise->Do();
  Settle();
  ASSERT_EQ(counters->maxReplies.size(), 1u);
  DataSyncManager::LoginSuccessEvent.Raise();
  Settle();
  ASSERT_EQ(counters->maxReplies.size(), 2u) << "a new series";
  counters->maxReplies.front()(false);
  Settle();
  EXPECT_EQ(counters->maxReplies.size(), 3u) << "the old series goes on";
  counters->maxReplies.back()(false);
  Settle();
  EXPECT_EQ(counters->maxReplies.size(), 3u) << "and then has spent its count";
}

}  // namespace
}  // namespace project
