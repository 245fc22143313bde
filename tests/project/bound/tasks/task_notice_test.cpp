/*
 * Adds and changes tasks under a task notice and reads what it tells from four storages. A task of
 * a watched type is told as new when it starts and as over when it can be handed in; tasks that
 * cannot show yet wait in a queue, and a dismissal lets the next one through. Changes are
 * committed on the worker, then settled and stepped, so that the notice has heard them before a
 * check. Holds, guides, rereading and the single instance are covered as well.
 */
#include "project/bound/tasks/task_notice.h"
#include "project/common.h"

#include "orvanta/task/task_manager.h"
#include "orvanta/utility/base_utility.h"
#include "project/base/holds.h"
#include "project/bound/guide/guide_manager.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

constexpr Tid kMain = 50, kOther = 51, kParent = 52, kHandIn = 53, kLater = 55;
constexpr Tid kSubTasks[] = {60, 61, 62};

/// The notice over tasks of the main type, with its four storages.
class TaskNotices : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    Install(R"(
      table TaskTable
        50  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[5]
        51  type=TaskTypeCode.ORDER counter=[Catches] counter_value=[5]
        52  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[5]
        53  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[5] input=9
        54  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[5] input=9
        55  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[5]
        60  type=TaskTypeCode.SUB_TASK_MANUAL_COMPLETE
        61  type=TaskTypeCode.SUB_TASK_MANUAL_COMPLETE
        62  type=TaskTypeCode.SUB_TASK_MANUAL_COMPLETE
      table TaskInfoTable
        52  sub_task=[60, 61, 62]
    )");
    Step(3);
    LogIn({}, {}, {});
    Step(2);
    showing = AddBound<DPStorageForBool>("DPStorageForBool");
    shown = AddBound<DPStorageForInt64>("DPStorageForInt64");
    isNew = AddBound<DPStorageForBool>("DPStorageForBool");
    isOver = AddBound<DPStorageForBool>("DPStorageForBool");
    Settle();
  }
  Ptr<DRTaskNotice> AddNotice(std::vector<Any> types) {
    const auto notice = AddBound<DRTaskNotice>("Project.Tarnwick.DataRenderer.DRTaskNotice",
                                               {{"taskType", std::move(types)},
                                                {"isShowing", Ptr<DataProvider>(showing)},
                                                {"taskTidStorage", Ptr<DataProvider>(shown)},
                                                {"isNewTaskNotice", Ptr<DataProvider>(isNew)},
                                                {"isTaskOverNotice", Ptr<DataProvider>(isOver)}});
    // Tasks added before this call are what the notice reads at its start; those added afterwards
    // reach it as changes. The tests rely on that difference.
    notice->OpenEventListen();
    notice->Do();
    Settle();
    Step(2);
    return notice;
  }
  Ref<Task> AddTask(Tid tid) {
    Ref<Task> task = Task::New(tid, TaskState::Start, {});
    // The list put under the number holds the task that is returned, so a later Complete on it
    // changes what the notice watches.
    CommitOnWorker([&] { Tasks().GetTaskMap()->SetItem(tid, List<Task>::New(std::vector<Ref<Task>>{task})); });
    Settle();
    Step(2);
    return task;
  }
  void Complete(const Ref<Task>& task, TaskState state = TaskState::Complete) {
    CommitOnWorker([&] { task->SetState(state); });
    Settle();
    Step(2);
  }
  /// What shows: "new 50", "over 50" or "".
  std::string Showing() {
    // The number and flags count only while showing is true. Over wins over new, and a question
    // mark means that neither flag is set.
    if (!Shown<Boolean>(showing)) return "";
    return Format("{0} {1}", Shown<Boolean>(isOver) ? "over" : (Shown<Boolean>(isNew) ? "new" : "?"),
                  Shown<Int64>(shown));
  }
  void Dismiss() {
    // Clearing this storage is how a notice is put away; the steps let the next queued task take
    // its place.
    showing->SetValue(false);
    Step(2);
  }
  /// Hides the notice and shows it again, as a scene change does: it reads the tasks anew.
  void ReadAgain(const Ptr<DRTaskNotice>& notice) {
    notice->SetEnabled(false);
    Step(2);
    notice->SetEnabled(true);
    Settle();
    Step(2);
  }

  Ptr<DPStorageForBool> showing, isNew, isOver;
  Ptr<DPStorageForInt64> shown;
};

