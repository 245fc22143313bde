#include "project/bound/automation/steps/insect_work.h"
#include "project/bound/automation/steps/insect_work_fixture.h"
#include "project/common.h"

namespace project {
namespace {

using Wait = InsectWork::Wait;
using Record = InsectWork::Record;

// A building is an entity or a container only where its kind says so, and missing entries read as neither.
TEST(InsectWorkData, ABuildingIsCheckedOnlyAsTheKindItIsListedAs) {
  const Ref<DSInsectWorkData> work = DSInsectWorkData::New();
  work->Members().WorkBuildingTypeList->SetValue(
      std::vector<int64_t>{BuildingDataTypeCode::RESOURCE_CONTAINER, BuildingDataTypeCode::ENTITY});
  work->Members().WorkBuildingDataList->SetValue(std::vector<int64_t>{ResourceContainerCode::INSECT, 5});
  Uid entity = 1;
  Tid container = 1;
  EXPECT_FALSE(DSInsectWorkDataExtension::EntityBuildingCheck(*work, 0, entity));
  EXPECT_EQ(entity, 0);
  EXPECT_FALSE(DSInsectWorkDataExtension::ResContainerBuildingCheck(*work, 1, container));
  EXPECT_EQ(container, 0);
  EXPECT_FALSE(DSInsectWorkDataExtension::EntityBuildingCheck(*work, 2, entity));
  EXPECT_FALSE(DSInsectWorkDataExtension::EntityBuildingCheck(*work, 1, entity)) << "no logic runs: no entity 5";
  EXPECT_EQ(entity, 5);
}

TEST_F(InsectWork, AnInsectAloneWalksItsWholeRouteThenWorks) {
  AddWorker(kInsect, {8, 4});
  LogInAt(std::nullopt);
  const Ref<AutomationTask> task = TaskOf(kInsect);
  // 12 / 4 × 1000 walking, 6 / 2 × 1000 working.
  EXPECT_EQ(Price(task), 6000);
  EXPECT_EQ(RecordOf(task), (Record{kExecute, 0, 3000, 3000, 0, 3000}));
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(Price(task), 6000);
  EXPECT_EQ(raised, 1) << "an unchanged record says nothing";

  // Any stop or freeze forgets it, once for each wait step that has priced a task.
  Scheduler().StopTask(task);
  Digest();
  EXPECT_FALSE(Wait::TryGetDelayRecord(task));
  EXPECT_GE(raised, 2) << "the wait steps that other work has priced say so too";
}

TEST_F(InsectWork, HelpersShareTheWorkFromWhenEachArrives) {
  AddWorker(kInsect, {8, 4});
  AddWorker(kEarly, {2});                  // sets off at once: 4 + 2 to walk, there after 1500 ms
  AddWorker(kLate, {2}, kExecute + 4000);  // busy until then: there after 5500 ms
  LogInAt(std::nullopt);

  SetGlobalNow({kEarly});
  const Ref<AutomationTask> early = TaskOf(kInsect);
  // The helper works 1500 ms alone (3 points), then both do the 3 left at 4 a second.
  EXPECT_EQ(Price(early), 3000 + 1500 + 750);
  EXPECT_EQ(RecordOf(early), (Record{kExecute, 0, 3000, 2250, 1, 3000}));

  SetGlobalNow({kLate});
  const Ref<AutomationTask> late = TaskOf(kInsect);
  // The insect works 2500 ms alone (5 points) before the helper comes; the last point takes both 250 ms.
  EXPECT_EQ(Price(late), 3000 + 2500 + 250);

  SetGlobalNow({kEarly, kEarly});
  const Ref<AutomationTask> twice = TaskOf(kInsect);
  EXPECT_EQ(Price(twice), 3000 + 1500 + 750) << "a helper listed twice works once";
  EXPECT_EQ(RecordOf(twice).CollaboratorCount, 2);

  SetGlobalNow({kLate, 4242});
  EXPECT_FALSE(Price(TaskOf(kInsect))) << "a helper that is not there stops the task";
}

TEST_F(InsectWork, AHelperThatArrivesOnceTheWorkIsDoneTakesNoTimeOff) {
  constexpr Uid kTooLate = 74;
  AddWorker(kInsect, {8, 4});
  AddWorker(kTooLate, {2}, kExecute + 10'000);  // there after 11500 ms
  LogInAt(std::nullopt);
  SetGlobalNow({kTooLate});
  const Ref<AutomationTask> task = TaskOf(kInsect);
  EXPECT_EQ(Price(task), 3000 + 3000) << "the insect has done its 6 points alone by 6000 ms";
  EXPECT_EQ(RecordOf(task).WorkTime, 3000);
}

TEST_F(InsectWork, ASleepingHelperThatHasRestedHelpsAsAnAwakeOne) {
  AddWorker(kInsect, {8, 4});
  AddWorker(kSleepy, {2}, 0, true);
  LogInAt(std::nullopt);
  SetGlobalNow({kSleepy});
  EXPECT_EQ(Price(TaskOf(kInsect)), 3000 + 1500 + 750) << "there after 1500 ms, as if awake";
}

TEST_F(InsectWork, WhatCannotBePricedStopsTheTask) {
  AddWorker(kInsect, {});
  AddWorker(kSleepy, {1}, 0, true);
  LogInAt(std::nullopt);
  EXPECT_EQ(Price(TaskOf(kInsect)), 3000) << "no route, no walk";
  EXPECT_FALSE(Price(TaskOf(kInsect), "AutomationStepWaitForInsectWorkForTest"));
  EXPECT_FALSE(Price(TaskOf(kInsect), "AutomationStepWaitForInsectWorkForHarvest")) << "no field";
  // Rested long ago: no sleep is added.
  const Ref<AutomationTask> rested = TaskOf(kSleepy);
  EXPECT_EQ(Price(rested), 250 + 3000);
  EXPECT_EQ(RecordOf(rested).SleepTime, 0);
  EXPECT_EQ(raised, 2);

  const Ref<AutomationTask> plant = TaskOf(kInsect);
  const Ref<Dictionary<int64_t, Int64>> taken = Dictionary<int64_t, Int64>::New();
  taken->SetItem(999, Int64::New(1));
  plant->SetTempParam(ParamCode::ResUidCountMap, taken);
  plant->SetTempParam(ParamCode::ResContainerTid, int64_t{ResourceContainerCode::INSECT});
  EXPECT_FALSE(Price(plant, "AutomationStepWaitForInsectWorkForPlant")) << "the seed that it took is gone";
}

// Planting is priced by the level of the seed that the task took: 4 work points at 2 a second.
TEST_F(InsectWork, PlantingIsPricedByTheLevelOfTheSeedTaken) {
  AddWorker(kInsect, {});
  pb::resource& seed =
      *(*saved.resources.mutable_resource_container_map())[ResourceContainerCode::INSECT].add_resources();
  seed.set_uid(80), seed.set_tid(12), seed.set_count(1);
  LogInAt(std::nullopt);
  const Ref<AutomationTask> plant = TaskOf(kInsect);
  const Ref<Dictionary<int64_t, Int64>> taken = Dictionary<int64_t, Int64>::New();
  taken->SetItem(80, Int64::New(1));
  plant->SetTempParam(ParamCode::ResUidCountMap, taken);
  plant->SetTempParam(ParamCode::ResContainerTid, int64_t{ResourceContainerCode::INSECT});
  EXPECT_EQ(Price(plant, "AutomationStepWaitForInsectWorkForPlant"), 2000);
}

// Processing is priced by what its formula makes: without a formula, or of one that makes nothing, it stops the task.
TEST_F(InsectWork, ProcessingWithoutAProductStopsTheTask) {
  AddWorker(kInsect, {});
  LogInAt(std::nullopt);
  constexpr std::string_view kProcessing = "AutomationStepWaitForInsectWorkForMaterialsProcessing";
  EXPECT_FALSE(Price(TaskOf(kInsect), kProcessing)) << "no formula";
  const Ref<AutomationTask> unknown = TaskOf(kInsect);
  unknown->SetTempParam(ParamCode::FormulaTid, int64_t{424242});
  EXPECT_FALSE(Price(unknown, kProcessing)) << "a formula the game does not know";
}

}  // namespace
}  // namespace project
