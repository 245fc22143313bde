/*
 * Tests the trigger that opens onboarding pages in a popup. The trigger puts a page id into a
 * storage and executes a renderer, which here appends that id to a shared list, so the list shows
 * which pages opened and in what order. Tasks are ended through the manager in one test and by
 * raised events in the other.
 */
#include "binding/provider/storage/storage.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_resources.h"
#include "support/rules/game_tasks.h"

namespace project {
namespace {

// Shared by the renderer and the tests; AddTrigger clears it, so no test sees the pages of
// another.
std::vector<int64_t> s_Pages;

/// Notes the page in the storage beside it.
class PageNote : public DataRenderer {
  REFLECTED(PageNote);

 public:
  Weak<DPStorageForInt64> page;

 private:
  // Reads the storage at the moment of execution, so the page must be stored before the renderer
  // is executed.
  void Execute() override { s_Pages.push_back(Cast<Int64>(page->Value())->Value()); }
};
DESCRIBE(PageNote, "Tests").Field(FIELD(page));

class Onboarding : public BindingTest {
 protected:
  void SetUp() override {
    // Pages 1 and 2 both have condition 0, but the onboarding task of page 2, 51, is logged in as
    // started and that of page 1, 50, is not. Just page 1 is noted at the start.
    InstallGameContent(std::string(kInventoryContent) + std::string(kTaskContent) + R"(
table TaskTable  type=TaskTypeCode.MAIN
  7
  8  type=TaskTypeCode.CONDITION counter=[Catches] counter_value=[3]
  50
  51
table TaskInfoTable  sub_task=[]
  7
  8
  50
  51
table WorldBookPageTable
  1  condition=0
  2  condition=0
  3  condition=7
  4  condition=7
  5  condition=8
table AnswerBookPageAdditionalInfoTable
  1  onboarding_task=50
  2  onboarding_task=51
  3
  4
  5)");
    InstallGameResources();
    InstallGameTasks();
    Start<TransactionManager, ResourceManager, TaskCounterManager, TaskManager, BindingDriver>();
    OnWorker([&] {
      LogInInventory();
      LogInTasks({Task::New(7, TaskState::Start), Task::New(51, TaskState::Start)});
    });
  }
  /// The popup's trigger, with a renderer that notes each page it is given.
  void AddTrigger() {
    s_Pages.clear();
    Ptr<SceneObject> object = SceneObject::Create("popup");
    Ptr<DPStorageForInt64> page = object->AddComponent<DPStorageForInt64>();
    // The callback fills in the storage while the component is being added.
    Ptr<PageNote> note = object->AddComponent<PageNote>([&](PageNote& added) { added.page = page; });
    Step();
    AddBound<Component>(
        "Project.RendererTrigger.RTOnBoardingTrigger",
        {{"dataRenderer", Weak<DataRenderer>(note)}, {"storageForPageId", Weak<DPStorageForInt64>(page)}});
    Settle();
  }
};

TEST_F(Onboarding, UnlockedPagesOpenAtOnceAndLockedOnesWhenTheirTaskIsOver) {
  AddTrigger();
  EXPECT_EQ(s_Pages, std::vector<int64_t>{1});
  // Pages 3 and 4 both wait for task 7, yet its end adds page 3 alone.
  OnWorker([&] { EXPECT_TRUE(TaskManager::Instance()->Over(7)); });
  Settle();
  EXPECT_EQ(s_Pages, (std::vector<int64_t>{1, 3}));
}

// A condition task's page opens once its conditions are met; the page of a task of another kind waits until it is
// over. Either way it opens once.
TEST_F(Onboarding, AConditionTaskOpensItsPageOnceMetAndOthersOnceOver) {
  AddTrigger();
  ASSERT_EQ(s_Pages, std::vector<int64_t>{1});
  const auto met = [&](Tid task) {
    // Raises the event by itself, with a task made for it; the manager's own task is not touched.
    TaskHandleAutoComplete::TaskCompleteEvent.Raise(Task::New(task, TaskState::Complete));
    Settle();
  };
  const auto changed = [&](Tid task, TaskState from, TaskState to) {
    TaskHandleAutoComplete::TaskStateChangeEvent.Raise(Task::New(task, to), from, to);
    Settle();
  };
  met(7);
  changed(7, TaskState::Start, TaskState::Complete);
  EXPECT_EQ(s_Pages, std::vector<int64_t>{1}) << "a main task that is only met";
  met(8);
  EXPECT_EQ(s_Pages, (std::vector<int64_t>{1, 5}));
  // Page 5 has already opened when task 8 was met, so its end adds nothing; the end of task 7 then
  // adds page 3.
  changed(8, TaskState::Complete, TaskState::Over);
  changed(7, TaskState::Complete, TaskState::Over);
  EXPECT_EQ(s_Pages, (std::vector<int64_t>{1, 5, 3}));
}

}  // namespace
}  // namespace project