TEST_F(TaskNotices, ANewTaskIsNoticedThenItsHandingInAndAPreventerClosesAndRequeues) {
  const Ptr<DRTaskNotice> notice = AddNotice({int64_t{table::TaskTypeCode::MAIN}});
  const Ref<Task> task = AddTask(kMain);
  AddTask(kOther);  // not of a watched type
  EXPECT_EQ(Showing(), "new 50");
  Dismiss();
  EXPECT_EQ(Showing(), "");
  Complete(task);
  EXPECT_TRUE(notice->State());
  EXPECT_EQ(Showing(), "over 50");

  const Ref<RefCounted> holder = Make<RefCounted>();
  DRTaskNotice::AddToPreventList(holder);
  // The second add of the same holder must not count twice: the single removal below is enough to
  // bring the notice back.
  DRTaskNotice::AddToPreventList(holder);
  Step(2);
  EXPECT_EQ(Showing(), "");
  EXPECT_TRUE(notice->State()) << "queued again";
  DRTaskNotice::RemoveFromPreventList(holder);
  Step(2);
  EXPECT_EQ(Showing(), "over 50");
}

TEST_F(TaskNotices, AParentWaitsForItsLastSubTaskAndAnInputForItsHandingIn) {
  AddNotice({int64_t{table::TaskTypeCode::MAIN}});
  // Two sub tasks come before the parent and one after it, so the notice must count both those
  // already there and one that joins later.
  std::vector<Ref<Task>> subTasks{AddTask(kSubTasks[0]), AddTask(kSubTasks[1])};  // before their parent
  AddTask(kParent);
  subTasks.push_back(AddTask(kSubTasks[2]));  // after it
  EXPECT_EQ(Showing(), "new 52");
  Dismiss();
  // 52 itself is never completed here; the end of its last sub task is what makes it over.
  for (const Ref<Task>& sub : std::span(subTasks).first(2)) {
    Complete(sub, TaskState::Over);
    EXPECT_EQ(Showing(), "") << sub->Tid();
  }
  Complete(subTasks[2], TaskState::Over);
  EXPECT_EQ(Showing(), "over 52");
  Dismiss();

  const Ref<Task> handIn = AddTask(kHandIn);
  EXPECT_EQ(Showing(), "new 53");
  Dismiss();
  Complete(handIn);
  EXPECT_EQ(Showing(), "") << "complete, but its input is not handed in";
  Complete(handIn, TaskState::CompleteInput);
  EXPECT_EQ(Showing(), "over 53");
}

TEST_F(TaskNotices, ReadAtTheStartACompleteParentWaitsForItsSubTasks) {
  std::vector<Ref<Task>> subTasks;
  for (const Tid sub : kSubTasks) subTasks.push_back(AddTask(sub));
  // The parent is complete before the notice exists while 60 to 62 still run, so the first reading
  // must look at the sub tasks too.
  Complete(AddTask(kParent));
  AddNotice({int64_t{table::TaskTypeCode::MAIN}});
  EXPECT_EQ(Showing(), "") << "its sub-tasks are not over";
  for (const Ref<Task>& sub : subTasks) Complete(sub, TaskState::Over);
  EXPECT_EQ(Showing(), "over 52");
}

