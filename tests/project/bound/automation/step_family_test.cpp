/*
 * Checks the automation kinds of the game in two ways: the steps they name must exist in the step
 * cache in the right order, and each kind must accept or refuse an owner by its own rules. The
 * StepFamily tests read the cache and the kinds directly, and only the last of them logs in, to
 * run every cached step on an empty task. The GameKinds tests swap the real steps for scripted
 * ones, so the acceptance rules alone decide. They put buildings, insects and capsules into the
 * saved data, log in, and then ask for tasks, where a null task means a refusal.
 */
#include <set>

#include "orvanta/resource/resource_manager.h"
#include "project/bound/automation/automation_fixture.h"
#include "project/bound/automation/automation_step_info_run_flow.h"
#include "project/bound/automation/selection_steps.h"
#include "project/common.h"
#include "rules/table/automation.schema.h"
#include "rules/table/buildings.schema.h"
#include "rules/table/entities.schema.h"

namespace project {
namespace {

using testing::ElementsAre;
using Code = logic::DynamicPropertyCode;
using Result = StepResultInfo::ResultCode;
using Type = AutomationTaskTypeCode;

class StepFamily : public AutomationTest {};

TEST_F(StepFamily, StepsAreSharedAndFoundByTheirNames) {
  // Same compares identity, so the cache must hand out one shared object for a name and not an
  // equal copy.
  const Ptr<AutomationStepInfo> wait = AutomationStepCache::Get("AutomationStepWaitForDelay");
  EXPECT_TRUE(Same(wait, AutomationStepCache::Get("AutomationStepWaitForDelay")));
  EXPECT_EQ(wait->GetDelayType(), AutomationStepInfo::DelayType::DelayAndRun);
  // The delay type belongs to the list entry and not to the shared step: one step object stands at
  // index 0 with Delay and at index 1 with DelayAndRun. The nested call also shows that AddStep
  // appends to the list it is given, since both entries are then read from that list.
  StepList list;
  StepListExtension::AddStep(StepListExtension::AddStep(list, wait, AutomationStepInfo::DelayType::Delay, false), wait,
                             wait->GetDelayType(), true);
  EXPECT_EQ(list[0].delayType, AutomationStepInfo::DelayType::Delay);
  EXPECT_EQ(list[1].delayType, AutomationStepInfo::DelayType::DelayAndRun);
  EXPECT_TRUE(list[1].IgnoreFailure);
  // One letter too many: an unknown name throws instead of answering null, so a misspelt step
  // cannot slip through as an empty one.
  EXPECT_THROW(AutomationStepCache::Get("AutomationStepWaitForDelays"), std::exception);
  EXPECT_TRUE(Same(AutomationStepInfo::GetInstance<ScriptStep>(), AutomationStepInfo::GetInstance<ScriptStep>()));
}

// Every step that the game's kinds name is a step class; these come with the works of the buildings' own steps.
TEST_F(StepFamily, TheGameKindsNameOnlyStepsThatExist) {
  const std::vector<std::string> names = AutomationStepCache::Names();
  // The transparent comparator lets contains look up an entry's name without first building a
  // std::string of the set's own key type.
  const std::set<std::string, std::less<>> known(names.begin(), names.end());
  // A set, because several kinds may name the same step and each absent name should be reported
  // once.
  std::set<std::string, std::less<>> missing;
  for (const AutomationTaskInfo::Kind& kind : AutomationTaskInfo::GameKinds())
    for (const auto& list : kind.stepNames)
      for (const AutomationTaskInfo::Kind::StepName& entry : list)
        if (!known.contains(entry.name)) missing.emplace(entry.name);
  // These names are allowed to be absent, not required to be. One that is in the cache does no
  // harm here, while an absent name outside this list fails the test.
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
  // set_difference needs both ranges sorted the same way, which the two sets ensure. With A and B
  // missing and B and C listed here, only A is unexpected.
  std::ranges::set_difference(missing, comeWithTheirWorks, std::inserter(unexpected, unexpected.end()));
  EXPECT_THAT(unexpected, testing::IsEmpty());
}

TEST_F(StepFamily, AnInsectsListPaysItsWaitsJustBeforeTheyRun) {
  for (const AutomationTaskInfo::Kind& kind : AutomationTaskInfo::GameKinds()) {
    if (kind.tid != Type::INSECT_PLANT) continue;
    const std::vector<AutomationTaskInfo::Kind::StepName>& steps = kind.stepNames.at(0);
    // Fatal on purpose: the indexing below would read past the end of a shorter list.
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_FALSE(steps[0].delayType) << "the seed is chosen in a block of its own";
    EXPECT_EQ(steps[1].delayType, AutomationStepInfo::DelayType::DelayAndRun);
    EXPECT_EQ(steps[2].delayType, AutomationStepInfo::DelayType::DelayAndRun);
    // Leaving at the first match means that the failure after the loop is reached only when no
    // kind matched, so the test cannot pass by having checked nothing.
    return;
  }
  FAIL() << "no insect plant kind";
}

TEST_F(StepFamily, TheAnimalFarmCollectTakesAStorageBeforeItsDistance) {
  for (const AutomationTaskInfo::Kind& kind : AutomationTaskInfo::GameKinds()) {
    if (kind.tid != Type::ENTITY_ANIMAL_FARM_COLLECT) continue;
    const std::vector<AutomationTaskInfo::Kind::StepName>& steps = kind.stepNames.at(0);
    using Name = AutomationTaskInfo::Kind::StepName;
    // The projection compares the name of each entry with the wanted one, so the result is an
    // iterator to the whole entry.
    const auto select = std::ranges::find(steps, std::string_view("AutomationStepSelectCollectContainer"), &Name::name);
    const auto distance =
        std::ranges::find(steps, std::string_view("AutomationStepGetDistanceForEntityToStorage"), &Name::name);
    ASSERT_NE(select, steps.end());
    // Both iterators point into the same vector, so comparing them compares the places of the two
    // steps in the list.
    EXPECT_LT(select, distance);
    return;
  }
  FAIL() << "no animal-farm collect kind";
}

/// The game's kinds, with their own rules for accepting tasks, and the fixture's steps.
class GameKinds : public AutomationTest {
 public:
  static constexpr Tid kStorage = ResourceContainerCode::CAPSULE_PACK;
  static constexpr Uid kSandUid = 3, kFarmUid = 4, kMachineUid = 5, kIdleMachineUid = 6;
  // These are the default_task values of the two work-place rows below. The tests also create
  // their machines and farms with the tids in those rows' entity_list, 11009 and 11010, so the
  // numbers must change together.
  static constexpr Tid kMachineWork = 200003900, kFarmWork = 200002900;

