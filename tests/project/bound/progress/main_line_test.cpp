/*
 * Checks the providers for the chapters of the main line: which are open, running or completed,
 * and which tasks of a chapter are running or over. Task states set with Held come before the
 * login and form the starting point; those sent with Push come after the providers are bound and
 * must reach them as events. Several tests also compare object identity, since some providers keep
 * their value or list object when the chapter changes.
 */
#include "project/common.h"
#include "project/singletons/task_books/chapter_task.h"
#include "support/binding/binding_test.h"
#include "support/project/singleton_fixture.h"

namespace project {
namespace {

using binding::NumbersOf;

using testing::ElementsAre;
using testing::IsEmpty;

/// Chapter 100 runs 1, 2, 3; 200 and 300 wait for 10 and open with 11; 400 opens with its own condition start task;
/// 500 has no start task and 600 no main task.
class MainLine : public SingletonTest {
 protected:
  // The fields on a table line are defaults for its rows, so tasks are main tasks counting 9
  // catches unless a row says otherwise. The condition tasks 30 and 40 clear the counters as well
  // as changing the type.
  void SetUp() override {
    StartSingletons(R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  1  next=[2]
  2  front=[1] next=[3]
  3  front=[2]
  10  next=[11]
  11  front=[10]
  30  type=TaskTypeCode.CONDITION next=[31] counter=[] counter_value=[]
  31  front=[30]
  40  type=TaskTypeCode.CONDITION counter=[] counter_value=[]
table ChapterInfoTable
  100  start_task=1 task_list=[1, 2, 3]
  200  start_task=10 task_list=[11]
  300  start_task=10 task_list=[11]
  400  start_task=30 task_list=[30, 31]
  500  start_task=0 task_list=[1]
  600  start_task=40 task_list=[40]
)");
  }
  // Leaves chapter 100 halfway: 1 is over, 2 is running and 3 is untouched. Both states must be
  // held before the login that brings them in.
  void Start() {
    Held(1, kOver), Held(2, kStart);
    LogIn();
    Step(2);
  }
};

TEST_F(MainLine, ChaptersOpenInTableOrderThenAsTheyQualifyAndOneEventReleasesInReverse) {
  Start();
  const auto opened = AddBound("DPTaskMainLineChapter");
  EXPECT_THAT(NumbersOf(opened), ElementsAre(100)) << "500 has no start task, 600 no main task";
  Push(10, kOver);
  EXPECT_THAT(NumbersOf(opened), ElementsAre(100)) << "200 and 300 wait for a main task of theirs";
  // 400 opens at once because its start task 30 stands in its own task list. 200 and 300 did not
  // open on 10, which is outside their list [11].
  Push(30, kOver);
  EXPECT_THAT(NumbersOf(opened), ElementsAre(100, 400)) << "its start task is in its own list, though no main task";
  // 200 and 300 both wait for 11, so this one event opens both, and they are appended as 300, 200.
  Push(11, kOver);
  EXPECT_THAT(NumbersOf(opened), ElementsAre(100, 400, 300, 200));
  Push(11, kOver);
  Push(40, kOver);
  EXPECT_THAT(NumbersOf(opened), ElementsAre(100, 400, 300, 200)) << "none twice, and 600 never";
}

TEST_F(MainLine, TheRunningTaskMovesOnAfterTheChaptersOwnStep) {
  Start();
  const Ref<Int64> chapter = Int64::New(100);
  const auto running = AddBound("DPChapterRunningTask", {{"dpChapterTid", Given(chapter)}});
  const auto over = AddBound("DPChapterOverTaskList", {{"dpChapterTid", Given(chapter)}});
  const auto value = Cast<Int64>(running->Value());
  EXPECT_EQ(Shown<Int64>(running), 2);
  EXPECT_THAT(NumbersOf(over), ElementsAre(1));
  // 3 goes over ahead of 2. The running task stays at 2, and once 2 is over as well there is no
  // open task behind it, which gives 0 instead of 3.
  Push(3, kOver);
  EXPECT_EQ(Shown<Int64>(running), 2) << "not the one it waits on";
  EXPECT_THAT(NumbersOf(over), ElementsAre(1, 3));
  Push(2, kOver);
  EXPECT_EQ(Shown<Int64>(running), 0) << "the chapter has nothing left to run";
  EXPECT_THAT(NumbersOf(over), ElementsAre(1, 3, 2)) << "in the order they went over";
  // 200 has the start task 10, which is not over, so it has neither a running task nor finished
  // ones. The running value is written in place, so whoever holds the object sees the new chapter.
  chapter->SetValue(200);
  Step();
  EXPECT_EQ(running->Value().Get(), value.Get()) << "the same value object";
  EXPECT_EQ(Shown<Int64>(running), 0);
  EXPECT_THAT(NumbersOf(over), IsEmpty()) << "200 waits for its start task";
  chapter->SetValue(999);
  Step();
  EXPECT_FALSE(over->Value()) << "a chapter without a list has no value";
}

TEST_F(MainLine, CompletedAndRunningChaptersFollowTheChapterEvents) {
  Start();
  const Ref<List<Int64>> source = List<Int64>::New(std::vector<int64_t>{100, 200});
  const Ref<Int64> chapter = Int64::New(100);
  const auto completed = AddBound("DPCompletedChapterList", {{"dpSourceList", Given(source)}});
  const auto isCompleted = AddBound("DPIsChapterCompleted", {{"dpChapterTid", Given(chapter)}});
  const auto unknown = AddBound("DPIsChapterCompleted", {{"dpChapterTid", Given(Int64::New(999))}});
  const auto running = AddBound("DPRunningChapterList");
  EXPECT_THAT(NumbersOf(completed), IsEmpty());
  EXPECT_FALSE(Shown<Boolean>(isCompleted));
  EXPECT_FALSE(Shown<Boolean>(unknown)) << "no row";
  EXPECT_THAT(NumbersOf(running), ElementsAre(100));
  // A start task that merely starts is enough for 200 to count as running, whereas the list of
  // open chapters in the first test waits for tasks to go over.
  Push(10, kStart);
  EXPECT_THAT(NumbersOf(running), ElementsAre(100, 200)) << "300 shares its start task and does not run";
  // The order of these two does not matter for completion: 100 is complete once 1, 2 and 3 are all
  // over, and it leaves the running list at the same time.
  Push(3, kOver), Push(2, kOver);
  EXPECT_THAT(NumbersOf(completed), ElementsAre(100));
  EXPECT_TRUE(Shown<Boolean>(isCompleted));
  EXPECT_THAT(NumbersOf(running), ElementsAre(200));
  // 999 has no row. The list takes it in as completed, while DPIsChapterCompleted gave false for
  // the same tid above.
  source->AddItem(Int64::New(999));
  Step();
  EXPECT_THAT(NumbersOf(completed), ElementsAre(100, 999)) << "an added chapter that is complete";
  source->DelItem(0);
  Step();
  EXPECT_THAT(NumbersOf(completed), ElementsAre(999));
  chapter->SetValue(200);
  Step();
  EXPECT_FALSE(Shown<Boolean>(isCompleted));
}

TEST_F(MainLine, AChaptersMainTasksByTheCatalogueAndThoseOver) {
  Start();
  const Ref<Int64> chapter = Int64::New(400);
  const auto all = AddBound("DPTaskChapterAllTaskList", {{"dataProvider", Given(chapter)}});
  const auto over = AddBound("DPTaskChapterTaskList", {{"dataProvider", Given(chapter)}});
  EXPECT_THAT(NumbersOf(all), ElementsAre(31)) << "30 is a condition task";
  EXPECT_THAT(NumbersOf(over), IsEmpty());
  Push(30, kOver);
  EXPECT_THAT(NumbersOf(over), IsEmpty());
  Push(31, kOver);
  EXPECT_THAT(NumbersOf(over), ElementsAre(31));
  Push(3, kOver);
  EXPECT_THAT(NumbersOf(over), ElementsAre(31)) << "another chapter's";
  // The list and its first element are kept across the change of chapter, to tell a refilled list
  // from a new one and new elements from overwritten ones.
  const Ptr<Object> list = over->Value();
  const Ref<Int64> first = Cast<List<Int64>>(list)->GetItem(0);
  chapter->SetValue(100);
  Step();
  EXPECT_THAT(NumbersOf(all), ElementsAre(1, 2, 3));
  EXPECT_THAT(NumbersOf(over), ElementsAre(1, 3));
  EXPECT_TRUE(Same(list, over->Value())) << "another chapter refills the same list";
  EXPECT_EQ(first->Value(), 31) << "a task of the last chapter keeps its tid";
}

TEST_F(MainLine, AChapterThatStartsIsAppendedAndTheRunningListSorted) {
  Held(30, kOver), Held(31, kStart);
  LogIn();
  Step(2);
  const auto running = AddBound("DPRunningChapterList");
  ASSERT_THAT(NumbersOf(running), ElementsAre(400));
  const Ref<List<Int64>> list = Cast<List<Int64>>(running->Value());
  // Held to show that the sort moves the element object itself: 400 goes from place 0 to place 1
  // without a deletion event or a rewritten value.
  const Ref<Int64> held = list->GetItem(0);
  std::string heard;
  const Subscription adding = list->OnItemAdd.Subscribe([&] { heard += "+"; });
  const Subscription deleting = list->OnItemDeleted.Subscribe([&] { heard += "-"; });
  Push(1, kStart);
  EXPECT_THAT(NumbersOf(running), ElementsAre(100, 400));
  EXPECT_EQ(heard, "+") << "one addition, then the sort";
  EXPECT_EQ(held->Value(), 400) << "an element keeps its chapter";
  EXPECT_TRUE(Same(list->GetItem(1), held));
}

}  // namespace
}  // namespace project
