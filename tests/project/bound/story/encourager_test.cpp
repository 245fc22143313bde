/*
 * Checks a control that notes the tid of an ended encouragement task in a global variable and then
 * has the task start again or removes it. The fixture logs in four started tasks that share one
 * counter, declares the variable and binds the control to it. Each test ends tasks on the worker,
 * settles, and reads the variable and the task manager.
 */
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "project/base/global_variable.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_resources.h"
#include "support/rules/game_tasks.h"

namespace project {
namespace {

// Covers the cases with one counter at 4, which meets the required 3 for every task. Task 30
// allows up to 5 and is within its range, 31 allows 2 and is past it, 32 is neither listed nor of
// the type, and 33 is listed but of another type.
class Encourager : public BindingTest {
 protected:
  static constexpr int64_t kNotice = 90;
  void SetUp() override {
    InstallGameContent(std::string(kInventoryContent) + std::string(kTaskContent) + R"(
table TaskTypeTable
  TaskTypeCode.ENCOURAGER
table TaskTable  type=TaskTypeCode.ENCOURAGER  counter=[Catches]  counter_value=[3]
  30
  31
table TaskTable  counter=[Catches]  counter_value=[3]
  32
  33
table EncouragerInfoTable
  30  counter_upper_range=[5]
  31  counter_upper_range=[2]
  33  counter_upper_range=[5])");
    InstallGameResources();
    InstallGameTasks();
    Start<TransactionManager, ResourceManager, TaskCounterManager, TaskManager, BindingDriver>();
    OnWorker([&] {
      LogInInventory();
      LogInTasks({Task::New(30, TaskState::Start), Task::New(31, TaskState::Start), Task::New(32, TaskState::Start),
                  Task::New(33, TaskState::Start)},
                 {{kCatches, 4}});
    });
    // Declared before the control that is given its id; 0 is what the tests read as nothing noted.
    GlobalVariable::Declare(kNotice, Int64::New(0));
    m_Control =
        AddBound<Component>("Project.Tarnwick.DataControl.DCEncouragerTaskNotice", {{"globalVariableId", kNotice}});
    Settle();
  }
  void Finish(Tid task) {
    OnWorker([&] { EXPECT_TRUE(TaskManager::Instance()->Over(task)); });
    Settle();
  }
  // Weak, so that it turns empty when the control's object is destroyed and keeps nothing alive
  // itself.
  Weak<Component> m_Control;
  static int64_t Noticed() { return Cast<Int64>(GlobalVariable::GetVariable(kNotice))->Value(); }
};

TEST_F(Encourager, TheFirstToEndIsNotedAndEachStartsAgainUnlessItWentTooFar) {
  Finish(32);
  EXPECT_EQ(Noticed(), 0) << "a task that is no encourager";
  Finish(30);
  Finish(31);
  // Task 31 ended last, yet 30 stays: a tid already noted is not overwritten.
  EXPECT_EQ(Noticed(), 30);
  EXPECT_TRUE(TaskManager::Instance()->IsRunningOrComplete(30)) << "started again";
  EXPECT_FALSE(TaskManager::Instance()->GetTask(31)) << "its counter went past its range";
}

TEST_F(Encourager, AListedTaskOfAnotherTypeIsNotedButLeftOver) {
  Finish(33);
  EXPECT_EQ(Noticed(), 33);
  const Ptr<Task> task = TaskManager::Instance()->GetTask(33);
  ASSERT_TRUE(task) << "not deleted";
  EXPECT_EQ(task->GetState(), TaskState::Over) << "nor started again";
}

TEST_F(Encourager, ATaskDeletedAsItsControlGoesStillStartsAgain) {
  // The delete is asked for as the task ends; its reply comes after the scene has let the control go.
  const Subscription leave =
      TaskHandleAutoComplete::TaskStateChangeEvent.Subscribe([this](Ptr<Task> task, TaskState, TaskState now) {
        if (task->Tid() == 30 && now == TaskState::Over && m_Control) Destroy(m_Control->Owner());
      });
  Finish(30);
  // Confirms that the control was gone by now, without which the restart below would prove nothing
  // about its absence.
  EXPECT_FALSE(m_Control);
  EXPECT_TRUE(TaskManager::Instance()->IsRunningOrComplete(30));
}

}  // namespace
}  // namespace project
