#include "project/bound/automation/steps/insect_work.h"
#include "binding/provider/storage/storage.h"
#include "project/bound/automation/automation_fixture.h"
#include "project/bound/automation/insect_work_data.h"
#include "project/common.h"
#include "rules/logic/insects/insect.h"
#include "rules/table/automation.schema.h"
#include "rules/table/buildings.schema.h"
#include "support/binding/binding_test.h"

namespace project {
namespace {

using Wait = AutomationStepWaitForInsectWork;
using Record = Wait::DelayRecord;

/// Insects in their box: 2 work points a second and a speed of 4, a ms of walking per distance over speed. The
/// transport work is 3 × 2 = 6 work points, so an insect alone works 3000 ms.
class InsectWork : public AutomationTest {
 public:
  static constexpr Uid kInsect = 70, kEarly = 71, kLate = 72, kSleepy = 73;
  static constexpr int64_t kExecute = kServerNow + 10'000;

  InsectWork() {
    extraContent = R"(
      table ResourceContainerTable  type=ResourceContainerTypeCode.RESOURCE base_capacity=30
        ResourceContainerCode.INSECT
      table InsectBoxInfoTable
        60  base_insect_work_efficiency=2 base_insect_move_speed=4 base_insect_max_energy=100 insect_energy_recovery_velocity_per_second=1
      table InsectBoxFixedValueTable
        InsectBoxFixedValueCode.DISTANCE_TIME_COEFFICIENT  float_value=1000
      table AutomationFixedValueTable
        AutomationFixedValueCode.INSECT_TRANSPORT_COUNT_DEFAULT_VALUE  float_value=3.7
        AutomationFixedValueCode.INSECT_TRANSPORT_WORK_POINT_COEFFICIENT  float_value=2
    )";
  }

  /// An insect in the insects' container, with its route's legs and when it last worked.
  void AddWorker(Uid uid, std::vector<double> legs, int64_t lastExecute = 0, bool sleeping = false) {
    pb::resource_container& insects =
        (*saved.resources.mutable_resource_container_map())[ResourceContainerCode::INSECT];
    insects.set_capacity(30);
    pb::resource& insect = *insects.add_resources();
    insect.set_uid(uid), insect.set_tid(11), insect.set_count(1);
    const Ref<DSInsectData> data = DSInsectData::New();
    data->Members().InsectBoxCapsuleTid->SetValue(60);
    data->Members().MoveSpeedCoefficient->SetValue(1);
    data->Members().WorkEfficiencyCoefficient->SetValue(1);
    data->Members().IsSleeping->SetValue(sleeping);
    data->Members().ProportionOfResidualEnergy->SetValue(1);
    data->Members().MaxEnergyCoefficient->SetValue(1);
    const Ref<DSInsectWorkData> work = DSInsectWorkData::New();
    for (const double leg : legs) work->Members().WorkBuildingDistanceList->AddItem(Double::New(leg));
    work->Members().LastExecuteTimeMs->SetValue(lastExecute);
    (*insect.mutable_extra())[rules::logic::ResourcePropertyCode::INSECT_DATA] = Encoded(data);
    (*insect.mutable_extra())[rules::logic::ResourcePropertyCode::INSECT_WORK_DATA] = Encoded(work);
  }
  /// The insect's helpers, in the running game.
  void SetGlobalNow(std::vector<int64_t> helpers) {
    OnWorker([&] {
      const Ref<logic::CollaboratorMap> map = logic::CollaboratorMap::New();
      const Ref<List<Int64>> list = List<Int64>::New();
      for (const int64_t uid : helpers) list->AddItem(Int64::New(uid));
      map->SetItem(kInsect, list);
      TarnwickManager::Instance()->GetDynamicProperties()->SetItem(
          rules::logic::DynamicPropertyCode::G_INSECT_COLLABORATOR_MAP, map);
    });
  }

  Ref<AutomationTask> TaskOf(Uid insect) {
    const Ref<AutomationTask> task = AutomationTask::New(logic::FindInsect(insect), kWork);
    task->ExecuteTime = kExecute;
    return task;
  }
  /// By a step's name, as the step lists find it; none when it stops the task.
  std::optional<int64_t> Price(Ref<AutomationTask> task,
                               std::string_view step = "AutomationStepWaitForInsectWorkForTransport") {
    const Ptr<AutomationStepInfo> wait = AutomationStepCache::Get(step);
    std::optional<int64_t> delay;
    OnWorker([&] {
      int64_t ms = 0;
      if (wait->TryCalculateDelay(*task, ms)) delay = ms;
    });
    Digest();
    return delay;
  }
  static Record RecordOf(Ptr<AutomationTask> task) { return Wait::TryGetDelayRecord(task).value_or(Record{-1}); }

  void SetUp() override {
    AutomationTest::SetUp();
    changes = Wait::OnTaskDelayChanged.Subscribe([this](Ptr<AutomationTask>) {
      EXPECT_TRUE(ThreadManager::Instance()->IsMainThread());
      ++raised;
    });
  }

  int raised = 0;
  Subscription changes;
};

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

TEST_F(InsectWork, TheInsectsScreenFollowsItsTasksWait) {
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

  // Priced to start 10 s from now: nothing done yet, and it has not set off.
  const Ref<AutomationTask> task = TaskOf(kInsect);
  Price(task);
  Step();
  EXPECT_EQ(Shown<Double>(progress), 0);
  EXPECT_EQ(std::tuple(Shown<Int64>(move), Shown<Int64>(work), Shown<Int64>(helpers), Shown<Int64>(alone)),
            std::tuple(3000, 3000, 0, 3000));
  EXPECT_TRUE(Shown<Boolean>(sleeping));

  // A task of another insect is not its own; its own without a record shows the placeholders.
  Wait::OnTaskDelayChanged(AutomationTask::New(logic::FindInsect(kInsect), kWork));
  Step();
  EXPECT_EQ(Shown<Double>(progress), -1);
  EXPECT_EQ(std::tuple(Shown<Int64>(move), Shown<Int64>(work)), std::tuple(1, 5));
}

}  // namespace
}  // namespace project
