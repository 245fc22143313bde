/*
 * Checks controls that turn task and story state into stored values a screen can show: a finished
 * achievement, the flags of a story, and the talk a task button opens. The first tests describe a
 * screen as text, where a path such as "/Tid" names the object whose component is bound, then
 * store inputs and read outputs. The last fixture works on chapter tables and pushed task states
 * instead. Inputs are changed after binding, so the results come from live updates.
 */
#include "binding/provider/general/reference.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "project/bound/talk/talk_fixture.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/binding/screen_test.h"
#include "support/rules/tables.h"

namespace project {
namespace {

using StoryAndTasks = ScreenTest;

TEST_F(StoryAndTasks, AnAchievementIsNotedWhenItIsMetAndOtherTasksAreNot) {
  InstallGameContent(R"(
table AchievementsTable
  60)");
  Show(R"("Tid": {"components": {"DPStorageForInt64": {}}},
      "Popup": {"components": {"DCTaskAchievementsComplete": {"taskTidStorage": "/Tid"}}})");
  // Task 61 has no row in the achievements table and is raised first, while the storage still
  // reads 0; a stray write would show there.
  TaskHandleAutoComplete::TaskCompleteEvent.Raise(Task::New(61, TaskState::Complete));
  Step();
  EXPECT_EQ(Stored<Int64>("Tid"), 0);
  TaskHandleAutoComplete::TaskCompleteEvent.Raise(Task::New(60, TaskState::Complete));
  Step();
  EXPECT_EQ(Stored<Int64>("Tid"), 60);
}

TEST_F(StoryAndTasks, AStoryTheBookLacksShowsNoFlag) {
  Show(R"("Story": {"components": {"DPStorageForInt64": {}}}, "Done": {"components": {"DPStorageForBool": {}}},
      "Locked": {"components": {"DPStorageForBool": {}}}, "Running": {"components": {"DPStorageForBool": {}}},
      "State": {"components": {"DCStoryBookCalcStoryState": {"dpStoryTid": "/Story", "dpsCompleted": "/Done",
        "dpsLocking": "/Locked", "dpsRunning": "/Running"}}})");
  // Set to true beforehand, because false is also what an untouched storage could show; the check
  // now proves that the control cleared them.
  for (const char* flag : {"Done", "Locked", "Running"}) Store(flag, true);
  Store("Story", int64_t{42});
  for (const char* flag : {"Done", "Locked", "Running"}) EXPECT_FALSE(Stored<Boolean>(flag)) << flag;
}

TEST_F(StoryAndTasks, ATaskButtonOpensTheTalkOfTheTaskAsItStands) {
  // The three lists belong together by position: entry i is a status, a sprite and a talk. An
  // entry counts when both its status and its sprite match.
  InstallGameContent(R"(
table TaskConnectedTalkTable
  5  task_status=[TaskStatusTypeCode.COMPLETED, TaskStatusTypeCode.NOT_ACCEPTED, TaskStatusTypeCode.NOT_ACCEPTED]
     sprite=[1, 2, 1] start_talk=[100, 101, 102])");
  // The control writes the talk it finds into `taskIdStorage`, here "/Talk", and the entry's
  // position into "/Index".
  Show(R"("Sprite": {"components": {"DPStorageForInt64": {}}}, "Task": {"components": {"DPStorageForInt64": {}}},
      "Index": {"components": {"DPStorageForInt64": {}}}, "Talk": {"components": {"DPStorageForInt64": {}}},
      "Info": {"components": {"DCTalkTaskInfo": {"spriteIdDataProvider": "/Sprite", "taskIdDataProvider": "/Task",
        "indexStorage": "/Index", "taskIdStorage": "/Talk"}}})");
  // No task is held: the entries of a task not accepted count.
  Store("Task", int64_t{5});
  // Entry 0 has sprite 1 but wants a completed task, entry 1 has the right status but sprite 2, so
  // entry 2 wins with talk 102.
  Store("Sprite", int64_t{1});
  EXPECT_EQ(Stored<Int64>("Talk"), 102);
  EXPECT_EQ(Stored<Int64>("Index"), 2);
  // No entry names sprite 3; a miss resets the talk to 0 and the index to -1, since 0 would be a
  // valid position.
  Store("Sprite", int64_t{3});
  EXPECT_EQ(Stored<Int64>("Talk"), 0);
  EXPECT_EQ(Stored<Int64>("Index"), -1);
}

TEST_F(StoryAndTasks, ATaskButtonIsWorkedOutAgainAsSoonAsAnInputLosesItsValue) {
  InstallGameContent(R"(
table TaskConnectedTalkTable
  5  task_status=[TaskStatusTypeCode.NOT_ACCEPTED] sprite=[1] start_talk=[100])");
  // The task number passes through a reference to "/Held", so the test can cut the source off and
  // leave the input without any value, which differs from storing another number.
  Show(R"("Sprite": {"components": {"DPStorageForInt64": {}}}, "Held": {"components": {"DPStorageForInt64": {}}},
      "Task": {"components": {"DPReference": {"dataProvider": "/Held"}}},
      "Index": {"components": {"DPStorageForInt64": {}}}, "Talk": {"components": {"DPStorageForInt64": {}}},
      "Info": {"components": {"DCTalkTaskInfo": {"spriteIdDataProvider": "/Sprite", "taskIdDataProvider": "/Task",
        "indexStorage": "/Index", "taskIdStorage": "/Talk"}}})");
  Store("Held", int64_t{5});
  Store("Sprite", int64_t{1});
  // A talk has to be there first, or the 0 below would say nothing about clearing it.
  ASSERT_EQ(Stored<Int64>("Talk"), 100);
  Part<DPReference>("Task").SetDataProvider(nullptr);
  Step();
  EXPECT_EQ(Stored<Int64>("Talk"), 0) << "no talk is kept for a task that is gone";
  EXPECT_EQ(Stored<Int64>("Index"), -1);
}

/// Chapter 100 runs, 200 waits for task 10; story 1 of chapter 100 completes with task 50.
class StoryStates : public TalkTest {
 protected:
  // The chapter tasks are put in place before the login, and the steps after it let their states
  // arrive before a test binds anything.
  void SetUp() override {
    StartSingletons(std::string(kChapterContent).append(R"(
table StoryBookStoryTable
  1  chapter=100 see_area=1 unlock_task=50
  3  chapter=200 see_area=1
table StoryBookSeaAreaInfoTable
  1  stories=[1, 3]
)"));
    HoldChapterTasks();
    LogIn();
    Step(2);
  }
};

TEST_F(StoryStates, AStoryIsCompletedRunningOrLockedByItsChapter) {
  const Ref<Int64> story = Int64::New(1);
  // Sorted by name, which fixes the order in which `state` joins the names.
  std::map<std::string, Ptr<binding::DPStorageForBool>> flags;
  for (const char* name : {"done", "locked", "running"})
    flags[name] = binding::AddBound<binding::DPStorageForBool>("DPStorageForBool");
  binding::AddBound<binding::DataConsumer>("DCStoryBookCalcStoryState",
                                           {{"dpStoryTid", Ptr<binding::DataProvider>(binding::Given(story))},
                                            {"dpsCompleted", Ptr<Component>(flags["done"])},
                                            {"dpsLocking", Ptr<Component>(flags["locked"])},
                                            {"dpsRunning", Ptr<Component>(flags["running"])}});
  // Joins the names of the flags that are set, so comparing with a single name also proves that
  // the other two are off; two set flags would read as "donerunning".
  const auto state = [&] {
    Settle();
    std::string set;
    for (const auto& [name, flag] : flags)
      if (Shown<Boolean>(flag)) set += name;
    return set;
  };
  EXPECT_EQ(state(), "running");
  story->SetValue(3);
  EXPECT_EQ(state(), "locked") << "chapter 200 has not started";
  // Starts task 10, which chapter 200 waits for. Going to story 1 and back to 3 then gives the
  // control a changed input, so it works story 3 out against the new state.
  Push(10, kStart);
  story->SetValue(1);
  story->SetValue(3);
  EXPECT_EQ(state(), "running");
  // Story 1 completes with task 50. Its chapter was running before, so this also shows that
  // completion takes the running flag away.
  Push(50, kOver);
  story->SetValue(1);
  EXPECT_EQ(state(), "done");
}

}  // namespace
}  // namespace project
