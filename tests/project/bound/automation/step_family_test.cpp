#include <set>

#include "automation_fixture.h"
#include "orvanta/resource/resource_manager.h"
#include "project/bound/automation/entities/entity_step_bases.h"
#include "project/bound/automation/selection_steps.h"
#include "project/common.h"
#include "rules/logic/compute_unit_code.schema.h"
#include "rules/protobuf/net_logic.pb.h"
#include "rules/table/automation.schema.h"
#include "rules/table/buildings.schema.h"
#include "rules/table/entities.schema.h"
#include "tarnwick/table/compute_unit_code.schema.h"

namespace project {
namespace {

using testing::ElementsAre;
using testing::Pair;
using Code = logic::DynamicPropertyCode;
using Result = StepResultInfo::ResultCode;
using Type = AutomationTaskTypeCode;

/// A building's flow that sends one parameter of its own, the harvest flow of the field.
class TestEntityFlow final : public RunFlowBaseForEntity {
 public:
  bool TryGetFlowTid(const AutomationTask& task, Tid& flowTid) override {
    return AutomationStepInfoRunFlow::TryGetFlowTid(task, Type::ENTITY_FIELD_HARVEST, flowTid);
  }
  std::optional<ClientParams> GetClientParamsForEntity(AutomationTask&) override {
    return ClientParams{{tarnwick::table::ComputeUnitCode::CLIENT_PARAM_INT64, Int64::New(7)}};
  }
};

/// Switches to the test's `s_To`, or finds nothing when it is 0.
class TestChanger final : public TaskInfoChangerStepBase {
 public:
  static inline Tid s_To = 0;
  bool TryGetTaskInfoTid(AutomationTask&, Tid& tid) override {
    tid = s_To;
    return tid != 0;
  }
};

ON_EACH_TEST(AutomationTestChanger) { TestChanger::s_To = 0; }

/// The field (uid 2) with the steps' bases; kWork's failures are kept for the test to look at.
class StepFamily : public AutomationTest {
 public:
  static constexpr Tid kOther = 900000001, kStorage = ResourceContainerCode::CAPSULE_PACK;

  StepFamily() {
    extraContent = R"(
      table AutomationTaskFlowTable
        100001008  entity=[30] flow=[31]
        200001002  entity=[77, 30, 30] flow=[5, 31, 32]
    )";
  }

  /// Runs the step on the worker, as the scheduler would.
  Ref<StepResultInfo> Run(Ptr<AutomationStepInfo> step, Ptr<AutomationTask> task) {
    Ref<StepResultInfo> result;
    OnWorker([&] { result = step->Run(*task, {step, step->GetDelayType(), false}); });
    return result;
  }
  Ref<AutomationTask> FieldTask() {
    const Ref<AutomationTask> task = NewTask(Now());
    task->SetTempParam(ParamCode::Entity, TarnwickManager::Instance()->GetEntity(kFieldUid));
    return task;
  }

  std::vector<FreezeData> failures;