  GameKinds() {
    extraContent = R"(
      table AutomationTaskFlowTable
        100001001  entity=[30] flow=[31]
        100001008  entity=[30] flow=[31]
      table AutomationWorkPlaceTable
        AutomationWorkPlaceCode.MATERIALS_PROCESSING  default_task=200003900 entity_list=[11009]
        AutomationWorkPlaceCode.ANIMAL_FARM  default_task=200002900 entity_list=[11010]
    )";
  }

  /// An insect at work: positions of (BuildingDataTypeCode, tid or uid), and their distances.
  void AddWorker(Uid uid, Tid workType, std::vector<std::pair<Tid, int64_t>> positions, std::vector<double> distances) {
    // The insect is added first and then completed in the saved data, so a worker must be added
    // before the test logs in.
    AddInsect(uid, 0);
    // Takes the last resource of the insect pack, which relies on AddInsect having just appended
    // there.
    pb::resource& insect =
        *std::prev((*saved.resources.mutable_resource_container_map())[ResourceContainerCode::INSECT_PACK]
                       .mutable_resources()
                       ->end());
    const Ref<DSInsectWorkData> work = DSInsectWorkData::New();
    work->Members().WorkTypeTid->SetValue(workType);
    // Type and data go into two parallel lists, so the same index in both describes one position.
    // Distances come from an argument of their own, which lets a test spoil a single one.
    for (const auto& [type, data] : positions) {
      work->Members().WorkBuildingTypeList->AddItem(Int64::New(type));
      work->Members().WorkBuildingDataList->AddItem(Int64::New(data));
    }
    for (const double distance : distances) work->Members().WorkBuildingDistanceList->AddItem(Double::New(distance));
    (*insect.mutable_extra())[rules::logic::ResourcePropertyCode::INSECT_WORK_DATA] = Encoded(work);
  }
  // Reads the live container and not the saved data, so it is of use only after the log-in.
  static Ref<Resource> Insect(Uid uid) {
    return ResourceManager::Instance()->GetResourceContainer(ResourceContainerCode::INSECT_PACK)->SelectByUid(uid);
  }
  static Ref<List<Int64>> Tids(std::vector<int64_t> tids) {
    const Ref<List<Int64>> list = List<Int64>::New();
    for (const int64_t tid : tids) list->AddItem(Int64::New(tid));
    return list;
  }
  // Creates the task on the worker and gives back null when the kind refuses the owner. The tests
  // use that null as the answer.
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
      // The number of lists is read before the names are cleared and is captured by value, because
      // the lambda runs later. A kind with two lists gets two lists of one scripted step each, so
      // a StepListIndex of 1 still points at a list.
      const size_t lists = kind.stepNames.size();
      kind.stepNames.clear();
      kind.stepLists = [lists] {
        return std::vector<StepList>(lists, StepList{AutomationStepInfo::Step::Of<ScriptStep>()});
      };
    }
    // Put in place after the base set-up and before any test creates a task.
    AutomationTaskInfo::SetKinds(std::move(kinds));
    AddCapsule(500, 50, kStorage);
  }
};

