/*
 * Checks that dots follow the state of a task, the resources it takes in and the seen mark of a
 * billboard. SetUp lays down the tables and rows before LogIn hands the client its tasks. The
 * tests then store a change in the task or resource and raise the matching event, after which the
 * dot must show the new state.
 */
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "project/bound/red_dot/red_dot_data_manager.h"
#include "project/bound/red_dot/social.h"
#include "project/bound/red_dot/tasks.h"
#include "project/common.h"
#include "support/orvanta/memory_tasks.h"
#include "support/rules/tables.h"

namespace project {
namespace {

using State = IRedDot::State;

class TaskDots : public TaskTest {
 protected:
  void SetUp() override {
    InstallGameContent(R"(
table TaskTable
  7
table ResourcePackageTable
  1  resource=[101] count=[3]
table CounterTable
  501
)");
    inventory->packages[1] = {.resources = {{MemoryResources::kWood, 3}}};
    // Task 7 needs 3 fish and takes package 1, which is 3 wood: the 5 wood given at login are
    // enough, 2 are not.
    catalogue->rows[7] = {.counters = {{MemoryCounters::kFish, 3}}, .input = 1};
    singletons = {&TypeOf<RedDotDataManager>()};
  }
};

TEST_F(TaskDots, ATaskDotFollowsTheTaskAndWhatItTakes) {
  LogIn({MakeTask(7)}, {}, {{MemoryResources::kWood, 5}});
  const Ptr<RedDotTaskIsCompleteAndInputEnough> dot = RedDotTaskIsCompleteAndInputEnough::Get(7);
  EXPECT_EQ(dot->RedDotState(), State::None);
  EXPECT_FALSE(RedDotTaskIsCompleteAndInputEnough::Get(8)) << "no row, no node";

  Count(MemoryCounters::kFish, 3);
  EXPECT_EQ(dot->RedDotState(), State::Strong) << "the task can be handed in now";

  // Too little wood: the input is no longer at hand.
  const Ref<Resource> wood = ResourceManager::Instance()->GetResourceByTid(MemoryResources::kWood);
  // The count is stored before the event is raised, so that the resource itself and the event's 5
  // and 2 tell the dot the same.
  wood->SetCount(2);
  TaskHandleAutoComplete::ResourceCountChangedEvent.Raise(0, wood, 5, 2);
  EXPECT_EQ(dot->RedDotState(), State::None);
  wood->SetCount(5);
  TaskHandleAutoComplete::ResourceCountChangedEvent.Raise(0, wood, 2, 5);
  EXPECT_EQ(dot->RedDotState(), State::Strong);
}

class BillboardDots : public TaskTest {
 protected:
  void SetUp() override {
    // The billboard's condition 5 is a row of the reference table, which leads to task 7; it is no
    // task tid itself.
    InstallGameContent(R"(
table TaskTable
  7
table TaskTidReferenceTable
  5  task_tid=7
table BillboardTable
  100101  capacity=1 condition_task=5
)");
    singletons = {&TypeOf<RedDotDataManager>()};
  }
};

TEST_F(BillboardDots, ABillboardShowsFromTheEndOfItsTaskUntilItIsSeen) {
  LogIn({MakeTask(7)});
  const Ptr<RedDotForBillboardLevelEntry> level = RedDotForBillboardLevelEntry::Get(0);
  EXPECT_EQ(level->RedDotState(), State::None) << "its task is not over";
  EXPECT_EQ(RedDotForBillboardSellEntry::Get(0)->RedDotState(), State::Weak) << "a board that no task opens";

  const Ref<Task> task = tasks->GetTask(7);
  task->SetState(TaskState::Over);
  TaskHandleAutoComplete::TaskStateChangeEvent.Raise(task, TaskState::Start, TaskState::Over);
  EXPECT_EQ(level->RedDotState(), State::Weak);
  RedDotForBillboardLevelEntry::MarkLevelBillboardEntryOld();
  EXPECT_EQ(level->RedDotState(), State::None);
}

}  // namespace
}  // namespace project
