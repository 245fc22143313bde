/*
 * Checks that a renderer, once it listens, removes cycle tasks when they are over and leaves a
 * main task alone. The fixture logs in a cycle task 7 and a main task 8, both started, and ends
 * them on the worker; whether their lists still hold anything tells what the renderer did.
 */
#include "orvanta/task/task_manager.h"
#include "project/common.h"
#include "rules/table/tasks.schema.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_resources.h"
#include "support/rules/game_tasks.h"

namespace project {
namespace {

class CycleRestart : public BindingTest {
 protected:
  void SetUp() override {
    InstallGameContent(std::string(kInventoryContent) + std::string(kTaskContent) + R"(
table TaskTypeTable
  TaskTypeCode.CYCLE
table TaskTable
  7  type=TaskTypeCode.CYCLE
  8  type=TaskTypeCode.MAIN
  9  type=TaskTypeCode.CYCLE
table TaskInfoTable  sub_task=[]
  8)");
    InstallGameResources();
    InstallGameTasks();
    Start<TransactionManager, ResourceManager, TaskCounterManager, TaskManager, BindingDriver>();
    OnWorker([&] {
      LogInInventory();
      LogInTasks({Task::New(7, TaskState::Start), Task::New(8, TaskState::Start)});
    });
  }

  static bool Has(Tid tid) {
    // A missing list and an empty one both count as gone.
    return TaskManager::Instance()->GetTaskList(tid) && TaskManager::Instance()->GetTaskList(tid)->Count() > 0;
  }
  void OverBoth() {
    OnWorker([&] {
      EXPECT_TRUE(TaskManager::Instance()->Over(7));
      // Ending 8 too gives a task of another type that must stay.
      EXPECT_TRUE(TaskManager::Instance()->Over(8));
    });
    Settle();
  }
};

TEST_F(CycleRestart, AnOverCycleTaskGoesWhileListening) {
  Ptr<DataRenderer> restart = AddBound<DataRenderer>("Project.RendererTrigger.DRTaskCycleRestart");
  Step();
  restart->OpenEventListen();
  restart->Do();
  ASSERT_TRUE(TaskManager::ExternalAction());
  EXPECT_EQ(TaskManager::ExternalAction()->GetTaskType(7), TaskTypeCode::CYCLE);
  OverBoth();
  EXPECT_FALSE(TaskManager::Instance()->IsRunning(7));
  EXPECT_FALSE(Has(7));
  EXPECT_TRUE(Has(8));
}

TEST_F(CycleRestart, NothingHappensWithoutListening) {
  // The renderer exists but is neither opened nor run, so 7 stays in its list as an ended task.
  AddBound<DataRenderer>("Project.RendererTrigger.DRTaskCycleRestart");
  Step();
  OverBoth();
  EXPECT_TRUE(Has(7));
}

// A cycle task that starts while listening is watched as well, and goes once over.
TEST_F(CycleRestart, ACycleTaskStartedLaterGoesToo) {
  Ptr<DataRenderer> restart = AddBound<DataRenderer>("Project.RendererTrigger.DRTaskCycleRestart");
  Step();
  restart->OpenEventListen();
  restart->Do();
  // Task 9 had no instance when the renderer ran.
  OnWorker([&] { EXPECT_TRUE(TaskManager::Instance()->Start(9)); });
  Settle();
  // Without this check the last one would also pass if 9 had never been there.
  ASSERT_TRUE(Has(9));
  OnWorker([&] { EXPECT_TRUE(TaskManager::Instance()->Over(9)); });
  Settle();
  EXPECT_FALSE(Has(9));
}

}  // namespace
}  // namespace project
