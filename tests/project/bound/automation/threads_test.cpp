#include <thread>

#include "automation_fixture.h"
#include "project/bound/automation/insect_box.h"
#include "project/common.h"

namespace project {
namespace {

/// The pools, the freeze table and the building state are changed by automation on one thread while another reads
/// and changes them; run under the thread sanitizer, this shows that each is guarded.
class AutomationThreads : public AutomationTest {};

TEST_F(AutomationThreads, PoolsFreezesAndBuildingStateTakeChangesFromTwoThreads) {
  LogInAt(std::nullopt);
  constexpr int kRounds = 2'000;
  const auto work = [](Uid building) {
    for (int round = 0; round < kRounds; ++round) {
      const Ref<AutomationTask> task = AutomationTask::New(TarnwickManager::Instance()->GetEntity(kFieldUid), kWork);
      Ref<StepResultInfo> result = StepResultInfo::Failure();
      result->AddFreezeData(FreezeType::ResContainer, building);
      Scheduler().RestartTask(task, result);
      result->Recycle();
      Scheduler().UnfreezeTasks(FreezeType::ResContainer, building);
      Scheduler().StopTask(task);
      EntityAutomationState::SetTaskRunningTime(building, {round, round + 1});
      EntityAutomationState::AddBubblePreDeduct(building, 1, round, 1);
      EntityAutomationState::RemoveBubblePreDeduct(building);
      EntityAutomationState::RemoveRunningTime(building);
    }
  };
  std::jthread other(work, 100);
  std::jthread another(work, 101);
  for (int round = 0; round < kRounds; ++round) {
    // What the screens read each frame.
    EXPECT_LE(EntityAutomationState::TaskRunningTimeMap().Size(), 2u);
    EXPECT_LE(EntityAutomationState::BubblePreDeductMap().Size(), 2u);
    EXPECT_FALSE(InsectBox::IsInsectBoxWorking(1));
    for (const Ref<AutomationTask>& task : Scheduler().ListedTasks()) Scheduler().IsTaskFreezing(task);
  }
  other.join();
  another.join();
  Step(2);
  EXPECT_EQ(EntityAutomationState::PreDeductBubble(), 0);
  EXPECT_TRUE(EntityAutomationState::TaskRunningTimeMap().Empty());
}

}  // namespace
}  // namespace project