TEST_F(TaskNotices, AQueuedTaskNoLongerStartedIsDroppedFromTheQueue) {
  AddNotice({int64_t{table::TaskTypeCode::MAIN}});
  AddTask(kMain);
  const Ref<Task> handIn = AddTask(kHandIn);  // queued behind the task shown
  EXPECT_EQ(Showing(), "new 50");
  Complete(handIn);  // complete meanwhile, its input not handed in: neither new nor over
  // The dismissal gives 53 its turn. Its state has to be looked at again by then, or "new 53"
  // would show.
  Dismiss();
  EXPECT_EQ(Showing(), "");
}

TEST_F(TaskNotices, ReadAtTheStartAnInputTaskIsOverOnlyOnceHandedIn) {
  const Ref<Task> waiting = AddTask(kHandIn);
  Complete(waiting);
  Complete(AddTask(54), TaskState::CompleteInput);
  AddNotice({int64_t{table::TaskTypeCode::MAIN}});
  EXPECT_EQ(Showing(), "over 54") << "53 is complete, but its input is not handed in";
  Dismiss();
  EXPECT_EQ(Showing(), "");
  // Being passed over at the start must not end the watch on 53, or its handing in would go
  // untold.
  Complete(waiting, TaskState::CompleteInput);
  EXPECT_EQ(Showing(), "over 53");
}

TEST_F(TaskNotices, ATaskReadyBeforeTheNoticeIsToldOnceHoweverOftenTheNoticeIsEnabledAgainAndPutAwayStaysAway) {
  Complete(AddTask(kMain));
  const Ptr<DRTaskNotice> notice = AddNotice({int64_t{table::TaskTypeCode::MAIN}});
  EXPECT_EQ(Showing(), "over 50");
  // A scene change hides and shows the notice again; each time it reads the tasks anew.
  for (int again = 0; again < 2; ++again) ReadAgain(notice);
  EXPECT_EQ(Showing(), "over 50");
  // The start and the two rereadings each find 50 ready. If each had queued it, another notice
  // would follow this dismissal.
  Dismiss();
  EXPECT_EQ(Showing(), "") << "one dismissal puts it away";
  EXPECT_FALSE(notice->State());
  // Read anew, as at the next start, the task is still put away.
  ReadAgain(notice);
  EXPECT_EQ(Showing(), "");
}

TEST_F(TaskNotices, ReadAtTheStartAStartedTaskIsWatchedUntilItCanBeHandedIn) {
  const Ref<Task> started = AddTask(kMain);
  AddNotice({int64_t{table::TaskTypeCode::MAIN}});
  EXPECT_EQ(Showing(), "") << "its counters are not reached";
  Complete(started);
  EXPECT_EQ(Showing(), "over 50");
}

TEST_F(TaskNotices, AnotherInstanceOfATaskIsNoticedAndARemovedTaskIsNoLongerWatched) {
  AddNotice({int64_t{table::TaskTypeCode::MAIN}});
  const Ref<Task> first = AddTask(kMain);
  EXPECT_EQ(Showing(), "new 50");
  Dismiss();
  const Ref<Task> second = Task::New(kMain, TaskState::Start, {});
  // The list now holds two instances of 50. The notice has to go by the instance, since the number
  // alone was already told and dismissed.
  CommitOnWorker([&] { Tasks().GetTaskMap()->GetItem(kMain)->AddItem(second); });
  Settle();
  Step(2);
  EXPECT_EQ(Showing(), "new 50") << "the instance added to the task's list";
  Dismiss();

  // Index 0 is the first instance, so the task completed next is no longer in the list, while the
  // second is still there and only started.
  CommitOnWorker([&] { Tasks().GetTaskMap()->GetItem(kMain)->DelItem(0); });
  Settle();
  Step(2);
  Complete(first);
  EXPECT_EQ(Showing(), "") << "the instance taken out of its list";

  const Ref<Task> other = AddTask(kLater);
  Dismiss();
  CommitOnWorker([&] { Tasks().GetTaskMap()->DelItem(kLater); });
  Settle();
  Step(2);
  Complete(other);
  EXPECT_EQ(Showing(), "") << "the list taken out of the map";
}

