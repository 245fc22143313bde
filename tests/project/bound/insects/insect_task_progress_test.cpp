// The insects' screen over the wait of an insect's task.
#include "binding/provider/storage/storage.h"
#include "project/bound/automation/steps/insect_work_fixture.h"
#include "project/common.h"
#include "support/binding/binding_test.h"

namespace project {
namespace {

using InsectTaskProgress = InsectWork;

TEST_F(InsectTaskProgress, TheInsectsScreenFollowsItsTasksWait) {
  AddWorker(kInsect, {8, 4});
  LogInAt(std::nullopt);
  const Ref<Resource> insect = logic::FindInsect(kInsect);
  const auto move = AddBound<DPStorageForInt64>("DPStorageForInt64");
  const auto work = AddBound<DPStorageForInt64>("DPStorageForInt64");
  const auto helpers = AddBound<DPStorageForInt64>("DPStorageForInt64");
  const auto alone = AddBound<DPStorageForInt64>("DPStorageForInt64");
  const auto sleeping = AddBound<DPStorageForBool>("DPStorageForBool");
  const auto progress = AddBound("DPInsectAutomationTaskProgress", {{"dpResource", Given(insect)},
                                                                    {"dpsMoveTime", move},
                                                                    {"dpsWorkTime", work},
                                                                    {"dpsCollaboratorCount", helpers},
                                                                    {"dpsWorkTimeWithoutCollaborator", alone},
                                                                    {"dpsIsSleeping", sleeping}});
  EXPECT_EQ(Shown<Double>(progress), -1) << "no task";
  EXPECT_EQ(Shown<Int64>(work), 0);

  // Priced to start 10 s from now: nothing done yet, and it has not set off. The value waits for the poll.
  const Ref<AutomationTask> task = TaskOf(kInsect);
  Price(task);
  StepSeconds(0.6);
  EXPECT_EQ(Shown<Double>(progress), 0);
  EXPECT_EQ(std::tuple(Shown<Int64>(move), Shown<Int64>(work), Shown<Int64>(helpers), Shown<Int64>(alone)),
            std::tuple(3000, 3000, 0, 3000));
  EXPECT_TRUE(Shown<Boolean>(sleeping));

  // At the very ms it sets off it is awake, with nothing done yet.
  Time::SetServerTime(RecordOf(task).StartTimePoint, 0);
  InsectWork::Wait::OnTaskDelayChanged(task);
  EXPECT_FALSE(Shown<Boolean>(sleeping));
  EXPECT_EQ(Shown<Double>(progress), 0);

  // Its own task without a record shows the placeholders at once, and the progress at the next poll.
  InsectWork::Wait::OnTaskDelayChanged(AutomationTask::New(logic::FindInsect(kInsect), kWork));
  EXPECT_EQ(std::tuple(Shown<Int64>(move), Shown<Int64>(work)), std::tuple(1, 5));
  EXPECT_EQ(Shown<Double>(progress), 0);
  StepSeconds(0.6);
  EXPECT_EQ(Shown<Double>(progress), -1);
}

}  // namespace
}  // namespace project