TEST_F(GameKinds, AnInsectWorksOnlyWithAllItsPositionsSetAndApart) {
  using Data = BuildingDataTypeCode;
  AddEntity(kFieldUid, kField);
  AddWorker(21, Type::INSECT_HARVEST, {{Data::ENTITY, kFieldUid}, {Data::RESOURCE_CONTAINER, kStorage}}, {3, 4});
  // Differs from insect 21 only in its second distance, 0, so that the distance alone explains the
  // refusal.
  AddWorker(22, Type::INSECT_HARVEST, {{Data::ENTITY, kFieldUid}, {Data::RESOURCE_CONTAINER, kStorage}}, {3, 0});
  // The positions of insect 21 in reverse order, with the same distances.
  AddWorker(23, Type::INSECT_HARVEST, {{Data::RESOURCE_CONTAINER, kStorage}, {Data::ENTITY, kFieldUid}}, {3, 4});
  // Two transports follow: this one goes from a building to a storage, the next from one storage
  // to another.
  AddWorker(24, Type::INSECT_TRANSPORT, {{Data::ENTITY, kFieldUid}, {Data::RESOURCE_CONTAINER, kStorage}}, {3, 4});
  AddWorker(25, Type::INSECT_TRANSPORT,
            {{Data::RESOURCE_CONTAINER, kStorage}, {Data::RESOURCE_CONTAINER, ResourceContainerCode::CAPSULE}}, {3, 4});
  AddCapsule(501, 50);
  AddWorker(26, Type::INSECT_PLANT, {{Data::RESOURCE_CONTAINER, kStorage}, {Data::ENTITY, kFieldUid}}, {3, 4});
  LogInAt(std::nullopt);

  const Ref<AutomationTask> harvest = TaskFor(Insect(21), Type::INSECT_HARVEST);
  ASSERT_TRUE(harvest);
  // Zero is neither the storage's tid nor the insect's uid, so a parameter that was never written
  // would show.
  int64_t storage = 0, insect = 0;
  EXPECT_TRUE(harvest->TryGetParam(ParamCode::ResContainerTid, storage));
  EXPECT_EQ(storage, kStorage);
  EXPECT_TRUE(harvest->TryGetParam(ParamCode::InsectResUid, insect));
  EXPECT_EQ(insect, 21);
  EXPECT_FALSE(TaskFor(Insect(22), Type::INSECT_HARVEST)) << "a distance of 0";
  EXPECT_FALSE(TaskFor(Insect(23), Type::INSECT_HARVEST)) << "the harvest's positions are the other way round";

  const Ref<AutomationTask> collect = TaskFor(Insect(24), Type::INSECT_TRANSPORT);
  ASSERT_TRUE(collect);
  // The positions choose the step list: a transport that starts at a building uses list 1, one
  // between two storages uses list 0.
  EXPECT_EQ(collect->StepListIndex, 1);
  const Ref<AutomationTask> carry = TaskFor(Insect(25), Type::INSECT_TRANSPORT);
  ASSERT_TRUE(carry);
  EXPECT_EQ(carry->StepListIndex, 0);
  Ref<Entity> on;
  EXPECT_TRUE(carry->TryGetParam(ParamCode::Entity, on));
  // A transport between storages has no building among its positions, and its entity parameter is
  // the automation entity instead.
  EXPECT_EQ(on->Uid(), kAutomationUid);
  EXPECT_FALSE(TaskFor(Insect(26), Type::INSECT_PLANT)) << "the plant row does not list the field";
}

