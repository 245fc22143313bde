/*
 * Checks how chapters are derived from the task tables and how they move on as task states change.
 * Each test loads its tables as text, gives tasks their states with Held before LogIn, and lets
 * Step run the derivation. After that Push changes states, and Heard returns the events raised
 * since it was last read, so both the events and their order are compared. Getters are read
 * alongside to show the state the events leave behind.
 */
#include "project/singletons/task_books/chapter_task.h"
#include "project/common.h"
#include "support/project/singleton_fixture.h"

namespace project {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Tids = std::vector<Tid>;

// Each chapter sets up its own case: 100 branches, 400 has no start task, 500 starts at a task of
// another type, 600 lists less than its next tasks reach, and 300 and 700 share start task 20.
class Chapters : public SingletonTest {
 protected:
  void SetUp() override {
    StartSingletons(R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  1  next=[2, 3]
  2  front=[1] next=[4]
  3  front=[1] next=[5]
  4  front=[2]
  5  front=[3]
  10  next=[11]
  11  front=[10]
  20  next=[21]
  21  front=[20]
  30  type=TaskTypeCode.CONDITION next=[31] counter=[] counter_value=[]
  31  front=[30]
  40  next=[41]
  41  front=[40]
  50  next=[51]
  51  front=[50]
table ChapterInfoTable
  100  start_task=1 task_list=[5, 4, 3, 2, 1]
  200  start_task=10 task_list=[10, 11]
  300  start_task=20 task_list=[20, 21]
  400  start_task=0 task_list=[1]
  500  start_task=30 task_list=[31, 30]
  600  start_task=40 task_list=[40]
  700  start_task=20 task_list=[20]
  800  start_task=50 task_list=[50, 51]
)");
    Hear(ChapterTask::OnChapterStarted, "started");
    Hear(ChapterTask::OnChapterCompleted, "completed");
    // Logged as the task now running, the task whose change caused it, and the chapter: "running 3
    // 2 100" means 3 runs in 100 because 2 changed, and a leading 0 means none is left.
    Hear(ChapterTask::OnChapterRunningTaskChanged, "running");
  }
};

TEST_F(Chapters, AListFollowsTheNextTasksFromTheStartOncePerPath) {
  // The walk goes level by level, 1, then 2 and 3, then 4 and 5, whatever the order of task_list.
  EXPECT_THAT(*ChapterTask::GetChapterTaskTidList(100), ElementsAre(1, 2, 3, 4, 5));
  EXPECT_THAT(*ChapterTask::GetChapterTaskTidList(500), ElementsAre(31)) << "a start task of another type is walked";
  EXPECT_EQ(ChapterTask::GetChapterTaskTidList(999), nullptr);
  EXPECT_EQ(ChapterTask::GetChapterRunningTaskTid(999), 0);
  EXPECT_TRUE(ChapterTask::IsChapterComplete(999));
}

TEST_F(SingletonTest, ACycleOfNextTasksEndsTheChaptersWalkAlongIt) {
  StartSingletons(R"(
table TaskTable  type=TaskTypeCode.MAIN
  1  next=[2, 3]
  2  front=[1] next=[1, 3]
  3  front=[1]
table ChapterInfoTable
  100  start_task=1 task_list=[1, 2, 3]
)");
  // Task 3 is listed twice because two paths reach it, from 1 and from 2; only the step from 2
  // back to 1 is cut.
  EXPECT_THAT(*ChapterTask::GetChapterTaskTidList(100), ElementsAre(1, 2, 3, 3));
  EXPECT_THAT(TakeErrors(), ElementsAre(testing::HasSubstr("task 2 leads back to 1")));
}

// Of a chapter's first tasks the start task leads, whatever its tid; the others follow by tid.
TEST_F(SingletonTest, TheStartTaskLeadsAChaptersListBeforeFirstTasksOfLowerTids) {
  StartSingletons(R"(
table TaskTable  type=TaskTypeCode.MAIN
  10  next=[11]
  11  front=[10]
  20  next=[21]
  21  front=[20]
  30
table ChapterInfoTable
  100  start_task=20 task_list=[10, 11, 20, 21, 30]
)");
  EXPECT_THAT(*ChapterTask::GetChapterTaskTidList(100), ElementsAre(20, 21, 10, 11, 30));
}

TEST_F(Chapters, WaitsBeforeTheLoginAndDerivesOnceAfterIt) {
  Step(3);
  EXPECT_FALSE(ChapterTask::Initialized);
  // In 800 the start task is over but 51 has no state, so the chapter is neither running nor
  // waiting and counts as complete.
  Held(1, kOver), Held(2, kStart), Held(40, kOver), Held(41, kOver), Held(50, kOver);
  LogIn();
  Step();
  ASSERT_TRUE(ChapterTask::Initialized);
  EXPECT_THAT(ChapterTask::GetRunningChapterTides(), ElementsAre(100)) << "800 stops at a task that is not held";
  EXPECT_EQ(ChapterTask::GetChapterRunningTaskTid(100), 2);
  EXPECT_TRUE(ChapterTask::IsRunningTask(2));
  EXPECT_FALSE(ChapterTask::IsChapterComplete(300)) << "it waits for its start task";
  EXPECT_TRUE(ChapterTask::IsChapterComplete(600) && ChapterTask::IsChapterComplete(400));
  EXPECT_TRUE(ChapterTask::IsChapterComplete(800)) << "nobody watches it";
  EXPECT_THAT(Heard(), IsEmpty());
}

TEST_F(Chapters, EventsComeInTheOrderOfEachChange) {
  Held(1, kOver), Held(2, kStart);
  LogIn();
  Step();
  // The rows build on each other. kComplete moves nothing, only kOver does; with 3 and 4 over in
  // one push the chapter goes straight to 5, in one event that names 3.
  const struct {
    std::vector<std::pair<Tid, TaskState>> push;
    std::vector<std::string> heard;
  } cases[] = {
      {{{2, kComplete}}, {}},
      {{{2, kOver}}, {"running 3 2 100"}},
      {{{20, kStart}}, {"started 300", "running 20 20 300"}},
      {{{3, kOver}, {4, kOver}}, {"running 5 3 100"}},
      {{{5, kOver}}, {"completed 100", "running 0 5 100"}},
      {{{10, kOver}}, {"started 200", "running 11 10 200", "completed 200"}},
      {{{5, kOver}}, {}},
  };
  for (const auto& [push, expected] : cases) {
    Push(push);
    EXPECT_EQ(Heard(), expected) << push.front().first;
  }
  // Running chapters stand in the order they started, so 300 comes before 200.
  EXPECT_THAT(ChapterTask::GetRunningChapterTides(), ElementsAre(300, 200));
  EXPECT_TRUE(ChapterTask::IsChapterComplete(100));
}

TEST_F(Chapters, OnlyTheFirstChapterWaitsForASharedStartTask) {
  LogIn();
  Step();
  Push(20, kStart);
  EXPECT_THAT(Heard(), ElementsAre("started 300", "running 20 20 300"));
  EXPECT_TRUE(ChapterTask::IsChapterComplete(700));
  EXPECT_FALSE(ChapterTask::IsChapterRunning(700));
}

TEST_F(Chapters, OnceReleasedTheRunningChaptersAreDerivedAgainFromTheTasksAsTheyAre) {
  Held(1, kOver), Held(2, kStart);
  LogIn();
  Step();
  Push(2, kOver);
  ASSERT_EQ(ChapterTask::GetChapterRunningTaskTid(100), 3) << "a task that is not held runs at run time";
  ChapterTask::Instance()->ReleaseDerived();
  EXPECT_FALSE(ChapterTask::Initialized);
  EXPECT_THAT(ChapterTask::GetRunningChapterTides(), IsEmpty()) << "a derivation stops at a task that is not held";
}

TEST_F(Chapters, AReconnectKeepsTheChaptersFollowedAndDerivesNothing) {
  Held(1, kOver), Held(2, kStart);
  LogIn();
  Step();
  Reconnect();
  EXPECT_THAT(Heard(), IsEmpty());
  // A single event shows that the reconnect did not leave the chapter followed twice.
  Push(2, kOver);
  EXPECT_THAT(Heard(), ElementsAre("running 3 2 100"));
}

}  // namespace
}  // namespace project
