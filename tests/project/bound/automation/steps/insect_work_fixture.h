// Insects at work for the automation's wait steps: their box, their routes and their helpers, and the price of a task.
#pragma once

#include "project/bound/automation/automation_fixture.h"
#include "project/bound/automation/insect_work_data.h"
#include "project/bound/automation/steps/insect_work.h"
#include "project/common.h"
#include "rules/logic/insects/insect.h"
#include "rules/table/automation.schema.h"
#include "rules/table/buildings.schema.h"

namespace project {

/// Insects in their box: 2 work points a second and a speed of 4, a ms of walking per distance over speed. The
/// transport work is 3 × 2 = 6 work points, so an insect alone works 3000 ms.
class InsectWork : public AutomationTest {
 public:
  using Wait = AutomationStepWaitForInsectWork;
  using Record = Wait::DelayRecord;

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
      table ResourceTable  db_type=8
        Seed = 12  level=2
      table WorkInfoForResourceLevelTable
        1  level=2 work_point_for_planting=4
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

}  // namespace project