TEST_F(GameKinds, ABuildingNeedsInsectsAndItsListsAndKeepsItsCollectList) {
  // Each building lacks something different. The field has both lists and an insect, the sand
  // field has an insect but only the resource list, and the farm has both lists but no insect.
  AddEntity(
      kFieldUid, kField,
      {{Code::AUTOMATION_RES_TID_LIST, Tids({60})}, {Code::AUTOMATION_RES_CONTAINER_TID_LIST, Tids({kStorage, 9})}});
  AddEntity(kSandUid, EntityCodeCode::SAND_FIELD, {{Code::AUTOMATION_RES_TID_LIST, Tids({60})}});
  AddEntity(kFarmUid, kField,
            {{Code::AUTOMATION_RES_TID_LIST, Tids({60})}, {Code::AUTOMATION_RES_CONTAINER_TID_LIST, Tids({kStorage})}});
  AddInsect(11, kFieldUid);
  AddInsect(12, kSandUid);
  LogInAt(std::nullopt);
  const auto entity = [](Uid uid) { return TarnwickManager::Instance()->GetEntity(uid); };
  const Ref<AutomationTask> select = TaskFor(entity(kFieldUid), kWork);
  ASSERT_TRUE(select) << "the field's selector";
  Ref<Entity> on;
  EXPECT_TRUE(select->TryGetParam(ParamCode::Entity, on));
  // The guard turns a null entity into 0, so the test reports a mismatch instead of crashing.
  EXPECT_EQ(on ? on->Uid() : 0, kFieldUid) << "what its works are chosen for";
  // Insect 11 works at the field, yet it cannot stand in for the building as the owner of the
  // task.
  for (const Tid work : {kWork, Type::ENTITY_FIELD_HARVEST})
    EXPECT_FALSE(TaskFor(Insect(11), work)) << work << ": a building's work given no building";
  EXPECT_FALSE(TaskFor(entity(kSandUid), kWork)) << "a sand field needs its tools too";
  EXPECT_FALSE(TaskFor(entity(kFarmUid), kWork)) << "no insect works there";
  EXPECT_FALSE(TaskFor(entity(kFarmUid), Type::ENTITY_FIELD_HARVEST))
      << "nor on any of its works, its lists though set";
  EXPECT_TRUE(TaskFor(entity(kFarmUid), Type::ENTITY_FIELD_REFRESH)) << "which a refresh does not need";

  const Ref<AutomationTask> harvest = TaskFor(entity(kFieldUid), Type::ENTITY_FIELD_HARVEST);
  ASSERT_TRUE(harvest);
  const Ref<CollectContainerList> collect = CollectContainerList::Of(*harvest);
  ASSERT_TRUE(collect);
  // The list keeps the order of the building's property, so the storages are tried in the order in
  // which they were set.
  EXPECT_THAT(collect->tids, ElementsAre(kStorage, 9));
  // A partly used list stays as it is through a re-initialisation; an empty one is filled again.
  collect->tids.pop_back();
  OnWorker([&] { harvest->ReInit(Type::ENTITY_FIELD_HARVEST); });
  EXPECT_THAT(collect->tids, ElementsAre(kStorage));
  collect->tids.clear();
  OnWorker([&] { harvest->ReInit(Type::ENTITY_FIELD_HARVEST); });
  // Read from the task again and not through the earlier reference, so the check holds whether the
  // list was refilled in place or replaced.
  EXPECT_THAT(CollectContainerList::Of(*harvest)->tids, ElementsAre(kStorage, 9));
  EXPECT_FALSE(TaskFor(entity(kFieldUid), Type::ENTITY_FIELD_WATER)) << "no tools";

  // The animal farm's collection gets its storages the same way, so that it has one to deliver to.
  const Ref<AutomationTask> gather = TaskFor(entity(kFieldUid), Type::ENTITY_ANIMAL_FARM_COLLECT);
  ASSERT_TRUE(gather);
  EXPECT_THAT(CollectContainerList::Of(*gather)->tids, ElementsAre(kStorage, 9));
}

