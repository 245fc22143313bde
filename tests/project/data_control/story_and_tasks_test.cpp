/*
 * Checks two controls that write to storages: one notes the tid of a completed achievement, the
 * other sets the flags of a story's state. Completion is raised as an event, while the story is
 * chosen by storing its tid.
 */
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "support/project/tables.h"
#include "support/tarnwick/screen_test.h"

namespace project {
namespace {

using StoryAndTasks = ScreenTest;

TEST_F(StoryAndTasks, AnAchievementIsNotedWhenItIsMetAndOtherTasksAreNot) {
  InstallGameContent(R"(
table AchievementsTable
  60)");
  Show(R"("Tid": {"components": {"DPStorageForInt64": {}}},
      "Popup": {"components": {"DCTaskAchievementsComplete": {"taskTidStorage": "/Tid"}}})");
  // Task 61 completes but has no row in the achievements table, so the stored tid stays 0.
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
  // The flags start as true, so finding them false proves that the control cleared them.
  for (const char* flag : {"Done", "Locked", "Running"}) Store(flag, true);
  Store("Story", int64_t{42});
  for (const char* flag : {"Done", "Locked", "Running"}) EXPECT_FALSE(Stored<Boolean>(flag)) << flag;
}

}  // namespace
}  // namespace project
