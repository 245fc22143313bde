#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "project/bound/red_dot/red_dot_data_manager.h"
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
  wood->SetCount(2);
  TaskHandleAutoComplete::ResourceCountChangedEvent.Raise(0, wood, 5, 2);
  EXPECT_EQ(dot->RedDotState(), State::None);
  wood->SetCount(5);
  TaskHandleAutoComplete::ResourceCountChangedEvent.Raise(0, wood, 2, 5);
  EXPECT_EQ(dot->RedDotState(), State::Strong);
}

}  // namespace
}  // namespace project
