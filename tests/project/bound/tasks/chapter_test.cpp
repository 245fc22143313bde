/*
 * Checks that the provider of a chapter's task numbers lists them up to the running one, and keeps
 * writing into one list object as task states or the chapter number change.
 */
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/project/singleton_fixture.h"

namespace project {
namespace {

using binding::NumbersOf;

using testing::ElementsAre;
using testing::IsEmpty;

/// Chapter 100 runs 1, 2, 3 in turn.
class ChapterTasks : public SingletonTest {
 protected:
  void SetUp() override {
    StartSingletons(R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  1  next=[2]
  2  front=[1] next=[3]
  3  front=[2]
table ChapterInfoTable
  100  start_task=1 task_list=[1, 2, 3]
)");
    // Task 1 is over and 2 started before the login, so the first list ends at 2.
    Held(1, kOver), Held(2, kStart);
    LogIn();
    Step(2);
  }
};

TEST_F(ChapterTasks, AChaptersTasksUpToTheRunningOneGrowAsTheNextStarts) {
  const auto chapter = Given(Int64::New(100));
  const auto tasks = AddBound("Project.Tarnwick.DataProvider.DPTaskTidesByChapter", {{"dpChapterTid", chapter}});
  EXPECT_THAT(NumbersOf(tasks), ElementsAre(1, 2));
  const Ptr<Object> list = tasks->Value();
  // Only 2 is pushed; 3 joins because 2 is its front task.
  Push(2, kOver);
  Step();
  EXPECT_THAT(NumbersOf(tasks), ElementsAre(1, 2, 3));
  // Chapter 999 has no row, which empties the list without replacing it.
  Cast<Int64>(chapter->Value())->SetValue(999);
  Step();
  EXPECT_THAT(NumbersOf(tasks), IsEmpty());
  EXPECT_TRUE(Same(tasks->Value(), list)) << "written in place";
  // A rebuild of the chapter's provider is heard in place too, and its new value is followed.
  const Ref<Int64> again = Int64::New(100);
  chapter->Give(again);
  Step();
  EXPECT_THAT(NumbersOf(tasks), ElementsAre(1, 2, 3));
  EXPECT_TRUE(Same(tasks->Value(), list)) << "the chapter's provider rebuilt";
  // Writing to the new number shows that the provider listens to it and did not just read it once.
  again->SetValue(999);
  Step();
  EXPECT_THAT(NumbersOf(tasks), IsEmpty());
  EXPECT_THAT(NumbersOf(AddBound("Project.Tarnwick.DataProvider.DPTaskTidesByChapter")), IsEmpty()) << "no chapter";
}

}  // namespace
}  // namespace project
