#include "orvanta/task/handle/built_in_handles.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "support/orvanta/memory_tasks.h"

namespace orvanta {
namespace {

using TaskLimitTest = TaskTest;

// The ladder only climbs: a task that is over or has failed is not taken back to the handing in of its input.
TEST_F(TaskLimitTest, OnlyACompleteTaskMayHandInItsInput) {
  catalogue->rows[1] = {};
  catalogue->rows[2] = {};
  LogIn({MakeTask(1, TaskState::Over), MakeTask(2, TaskState::Failure)});
  for (Tid tid : {1, 2}) EXPECT_FALSE(OnWorker([&] { return tasks->CompleteInput(tid); })) << tid;
  EXPECT_EQ(TasksText(), "1:Over 2:Failure");
}

// Limits that a task need not meet to start must be over for it to complete.
TEST_F(TaskLimitTest, ATaskThatStartsBeforeItsLimitsCompletesOnlyOnceTheyAreOver) {
  catalogue->rows[1] = {};
  catalogue->rows[2] = {};
  catalogue->rows[3] = {.limits = {1}, .lateLimits = true};
  catalogue->rows[4] = {.limits = {2}, .lateLimits = true};
  LogIn();
  tasks->RemoveTaskHandle<TaskHandleAutoComplete>();  // which would complete them at once
  LogIn({MakeTask(1, TaskState::Over), MakeTask(2), MakeTask(3), MakeTask(4)});
  EXPECT_TRUE(OnWorker([&] { return tasks->Complete(3); }));
  EXPECT_FALSE(OnWorker([&] { return tasks->Complete(4); }));
  EXPECT_EQ(TasksText(), "1:Over 2:Start 3:Complete 4:Start");
}

// A condition task is judged by its counters alone: an instance of one is never deleted.
TEST_F(TaskLimitTest, OnlyATaskThatIsNoConditionMayBeDeleted) {
  catalogue->rows[1] = {};
  catalogue->rows[2] = {.isCondition = true};
  LogIn({MakeTask(1), MakeTask(2)});
  EXPECT_TRUE(OnWorker([&] { return tasks->Delete(1); }));
  EXPECT_FALSE(OnWorker([&] { return tasks->Delete(2); }));
  EXPECT_EQ(TasksText(), "2:Start");
}

// Without the game's catalogue no task's life is judged: one long past its own life still lives.
TEST_F(TaskLimitTest, WithoutTheGamesCatalogueATaskOutlivesItsLife) {
  const Ref<Task> task = MakeTask(1);
  task->SetStartTime(1);
  task->SetLife(1);
  EXPECT_FALSE(TaskHandleLife::CheckLife(task)) << "past its life, with the catalogue";
  TaskManager::SetExternalAction(nullptr);
  const bool lives = TaskHandleLife::CheckLife(task);
  TaskManager::SetExternalAction(catalogue);
  EXPECT_TRUE(lives);
}

}  // namespace
}  // namespace orvanta