TEST_F(GameKinds, AMachinesSelectorNeedsChosenFormulasAndPassesThemOn) {
  AddEntity(kMachineUid, 11009, {{Code::AUTOMATION_FORMULA_TID_LIST, Tids({70, 71})}});
  // Has an insect like the other machine and lacks only the formula list, so that list decides.
  AddEntity(kIdleMachineUid, 11009);
  AddInsect(13, kMachineUid);
  AddInsect(14, kIdleMachineUid);
  LogInAt(std::nullopt);
  const auto entity = [](Uid uid) { return TarnwickManager::Instance()->GetEntity(uid); };
  const Ref<AutomationTask> select = TaskFor(entity(kMachineUid), kMachineWork);
  ASSERT_TRUE(select) << "a machine with formulas and an insect";
  Ref<List<Int64>> formulas;
  ASSERT_TRUE(select->TryGetParam(ParamCode::FormulaTidList, formulas));
  // The two formulas set on the machine, 70 and 71, reach the task under FormulaTidList.
  EXPECT_EQ(formulas->Count(), 2);
  EXPECT_FALSE(TaskFor(entity(kIdleMachineUid), kMachineWork)) << "no formula chosen";
}

TEST_F(GameKinds, AFarmsSelectorNeedsChosenAnimalsAndPassesThemOn) {
  AddEntity(kFarmUid, 11010, {{Code::AUTOMATION_RES_TID_LIST, Tids({80, 81})}});
  // A second farm, in spite of the constant's name. Its list is present but empty, which must
  // count the same as no choice at all.
  AddEntity(kIdleMachineUid, 11010, {{Code::AUTOMATION_RES_TID_LIST, Tids({})}});
  AddInsect(13, kFarmUid);
  AddInsect(14, kIdleMachineUid);
  LogInAt(std::nullopt);
  const auto entity = [](Uid uid) { return TarnwickManager::Instance()->GetEntity(uid); };
  const Ref<AutomationTask> select = TaskFor(entity(kFarmUid), kFarmWork);
  ASSERT_TRUE(select) << "a farm with animals chosen and an insect";
  Ref<List<Int64>> animals;
  // A farm hands its animals on under ResTidList, where a machine uses FormulaTidList.
  ASSERT_TRUE(select->TryGetParam(ParamCode::ResTidList, animals));
  EXPECT_EQ(animals->Count(), 2);
  EXPECT_FALSE(TaskFor(entity(kIdleMachineUid), kFarmWork)) << "an empty list chooses none";
}

// Bad input: every step class, on a task that has nothing at all, answers without crashing or hanging.
TEST_F(StepFamily, EveryStepCopesWithAnEmptyTask) {
  LogInAt(std::nullopt);
  for (const std::string& name : AutomationStepCache::Names()) {
    const Ptr<AutomationStepInfo> step = AutomationStepCache::Get(name);
    // A new task for each step, made without owner, tid or parameters, so nothing that one step
    // leaves behind can help or upset the next.
    const Ref<AutomationTask> task = Make<AutomationTask>();
    OnWorker([&] {
      int64_t delay = 0;
      // Caught inside the worker's call, so that a failure names the step that threw and the loop
      // goes on to the others.
      try {
        // Either answer will do, and the delay is not checked: the call only has to return.
        step->TryCalculateDelay(*task, delay);
        const Ref<StepResultInfo> result = step->Run(*task, {step, step->GetDelayType(), false});
        // A step may answer null, and an Ignore result is not recycled here. Any other result is
        // given back once it has been looked at.
        if (result && result->Result != Result::Ignore) result->Recycle();
      } catch (const std::exception& error) {
        ADD_FAILURE() << name << " threw: " << error.what();
      }
    });
  }
  // The flag is static and the pause belongs to the scheduler, so what the steps did to them would
  // outlive this loop.
  AutomationStepInfoRunFlow::m_CheckState = false;
  Scheduler().SetIsPausing(false);
  TakeErrors();
}

}  // namespace
}  // namespace project