TEST_F(TaskNotices, ANewTaskClosedByAHoldIsShownAgainOnceReleased) {
  AddNotice({int64_t{table::TaskTypeCode::MAIN}});
  AddTask(kMain);
  EXPECT_EQ(Showing(), "new 50");
  const Ref<RefCounted> holder = Make<RefCounted>();
  // The hold closes a notice that nobody dismissed, so it must come back as new instead of
  // counting as told.
  Holds::AddNow(Holds::Waiting::TaskNotice, holder);
  Step(2);
  EXPECT_EQ(Showing(), "");
  Holds::Remove(Holds::Waiting::TaskNotice, holder);
  Step(2);
  EXPECT_EQ(Showing(), "new 50");
}

TEST_F(TaskNotices, AGuideHidesTheNoticeWhileItShowsAndHidingItBringsTheNoticeBack) {
  Complete(AddTask(kMain));
  const Ptr<DRTaskNotice> notice = AddNotice({int64_t{table::TaskTypeCode::MAIN}});
  EXPECT_EQ(Showing(), "over 50");
  // The guide clears the same storage that a dismissal clears, yet must not be taken for one.
  GuideManager::OnGuideShow(1);
  Step(2);
  EXPECT_FALSE(Shown<Boolean>(showing));
  GuideManager::OnGuideHide(1);
  Step(2);
  EXPECT_EQ(Showing(), "over 50") << "not put away by the guide";
  ReadAgain(notice);
  EXPECT_EQ(Showing(), "over 50");

  notice->SetEnabled(false);
  Step(2);
  // The storage keeps "over 50" while the notice is disabled, so this guide would clear it if the
  // notice still listened.
  GuideManager::OnGuideShow(1);
  EXPECT_EQ(Showing(), "over 50") << "a disabled notice does not hear the guide";
}

// It leaves the notice's process in a state that a later notice test finds: it runs in a process of its own.
using TaskNoticesInItsOwnProcess = TaskNotices;

TEST_F(TaskNoticesInItsOwnProcess, TasksReadyWhileHeldBackKeepTheirTurnWhenTheNoticeReadsThemAnew) {
  const Ptr<DRTaskNotice> notice = AddNotice({int64_t{table::TaskTypeCode::MAIN}});
  const Ref<RefCounted> holder = Make<RefCounted>();
  DRTaskNotice::AddToPreventList(holder);
  const Ref<Task> first = AddTask(kMain), later = AddTask(kLater);
  Complete(later);  // ready before the task ahead of it in the tasks' map
  Complete(first);
  // 55 became ready first, so the turn order is 55, 50, while the map has 50 ahead. Reading anew
  // must keep that order and queue neither task twice.
  ReadAgain(notice);
  DRTaskNotice::RemoveFromPreventList(holder);
  Step(2);
  EXPECT_EQ(Showing(), "over 55");
  Dismiss();
  EXPECT_EQ(Showing(), "over 50");
  Dismiss();
  EXPECT_EQ(Showing(), "") << "each told once";
}

TEST_F(TaskNotices, WithoutTypesNothingIsNoticedAndASecondNoticeIsRefused) {
  const Ptr<DRTaskNotice> notice = AddNotice({});
  // An empty type list matches no task, rather than every type.
  Complete(AddTask(kMain));
  EXPECT_EQ(Showing(), "");
  EXPECT_FALSE(notice->State());
  // The first notice is still there, so this one is refused with an error and Instance stays as it
  // was; even a notice without types takes the single place.
  AddNotice({});
  EXPECT_THAT(TakeErrors(),
              testing::ElementsAre("任务提示弹窗[" + BaseUtility::GetPath(notice->Owner()) + "]只允许存在一个！"))
      << "the path of the notice that stays";
  EXPECT_TRUE(Same(DRTaskNotice::Instance(), notice));
}

}  // namespace
}  // namespace project