 protected:
  void SetUp() override {
    AutomationTest::SetUp();
    const auto script = [] {
      return std::vector<StepList>{
          {AutomationStepInfo::Step::Of<ScriptStep>(), AutomationStepInfo::Step::Of<ScriptStep>()}};
    };
    AutomationTaskInfo::SetKinds({{.tid = kWork,
                                   .initTask =
                                       [](AutomationTask& task, ParamMap& params) {
                                         if (const Ptr<Entity> entity = task.GetAssociatedObject<Entity>())
                                           params.Set(ParamCode::Entity, Ref<Entity>(entity));
                                         return true;
                                       },
                                   .onFailed =
                                       [this](AutomationTask&, Ptr<StepResultInfo> result) {
                                         failures.push_back(result->GetFreezeData() ? *result->GetFreezeData()
                                                                                    : FreezeData());
                                       },
                                   .stepLists = script},
                                  {.tid = kOther, .stepLists = script}});
    AddEntity(kFieldUid, kField);
  }
};

TEST_F(StepFamily, StepsAreSharedAndFoundByTheirNames) {
  const Ptr<AutomationStepInfo> wait = AutomationStepCache::Get("AutomationStepWaitForDelay");
  EXPECT_TRUE(Same(wait, AutomationStepCache::Get("AutomationStepWaitForDelay")));
  EXPECT_EQ(wait->GetDelayType(), AutomationStepInfo::DelayType::DelayAndRun);
  StepList list;
  StepListExtension::AddStep(StepListExtension::AddStep(list, wait, AutomationStepInfo::DelayType::Delay, false), wait,
                             wait->GetDelayType(), true);
  EXPECT_EQ(list[0].delayType, AutomationStepInfo::DelayType::Delay);
  EXPECT_EQ(list[1].delayType, AutomationStepInfo::DelayType::DelayAndRun);
  EXPECT_TRUE(list[1].IgnoreFailure);
  EXPECT_THROW(AutomationStepCache::Get("AutomationStepWaitForDelays"), std::exception);
  EXPECT_TRUE(Same(AutomationStepInfo::GetInstance<TestChanger>(), AutomationStepInfo::GetInstance<TestChanger>()));
}

// Every step that the game's kinds name is a step class; these come with the works of the buildings' own steps.
TEST_F(StepFamily, TheGameKindsNameOnlyStepsThatExist) {
  const std::vector<std::string> names = AutomationStepCache::Names();
  const std::set<std::string, std::less<>> known(names.begin(), names.end());
  std::set<std::string, std::less<>> missing;
  for (const AutomationTaskInfo::Kind& kind : AutomationTaskInfo::GameKinds())
    for (const auto& list : kind.stepNames)
      for (const AutomationTaskInfo::Kind::StepName& entry : list)
        if (!known.contains(entry.name)) missing.emplace(entry.name);
  const std::set<std::string, std::less<>> comeWithTheirWorks{
      "AutomationStepAnimalFarmSelectAbandonAnimal",
      "AutomationStepAnimalFarmSelectCollectAnimal",
      "AutomationStepAnimalFarmSelectEgg",
      "AutomationStepAnimalFarmSelectEmptySlot",
      "AutomationStepAnimalFarmSelectFeed",
      "AutomationStepAnimalFarmSelectHungryAnimal",
      "AutomationStepCalcTotalWorkTimeAndBubble",
      "AutomationStepFieldSelectManure",
      "AutomationStepFieldSelectPlantSeed",
      "AutomationStepFieldSelectSeed",
      "AutomationStepFieldSelectWaterTool",
      "AutomationStepGetDistanceForEntityToStorage",
      "AutomationStepGetWorkPointByResLevel",
      "AutomationStepGetWorkPointByResLevelCount",
      "AutomationStepGetWorkPointByResourceConversionFormula",
      "AutomationStepListenFieldPlantState",
      "AutomationStepListenMaterialsProcessingFreeQueueCount",
      "AutomationStepListenMaterialsProcessingSelectedCompletedTask",
      "AutomationStepMaterialsProcessingCheckAnyQueueFree",
      "AutomationStepMaterialsProcessingSelectInputContainerAndFormula",
      "AutomationStepMaterialsProcessingSelectProcessingTask",
      "AutomationStepWaitForInsectWorkForHarvest",
      "AutomationStepWaitForInsectWorkForMaterialsProcessing",
      "AutomationStepWaitForInsectWorkForPlant",
      "AutomationStepWaitForInsectWorkForTest",
      "AutomationStepWaitForInsectWorkForTransport",
      "RunFlowStepForAnimalFarmAbandon",
      "RunFlowStepForAnimalFarmCollect",
      "RunFlowStepForAnimalFarmFeed",
      "RunFlowStepForAnimalFarmIncubate",
      "RunFlowStepForFieldHarvest",
      "RunFlowStepForFieldManure",
      "RunFlowStepForFieldPlant",
      "RunFlowStepForFieldRefresh",
      "RunFlowStepForFieldWater",
      "RunFlowStepForMaterialsProcessingCollect",
      "RunFlowStepForMaterialsProcessingProcess",
      "RunFlowStepForMaterialsProcessingRefresh",
      "TaskChangeStepForAnimalFarm",
      "TaskChangeStepForField",
      "TaskChangeStepForMaterialsProcessing",
  };
  std::set<std::string, std::less<>> unexpected;
  std::ranges::set_difference(missing, comeWithTheirWorks, std::inserter(unexpected, unexpected.end()));
  EXPECT_THAT(unexpected, testing::IsEmpty());
}

TEST_F(StepFamily, AnInsectsListPaysItsWaitsJustBeforeTheyRun) {
  for (const AutomationTaskInfo::Kind& kind : AutomationTaskInfo::GameKinds()) {
    if (kind.tid != Type::INSECT_PLANT) continue;
    const std::vector<AutomationTaskInfo::Kind::StepName>& steps = kind.stepNames.at(0);
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_FALSE(steps[0].delayType) << "the seed is chosen in a block of its own";
    EXPECT_EQ(steps[1].delayType, AutomationStepInfo::DelayType::DelayAndRun);
    EXPECT_EQ(steps[2].delayType, AutomationStepInfo::DelayType::DelayAndRun);
    return;
  }
  FAIL() << "no insect plant kind";
}

TEST_F(StepFamily, TheAnimalFarmCollectTakesAStorageBeforeItsDistance) {
  for (const AutomationTaskInfo::Kind& kind : AutomationTaskInfo::GameKinds()) {
    if (kind.tid != Type::ENTITY_ANIMAL_FARM_COLLECT) continue;
    const std::vector<AutomationTaskInfo::Kind::StepName>& steps = kind.stepNames.at(0);
    using Name = AutomationTaskInfo::Kind::StepName;
    const auto select = std::ranges::find(steps, std::string_view("AutomationStepSelectCollectContainer"), &Name::name);
    const auto distance =
        std::ranges::find(steps, std::string_view("AutomationStepGetDistanceForEntityToStorage"), &Name::name);
    ASSERT_NE(select, steps.end());
    EXPECT_LT(select, distance);
    return;
  }
  FAIL() << "no animal-farm collect kind";
}

TEST_F(StepFamily, ABuildingsFlowSendsItsInsectsTimeAndDistanceFirst) {
  using Unit = logic::ComputeUnitCode;
  LogInAt(std::nullopt);
  const Ref<AutomationTask> task = FieldTask();
  task->ExecuteTime = 1234;
  const auto sent = [&] {
    std::vector<std::pair<int64_t, std::string>> params;
    OnWorker([&] {
      const Ptr<TestEntityFlow> flow = AutomationStepInfo::GetInstance<TestEntityFlow>();
      const std::optional<ClientParams> all =
          flow->GetClientParams(*task, TarnwickManager::Instance()->GetEntity(kFieldUid));
      for (const auto& [unit, value] : *all) {
        const Ref<List<Int64>> uids = As<List<Int64>>(value);
        params.emplace_back(unit, uids ? Format("{0} uids", uids->Count()) : value->ToString());
      }
    });
    return params;
  };
  // Without insects the list goes all the same, empty; without a distance, 0.
  EXPECT_THAT(sent(), ElementsAre(Pair(int64_t{Unit::F_AUTOMATION_WORK_INSECT_UID_LIST}, "0 uids"),
                                  Pair(int64_t{Unit::F_AUTOMATION_CHECK_ENTITY_EXECUTE_TIME}, "1234"),
                                  Pair(int64_t{Unit::F_AUTOMATION_UPDATE_DISTANCE_TEMP}, "0"),
                                  Pair(int64_t{tarnwick::table::ComputeUnitCode::CLIENT_PARAM_INT64}, "7")));
  task->SetTempParam(ParamCode::Distance, 2.5);
  EXPECT_EQ(sent()[2].second, "2.5");
}

TEST_F(StepFamily, OnlineTheSchedulerWaitsForTheFlowAndASuccessCountsOnce) {
  // The steps after the flow hold the task where the flow left it, so that the worker does not move it on meanwhile.
  ScriptStep::s_Run = [](AutomationTask&) { return StepResultInfo::Ignore(); };
  LogInAt(std::nullopt);
  const Ptr<TestEntityFlow> flow = AutomationStepInfo::GetInstance<TestEntityFlow>();
  const Ref<AutomationTask> task = FieldTask();
  EXPECT_EQ(Run(flow, task)->Result, Result::Ignore);
  EXPECT_TRUE(Scheduler().IsPausing());
  // The second match of the field in the row: the task type's offset is 0, so the first.
  const pb::net_tarnwick asked = Expect(Cmd::TarnwickDo);
  ASSERT_EQ(asked.requests_size(), 1);
  EXPECT_EQ(asked.requests(0).flow_id(), 31);
  EXPECT_EQ(asked.requests(0).entity_uid(), kFieldUid);
  EXPECT_EQ(asked.requests(0).parameter().size(), 4u);
  pb::net_tarnwick_back answer;
  answer.set_status(true);
  answer.add_entity_uid(kFieldUid);
  server.Reply(request, answer);
  Await([&] { return !Scheduler().IsPausing(); });
  EXPECT_EQ(OnWorker([&] { return task->Step; }), 1u);
  EXPECT_EQ(EntityAutomationState::GetExecuteCount(kFieldUid, kWork), 1);

  // A failed flow adds nothing and parks nothing: the restart goes back to the selector.
  const Ref<AutomationTask> second = FieldTask();
  Run(flow, second);
  Expect(Cmd::TarnwickDo);
  answer.set_status(false);
  server.Reply(request, answer);
  Await([&] { return !Scheduler().IsPausing(); });
  EXPECT_EQ(EntityAutomationState::GetExecuteCount(kFieldUid, kWork), 1);
  EXPECT_THAT(failures, ElementsAre(FreezeData()));
}

TEST_F(StepFamily, AnAnswerForATaskThatWasStoppedMeanwhileOnlyEndsThePause) {
  LogInAt(std::nullopt);
  const Ptr<TestEntityFlow> flow = AutomationStepInfo::GetInstance<TestEntityFlow>();
  const Ref<AutomationTask> task = FieldTask();
  Run(flow, task);
  Expect(Cmd::TarnwickDo);
  OnWorker([&] { Scheduler().StopTask(task); });
  pb::net_tarnwick_back answer;
  answer.set_status(true);
  answer.add_entity_uid(kFieldUid);
  server.Reply(request, answer);
  Await([&] { return !Scheduler().IsPausing(); });
  EXPECT_EQ(EntityAutomationState::GetExecuteCount(kFieldUid, kWork), 0);
  EXPECT_FALSE(Scheduler().IsTaskListed(task));
}

TEST_F(StepFamily, ASuccessWhoseTaskWasScheduledAgainMeanwhileCountsAndMovesNothing) {
  // As the building's new execute time does when the flow's changes reach the client before its answer.
  LogInAt(std::nullopt);
  const Ptr<TestEntityFlow> flow = AutomationStepInfo::GetInstance<TestEntityFlow>();
  for (const bool succeeded : {true, false}) {
    const Ref<AutomationTask> task = FieldTask();
    const int32_t before = EntityAutomationState::GetExecuteCount(kFieldUid, kWork);
    Run(flow, task);
    Expect(Cmd::TarnwickDo);
    OnWorker([&] { Scheduler().ReInitTask(task, nullptr, Now() + 60'000); });
    pb::net_tarnwick_back answer;
    answer.set_status(succeeded);
    answer.add_entity_uid(kFieldUid);
    server.Reply(request, answer);
    Await([&] { return !Scheduler().IsPausing(); });
    EXPECT_EQ(EntityAutomationState::GetExecuteCount(kFieldUid, kWork), before + (succeeded ? 1 : 0)) << succeeded;
    EXPECT_TRUE(Scheduler().IsTaskListed(task)) << succeeded;
    EXPECT_EQ(OnWorker([&] { return task->Step; }), 0u) << "the task starts over where it was scheduled";
    EXPECT_THAT(failures, testing::IsEmpty()) << succeeded;
    OnWorker([&] { Scheduler().StopTask(task); });
  }
}

TEST_F(StepFamily, DuringTheReplayTheFlowRunsHereAndJoinsTheBatch) {
  // Each pass prices 40 s, then runs the flow and moves on.
  ScriptStep::s_Delay = [](AutomationTask&, int64_t& delayMs) {
    delayMs = 20'000;
    return true;
  };
  static std::atomic<int> runs;
  runs = 0;
  ScriptStep::s_Run = [](AutomationTask& task) -> Ref<StepResultInfo> {
    ++runs;
    if (task.Step > 0) return AutomationStepInfo::MoveOn(task);
    const Ptr<TestEntityFlow> flow = AutomationStepInfo::GetInstance<TestEntityFlow>();
    return flow->Run(task, {flow, flow->GetDelayType(), false});
  };
  AddInsect(11, kFieldUid);
  const int64_t start = kServerNow - 3'600'000;
  LogInAt(start + 1'000, start);
  const pb::net_tarnwick batch = Expect(Cmd::TarnwickDo);
  EXPECT_THAT(failures, testing::IsEmpty());
  EXPECT_THAT(TakeErrors(), testing::IsEmpty());
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(EntityAutomationState::EntityTaskMap().Size(), 1u);
  ASSERT_EQ(batch.requests_size(), 2);
  EXPECT_EQ(batch.requests(0).flow_id(), 31);
  EXPECT_EQ(batch.requests(0).parameter().size(), 4u) << "the flow's parameters go with it";
  EXPECT_EQ(batch.requests(1).flow_id(), kPost);
  // The count is the replay's, whatever the rollback undid.
  EXPECT_EQ(EntityAutomationState::GetExecuteCount(kFieldUid, kWork), 1);
  EXPECT_EQ(TransactionManager::Instance()->Layer(), 0);
}

TEST_F(StepFamily, AFlowThatCannotStartErrsAndACheckRunsHereAndIsRolledBack) {
  LogInAt(std::nullopt);
  // The insects' harvest needs an insect; an entity of a kind that the row lacks has no flow.
  EXPECT_EQ(Run(AutomationStepCache::Get("AutomationStepInfoForHarvest"), FieldTask())->Result, Result::Error);
  const Ref<AutomationTask> stranger = NewTask(Now());
  stranger->SetTempParam(ParamCode::Entity, Entity::New(99, 78, 1, 0));
  EXPECT_EQ(Run(AutomationStepInfo::GetInstance<TestEntityFlow>(), stranger)->Result, Result::Error);
  const Ref<AutomationTask> bare = Make<AutomationTask>();
  bare->SetTaskInfo(Scheduler().GetTaskInfoByTid(kWork));
  EXPECT_EQ(Run(AutomationStepInfo::GetInstance<TestEntityFlow>(), bare)->Result, Result::Error) << "no entity";

  AutomationStepInfoRunFlow::checkState = true;
  const ScopeExit executeAgain([] { AutomationStepInfoRunFlow::checkState = false; });
  const Ref<AutomationTask> task = FieldTask();
  EXPECT_EQ(Run(AutomationStepInfo::GetInstance<TestEntityFlow>(), task)->Result, Result::Ignore);
  EXPECT_FALSE(Scheduler().IsPausing()) << "a check does not wait for the server";
  EXPECT_EQ(task->Step, 1u);
  EXPECT_EQ(TransactionManager::Instance()->Layer(), 0);
}

TEST_F(StepFamily, ASelectorSwitchesInPlaceOrMovesOn) {
  LogInAt(std::nullopt);
  const Ptr<TestChanger> changer = AutomationStepInfo::GetInstance<TestChanger>();
  const Ref<AutomationTask> task = FieldTask();
  task->ExecuteTime = Now() + 60'000;
  EXPECT_EQ(Run(changer, task)->Result, Result::Success);
  EXPECT_EQ(task->Step, 1u);
  EXPECT_EQ(task->ExecuteTime, Now() + 60'000) << "no delay";

  TestChanger::s_To = kOther;
  const Ref<AutomationTask> switched = FieldTask();
  switched->ExecuteTime = Now() + 60'000;
  EXPECT_EQ(Run(changer, switched)->Result, Result::Ignore);
  EXPECT_EQ(switched->TaskInfo()->GetTid(), kOther);
  EXPECT_EQ(switched->OriginTaskInfo()->GetTid(), kWork);
  EXPECT_EQ(switched->Step, 0u);
  EXPECT_EQ(switched->ExecuteTime, Now() + 60'000) << "the new work is due when the old one was";
}

/// The game's kinds, with their own rules for accepting tasks, and the fixture's steps.
class GameKinds : public AutomationTest {
 public:
  static constexpr Tid kStorage = ResourceContainerCode::CAPSULE_PACK;
  static constexpr Uid kSandUid = 3, kFarmUid = 4;

  GameKinds() {
    extraContent = R"(
      table AutomationTaskFlowTable
        100001001  entity=[30] flow=[31]
        100001008  entity=[30] flow=[31]
    )";
  }

  /// An insect at work: positions of (BuildingDataTypeCode, tid or uid), and their distances.
  void AddWorker(Uid uid, Tid workType, std::vector<std::pair<Tid, int64_t>> positions, std::vector<double> distances) {
    AddInsect(uid, 0);
    pb::resource& insect =
        *std::prev((*saved.resources.mutable_resource_container_map())[ResourceContainerCode::INSECT_PACK]
                       .mutable_resources()
                       ->end());
    const Ref<DSInsectWorkData> work = DSInsectWorkData::New();
    work->Members().WorkTypeTid->SetValue(workType);
    for (const auto& [type, data] : positions) {
      work->Members().WorkBuildingTypeList->AddItem(Int64::New(type));
      work->Members().WorkBuildingDataList->AddItem(Int64::New(data));
    }
    for (const double distance : distances) work->Members().WorkBuildingDistanceList->AddItem(Double::New(distance));
    (*insect.mutable_extra())[rules::logic::ResourcePropertyCode::INSECT_WORK_DATA] = Encoded(work);
  }
  static Ref<Resource> Insect(Uid uid) {
    return ResourceManager::Instance()->GetResourceContainer(ResourceContainerCode::INSECT_PACK)->SelectByUid(uid);
  }
  static Ref<List<Int64>> Tids(std::vector<int64_t> tids) {
    const Ref<List<Int64>> list = List<Int64>::New();
    for (const int64_t tid : tids) list->AddItem(Int64::New(tid));
    return list;
  }
  Ref<AutomationTask> TaskFor(Ptr<RefCounted> owner, Tid tid) {
    Ref<AutomationTask> task;
    OnWorker([&] { task = AutomationTask::New(owner, tid); });
    return task;
  }

 protected:
  void SetUp() override {
    AutomationTest::SetUp();
    std::vector<AutomationTaskInfo::Kind> kinds = AutomationTaskInfo::GameKinds();
    for (AutomationTaskInfo::Kind& kind : kinds) {
      const size_t lists = kind.stepNames.size();
      kind.stepNames.clear();
      kind.stepLists = [lists] {
        return std::vector<StepList>(lists, StepList{AutomationStepInfo::Step::Of<ScriptStep>()});
      };
    }
    AutomationTaskInfo::SetKinds(std::move(kinds));
    AddCapsule(500, 50, kStorage);
  }
};

TEST_F(GameKinds, AnInsectWorksOnlyWithAllItsPositionsSetAndApart) {
  using Data = BuildingDataTypeCode;
  AddEntity(kFieldUid, kField);
  AddWorker(21, Type::INSECT_HARVEST, {{Data::ENTITY, kFieldUid}, {Data::RESOURCE_CONTAINER, kStorage}}, {3, 4});
  AddWorker(22, Type::INSECT_HARVEST, {{Data::ENTITY, kFieldUid}, {Data::RESOURCE_CONTAINER, kStorage}}, {3, 0});
  AddWorker(23, Type::INSECT_HARVEST, {{Data::RESOURCE_CONTAINER, kStorage}, {Data::ENTITY, kFieldUid}}, {3, 4});
  AddWorker(24, Type::INSECT_TRANSPORT, {{Data::ENTITY, kFieldUid}, {Data::RESOURCE_CONTAINER, kStorage}}, {3, 4});
  AddWorker(25, Type::INSECT_TRANSPORT,
            {{Data::RESOURCE_CONTAINER, kStorage}, {Data::RESOURCE_CONTAINER, ResourceContainerCode::CAPSULE}}, {3, 4});
  AddCapsule(501, 50);
  AddWorker(26, Type::INSECT_PLANT, {{Data::RESOURCE_CONTAINER, kStorage}, {Data::ENTITY, kFieldUid}}, {3, 4});
  LogInAt(std::nullopt);

  const Ref<AutomationTask> harvest = TaskFor(Insect(21), Type::INSECT_HARVEST);
  ASSERT_TRUE(harvest);
  int64_t storage = 0, insect = 0;
  EXPECT_TRUE(harvest->TryGetParam(ParamCode::ResContainerTid, storage));
  EXPECT_EQ(storage, kStorage);
  EXPECT_TRUE(harvest->TryGetParam(ParamCode::InsectResUid, insect));
  EXPECT_EQ(insect, 21);
  EXPECT_FALSE(TaskFor(Insect(22), Type::INSECT_HARVEST)) << "a distance of 0";
  EXPECT_FALSE(TaskFor(Insect(23), Type::INSECT_HARVEST)) << "the harvest's positions are the other way round";

  const Ref<AutomationTask> collect = TaskFor(Insect(24), Type::INSECT_TRANSPORT);
  ASSERT_TRUE(collect);
  EXPECT_EQ(collect->StepListIndex, 1);
  const Ref<AutomationTask> carry = TaskFor(Insect(25), Type::INSECT_TRANSPORT);
  ASSERT_TRUE(carry);
  EXPECT_EQ(carry->StepListIndex, 0);
  Ref<Entity> on;
  EXPECT_TRUE(carry->TryGetParam(ParamCode::Entity, on));
  EXPECT_EQ(on->Uid(), kAutomationUid);
  EXPECT_FALSE(TaskFor(Insect(26), Type::INSECT_PLANT)) << "the plant row does not list the field";
}

TEST_F(GameKinds, ABuildingNeedsInsectsAndItsListsAndKeepsItsCollectList) {
  AddEntity(
      kFieldUid, kField,
      {{Code::AUTOMATION_RES_TID_LIST, Tids({60})}, {Code::AUTOMATION_RES_CONTAINER_TID_LIST, Tids({kStorage, 9})}});
  AddEntity(kSandUid, EntityCodeCode::SAND_FIELD, {{Code::AUTOMATION_RES_TID_LIST, Tids({60})}});
  AddEntity(kFarmUid, kField, {{Code::AUTOMATION_RES_TID_LIST, Tids({60})}});
  AddInsect(11, kFieldUid);
  AddInsect(12, kSandUid);
  LogInAt(std::nullopt);
  const auto entity = [](Uid uid) { return TarnwickManager::Instance()->GetEntity(uid); };
  EXPECT_TRUE(TaskFor(entity(kFieldUid), kWork)) << "the field's selector";
  EXPECT_FALSE(TaskFor(entity(kSandUid), kWork)) << "a sand field needs its tools too";
  EXPECT_FALSE(TaskFor(entity(kFarmUid), kWork)) << "no insect works there";
  EXPECT_TRUE(TaskFor(entity(kFarmUid), Type::ENTITY_FIELD_REFRESH)) << "which a refresh does not need";

  const Ref<AutomationTask> harvest = TaskFor(entity(kFieldUid), Type::ENTITY_FIELD_HARVEST);
  ASSERT_TRUE(harvest);
  const Ref<CollectContainerList> collect = CollectContainerList::Of(*harvest);
  ASSERT_TRUE(collect);
  EXPECT_THAT(collect->tids, ElementsAre(kStorage, 9));
  // A partly used list stays as it is through a re-initialisation; an empty one is filled again.
  collect->tids.pop_back();
  OnWorker([&] { harvest->ReInit(Type::ENTITY_FIELD_HARVEST); });
  EXPECT_THAT(collect->tids, ElementsAre(kStorage));
  collect->tids.clear();
  OnWorker([&] { harvest->ReInit(Type::ENTITY_FIELD_HARVEST); });
  EXPECT_THAT(CollectContainerList::Of(*harvest)->tids, ElementsAre(kStorage, 9));
  EXPECT_FALSE(TaskFor(entity(kFieldUid), Type::ENTITY_FIELD_WATER)) << "no tools";

  // The animal farm's collection gets its storages the same way, so that it has one to deliver to.
  const Ref<AutomationTask> gather = TaskFor(entity(kFieldUid), Type::ENTITY_ANIMAL_FARM_COLLECT);
  ASSERT_TRUE(gather);
  EXPECT_THAT(CollectContainerList::Of(*gather)->tids, ElementsAre(kStorage, 9));
}

// Bad input: every step class, on a task that has nothing at all, answers without crashing or hanging.
TEST_F(StepFamily, EveryStepCopesWithAnEmptyTask) {
  LogInAt(std::nullopt);
  for (const std::string& name : AutomationStepCache::Names()) {
    const Ptr<AutomationStepInfo> step = AutomationStepCache::Get(name);
    const Ref<AutomationTask> task = Make<AutomationTask>();
    OnWorker([&] {
      int64_t delay = 0;
      try {
        step->TryCalculateDelay(*task, delay);
        const Ref<StepResultInfo> result = step->Run(*task, {step, step->GetDelayType(), false});
        if (result && result->Result != Result::Ignore) result->Recycle();
      } catch (const std::exception& error) {
        ADD_FAILURE() << name << " threw: " << error.what();
      }
    });
  }
  AutomationStepInfoRunFlow::checkState = false;
  Scheduler().SetIsPausing(false);
  TakeErrors();
}

}  // namespace
}  // namespace project
