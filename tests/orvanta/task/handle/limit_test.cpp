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

}  // namespace
}  // namespace orvanta
