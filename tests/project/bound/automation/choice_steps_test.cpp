/*
 * Runs single automation steps by name and checks what they leave behind: the result code, the
 * freeze data that says what a failed task waits for, the delay, and the parameters on the task.
 * Steps hand on their choices through those parameters, so a test sets the inputs with
 * SetTempParam, calls Run and reads the outputs back. State to be loaded has to be saved through
 * Store, AddWorker or AddEntity before LogInAt. Steps meant for the replay are tested before any
 * login, because a login ends it.
 */
#include "automation_fixture.h"
#include "project/bound/automation/selection_steps.h"
#include "project/common.h"
#include "rules/table/automation.schema.h"
#include "rules/table/buildings.schema.h"
#include "rules/table/planting.schema.h"

namespace project {
namespace {

using testing::ElementsAre;
using testing::Pair;
using Code = logic::DynamicPropertyCode;
using Result = StepResultInfo::ResultCode;

/// An insect composts from the storage: the work takes Stone by tid and anything of type 5.
class ChoiceSteps : public AutomationTest {
 public:
  static constexpr Tid kCompost = AutomationTaskTypeCode::INSECT_COMPOST,
                       kStorage = ResourceContainerCode::CAPSULE_PACK;
  // The content below repeats these tids as plain numbers, so a change here has to be made there
  // too.
  static constexpr Tid kHay = 60, kClover = 61, kStone = 63, kSeed = 64;
  static constexpr Uid kWorker = 21;

  // The text is set in the constructor so that a derived fixture can still edit it in its own
  // constructor, before SetUp runs.
  ChoiceSteps() {
    extraContent = R"(
      table InsectWorkTypeTable
        100001005  resource_list=[63] resource_type_list=[5]
      table ResourceTable  db_type=9
        Hay = 60  type=[5]
        Clover = 61  type=[5]
        Stone = 63
        Seed = 64  level=3
        MINUTE  type=[ResourceTypeCode.TIME]
      table ResourcePackageTable
        TwoMinutes = 70  resource=[ResourceCode.MINUTE, Stone] count=[2, 1]
        FiveMinutes = 71  resource=[ResourceCode.MINUTE] count=[5]
        Instant = 72  resource=[Stone] count=[1]
      table TwResourceConversionTable
        7001  input=[TwoMinutes]
        7002  input=[FiveMinutes]
        7003  input=[Instant]
      table SeedInfoTable
        64  entity=[30] lifecycle=[1, 2, 3] lifecycle_value=[2, 3, 5] grow_speed=2
        65  entity=[30] lifecycle=[1] lifecycle_value=[2] grow_speed=0
    )";
  }

  /// (uid, tid) in the storage, in this order.
  void Store(std::vector<std::pair<Uid, Tid>> stacks) {
    for (const auto& [uid, tid] : stacks) AddCapsule(uid, tid, kStorage);
  }
  /// The composting insect, with the tids that the player prefers.
  void AddWorker(std::vector<int64_t> preferred) {
    AddInsect(kWorker, 0);
    // Relies on AddInsect appending: the last resource in the saved insect pack is taken to be the
    // one just added.
    pb::resource& insect =
        *std::prev((*saved.resources.mutable_resource_container_map())[ResourceContainerCode::INSECT_PACK]
                       .mutable_resources()
                       ->end());
    // The preferences have to be in the record before it is encoded, since the saved insect gets
    // the encoded form and not this object.
    const Ref<DSInsectWorkData> work = DSInsectWorkData::New();
    for (const int64_t tid : preferred) work->Members().SpecifiedResourceTidList->AddItem(Int64::New(tid));
    (*insect.mutable_extra())[rules::logic::ResourcePropertyCode::INSECT_WORK_DATA] = Encoded(work);
  }
  // Call it after LogInAt, since the insect comes from the manager. Each call gives a separate
  // task for the same insect, so parameters left by one run cannot reach another.
  Ref<AutomationTask> WorkerTask() {
    const Ref<Resource> insect =
        ResourceManager::Instance()->GetResourceContainer(ResourceContainerCode::INSECT_PACK)->SelectByUid(kWorker);
    Ref<AutomationTask> task;
    OnWorker([&] { task = AutomationTask::New(insect, kCompost); });
    task->SetTempParam(ParamCode::ResContainerTid, kStorage);
    return task;
  }
  /// The step's result, with its freeze data.
  std::pair<Result, FreezeData> Run(std::string_view step, Ptr<AutomationTask> task) {
    std::pair<Result, FreezeData> outcome;
    // The lambda writes to a local by reference, so OnWorker has to finish before Run returns.
    OnWorker([&] {
      const Ptr<AutomationStepInfo> info = AutomationStepCache::Get(step);
      const Ref<StepResultInfo> result = info->Run(*task, {info, info->GetDelayType(), false});
      // Result and freeze data are copied out before Recycle, after which the result must not be
      // read. A result without freeze data gives an empty one, so the pair can be compared either
      // way.
      outcome = {result->Result, result->GetFreezeData() ? *result->GetFreezeData() : FreezeData()};
      result->Recycle();
    });
    return outcome;
  }
  // Only for a task whose step has stored ResUidCountMap: without it the dictionary stays null.
  // The counts are left out.
  static std::vector<Uid> ChosenUids(Ptr<AutomationTask> task) {
    Ref<Dictionary<int64_t, Int64>> chosen;
    task->TryGetParam(ParamCode::ResUidCountMap, chosen);
    std::vector<Uid> uids;
    for (const auto& [uid, count] : chosen->Value()) uids.push_back(uid);
    return uids;
  }

 protected:
  void SetUp() override {
    AutomationTest::SetUp();
    // AutomationTask::New makes a task only for a known kind, so kCompost needs an entry. Its
    // single ScriptStep is just a filler: the tests run their steps by name and not from this
    // list.
    AutomationTaskInfo::SetKinds({{.tid = kCompost, .stepLists = [] {
                                     return std::vector<StepList>{{AutomationStepInfo::Step::Of<ScriptStep>()}};
                                   }}});
  }
};

TEST_F(ChoiceSteps, APlayersListDecidesInContainerOrderAndFreezesWhenNothingOfItIsThere) {
  Store({{101, kClover}, {102, kHay}, {103, kStone}});
  // Hay is named first, but Clover lies first in the storage. The choice of 101 therefore shows
  // that the order of the container counts and not that of the list.
  AddWorker({kHay, kClover});
  LogInAt(std::nullopt);
  // The listed tid is taken first, then the types: Stone leads, though the storage holds it last.
  const Ref<AutomationTask> task = WorkerTask();
  EXPECT_EQ(Run("AutomationStepGetOneResource", task).first, Result::Success);
  EXPECT_THAT(ChosenUids(task), ElementsAre(101)) << "the first in container order that the player names";
  // A successful run moves the task on by one step.
  EXPECT_EQ(task->Step, 1u);
  // This step stores just a tid, where the one before stored uids with counts.
  EXPECT_EQ(Run("AutomationStepGetOneResourceTid", task).first, Result::Success);
  int64_t tid = 0;
  EXPECT_TRUE(task->TryGetParam(ParamCode::ResTid, tid));
  EXPECT_EQ(tid, kClover);
}

TEST_F(ChoiceSteps, TheFormulaIsTheFirstThatThePlayerListsAndNoneWithoutAList) {
  AddWorker({kHay, kClover});
  LogInAt(std::nullopt);
  const Ref<AutomationTask> task = WorkerTask();
  const auto formula = [&] {
    // Starts at -1 to tell a parameter that was never set from the 0 that stands for no formula.
    int64_t tid = -1;
    task->TryGetParam(ParamCode::FormulaTid, tid);
    return tid;
  };
  EXPECT_EQ(Run("AutomationStepGetFormulaFromPlayerSpecifiedList", task).first, Result::Success);
  EXPECT_EQ(formula(), kHay);
  // Clears the list in the live record that the insect carries, since the saved state is no longer
  // read after the login. The step still succeeds on an empty list and stores 0.
  CommitOnWorker([&] {
    As<DSInsectWorkData>(task->GetAssociatedObject<Resource>()->GetExtra(logic::ResourcePropertyCode::INSECT_WORK_DATA))
        ->Members()
        .SpecifiedResourceTidList->Clear();
  });
  EXPECT_EQ(Run("AutomationStepGetFormulaFromPlayerSpecifiedList", task).first, Result::Success);
  EXPECT_EQ(formula(), 0);
}

TEST_F(ChoiceSteps, AnInsectsWorkRecordNamesItsTaskAndWhenItIsDue) {
  AddWorker({});
  LogInAt(std::nullopt);
  const Ref<Resource> insect =
      ResourceManager::Instance()->GetResourceContainer(ResourceContainerCode::INSECT_PACK)->SelectByUid(kWorker);
  // The record is not attached to the insect: New has to take the work and the time from its
  // argument.
  const Ref<DSInsectWorkData> work = DSInsectWorkData::New();
  Ref<AutomationTask> task;
  OnWorker([&] {
    work->Members().WorkTypeTid->SetValue(kCompost);
    work->Members().LastExecuteTimeMs->SetValue(1234);
    task = AutomationTask::New(insect, *work);
  });
  ASSERT_TRUE(task);
  EXPECT_EQ(task->TaskInfo()->GetTid(), kCompost);
  EXPECT_EQ(task->ExecuteTime, 1234);
  EXPECT_TRUE(Same(task->AssociatedObject(), insect));

  // The insect is the same and only the work tid is unknown, so the null task comes from the
  // missing kind.
  OnWorker([&] {
    work->Members().WorkTypeTid->SetValue(4242);
    task = AutomationTask::New(insect, *work);
  });
  EXPECT_FALSE(task) << "a work that no kind does";
}

TEST_F(ChoiceSteps, WithNothingThatFitsTheTaskWaitsForTheStorage) {
  // The work takes tid 63 or type 5. Seed is tid 64 and has no type, so the storage is not empty
  // and still offers nothing that fits.
  Store({{104, kSeed}});
  AddWorker({});
  LogInAt(std::nullopt);
  EXPECT_THAT(Run("AutomationStepGetOneResource", WorkerTask()),
              Pair(Result::Failure, ElementsAre(Pair(FreezeType::ResContainer, kStorage))));
  const Ref<AutomationTask> elsewhere = WorkerTask();
  // An unknown container is an Error and not a Failure: there is nothing whose change the task
  // could wait for.
  elsewhere->SetTempParam(ParamCode::ResContainerTid, int64_t{4242});
  EXPECT_EQ(Run("AutomationStepGetOneResource", elsewhere).first, Result::Error) << "no such container";
}

/// The work also takes seeds: one for fields of level 9 and up, and one for another kind of building.
class SeedChoice : public ChoiceSteps {
 public:
  static constexpr Tid kTall = 66, kOther = 67;
  // Runs after the base constructor has set the text and before SetUp uses it. The last edit puts
  // rows 66 and 67 in front of 65, so the lifecycle columns that follow in the text stay with 65.
  SeedChoice() {
    Replace("resource_list=[63]", "resource_list=[63, 64, 66, 67]");
    Replace("Seed = 64  level=3", "Seed = 64  level=3\n        Tall = 66  level=9\n        Other = 67");
    Replace("65  entity=[30]", "66  entity=[30]\n        67  entity=[31]\n        65  entity=[30]");
  }

 private:
  void Replace(std::string_view from, std::string_view to) {
    // Replaces the first occurrence only. A pattern that is not found fails the test, where a
    // silent miss would leave the tables unchanged.
    const size_t at = extraContent.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    extraContent.replace(at, from.size(), to);
  }
};

TEST_F(SeedChoice, AFieldTakesOnlyASeedOfItsKindAndOfNoHigherLevel) {
  // Only the last stack fits: Tall has level 9 against the field's 5, Other is for entity 31, and
  // Stone has no row in SeedInfoTable. Seed has level 3 and is for entity 30.
  Store({{201, kTall}, {202, kOther}, {203, kStone}, {204, kSeed}});
  AddWorker({});
  AddEntity(kFieldUid, kField, {{tarnwick::table::DynamicPropertyCode::LEVEL, Int64::New(5)}});
  LogInAt(std::nullopt);
  const Ref<AutomationTask> task = WorkerTask();
  task->SetTempParam(ParamCode::Entity, TarnwickManager::Instance()->GetEntity(kFieldUid));
  EXPECT_EQ(Run("AutomationStepGetPlantingSeed", task).first, Result::Success);
  EXPECT_THAT(ChosenUids(task), ElementsAre(204));
  EXPECT_EQ(Run("AutomationStepGetPlantingSeed", WorkerTask()).first, Result::Error) << "no field";
}

TEST_F(ChoiceSteps, AWateringCanIsTakenOnlyWithWaterLeftInIt) {
  Store({{105, kStone}, {106, kStone}});
  auto& stored = *(*saved.resources.mutable_resource_container_map())[kStorage].mutable_resources();
  // Goes by position in the saved container: index 0 is can 105 with nothing left, index 1 is can
  // 106 with 3. It has to come after Store and before the login.
  for (const auto& [index, soda] : {std::pair{0, 0}, std::pair{1, 3}}) {
    (*stored[index].mutable_extra())[rules::logic::ResourcePropertyCode::WATERINGCAN_SODA] = Encoded(Int64::New(soda));
  }
  AddWorker({kStone});  // the first in container order, not one at random
  LogInAt(std::nullopt);
  const Ref<AutomationTask> task = WorkerTask();
  EXPECT_EQ(Run("AutomationStepGetWaterTool", task).first, Result::Success);
  int64_t uid = 0;
  EXPECT_TRUE(task->TryGetParam(ParamCode::ResUid, uid));
  EXPECT_EQ(uid, 106) << "the first can is empty";
}

TEST_F(ChoiceSteps, ABuildingTakesAListedResourceFromOneOfItsStoragesAndEachStorageOnce) {
  Store({{101, kClover}, {102, kHay}});
  AddWorker({});
  LogInAt(std::nullopt);
  const auto tids = [](std::vector<int64_t> values) {
    const Ref<List<Int64>> list = List<Int64>::New();
    for (const int64_t value : values) list->AddItem(Int64::New(value));
    return list;
  };
  const Ref<AutomationTask> task = WorkerTask();
  // Container 4242 does not exist and is passed over without an error. The step takes a list of
  // containers and stores the one it used as ResContainerTid, which replaces the value set by
  // WorkerTask.
  task->SetTempParam(ParamCode::ResContainerTidList, tids({4242, kStorage}));
  task->SetTempParam(ParamCode::ResTidList, tids({kHay}));
  EXPECT_EQ(Run("AutomationStepSelectResAndContainer", task).first, Result::Success);
  int64_t uid = 0, container = 0;
  task->TryGetParam(ParamCode::ResUid, uid);
  task->TryGetParam(ParamCode::ResContainerTid, container);
  EXPECT_EQ(uid, 102);
  EXPECT_EQ(container, kStorage);
  // Stone is in neither container, so the task waits on both, in the order of the list; the
  // unknown one is named as well.
  task->SetTempParam(ParamCode::ResTidList, tids({kStone}));
  EXPECT_THAT(Run("AutomationStepSelectResAndContainer", task),
              Pair(Result::Failure,
                   ElementsAre(Pair(FreezeType::ResContainer, 4242), Pair(FreezeType::ResContainer, kStorage))));
  // Without a tid to look for, no change of a storage could help, so this is an Error and not a
  // wait.
  task->SetTempParam(ParamCode::ResTidList, tids({}));
  EXPECT_EQ(Run("AutomationStepSelectResAndContainer", task).first, Result::Error);

  // The collect list gives up one storage a run, until none is left.
  const Ref<CollectContainerList> collect = Make<CollectContainerList>();
  collect->tids = {7};
  // The task keeps this very object, so the test sees the step take the tid out of it. It is a
  // persistent parameter, unlike the temporary ones above.
  task->SetPersistentParam(ParamCode::CollectResContainerTidList, collect);
  EXPECT_EQ(Run("AutomationStepSelectCollectContainer", task).first, Result::Success);
  task->TryGetParam(ParamCode::ResContainerTid, container);
  EXPECT_EQ(container, 7);
  EXPECT_TRUE(collect->tids.empty());
  EXPECT_EQ(Run("AutomationStepSelectCollectContainer", task).first, Result::Error);
}

TEST_F(ChoiceSteps, ABuildingsRecordsFollowItsWorkAndAParkedOneWaitsOnItsEntity) {
  AddEntity(kFieldUid, kField);
  AddWorker({});
  LogInAt(std::nullopt);
  const Ref<AutomationTask> task = WorkerTask();
  task->SetTempParam(ParamCode::Entity, TarnwickManager::Instance()->GetEntity(kFieldUid));
  task->ExecuteTime = 5'000;
  EXPECT_EQ(Run("EntityStepInfoSetTaskRunningTime", task).first, Result::Error) << "no duration";
  // A missing delay is an Error, but a delay of 0 is valid: with ExecuteTime at 5'000, both
  // numbers of the running time are then 5'000.
  task->SetTempParam(ParamCode::DelayMs, int64_t{0});
  EXPECT_EQ(Run("EntityStepInfoSetTaskRunningTime", task).first, Result::Success);
  EXPECT_THAT(EntityAutomationState::TaskRunningTimeMap().Values(), ElementsAre(Pair(5'000, 5'000)));
  // Subscribed after the running time was set, so only removals are collected.
  std::vector<Uid> changed;
  const Subscription watching = EntityAutomationState::OnTaskRunningTimeChanged.Subscribe(
      [&](Uid uid, EntityAutomationState::RunningTime) { changed.push_back(uid); });
  EXPECT_EQ(Run("EntityStepInfoRemoveRunningTime", task).first, Result::Success);
  EXPECT_EQ(Run("EntityStepInfoRemoveRunningTime", task).first, Result::Success);
  EXPECT_THAT(changed, ElementsAre(kFieldUid)) << "a second removal finds nothing to announce";
  // The tid recorded for the building is that of the task's own kind.
  EXPECT_EQ(Run("EntityStepInfoSetEntityWorkTid", task).first, Result::Success);
  EXPECT_EQ(EntityAutomationState::EntityWorkTidMap().GetOr(kFieldUid), kCompost);
  // The task also has a storage among its parameters, but this step names the entity as what it
  // waits for. Failure is its normal result, as it is there to park the task.
  EXPECT_THAT(Run("AutomationStepFreezeForEntity", task),
              Pair(Result::Failure, ElementsAre(Pair(FreezeType::Entity, kFieldUid))));

  // The wait is the task's duration, and without one the task cannot be priced.
  const Ptr<AutomationStepInfo> wait = AutomationStepCache::Get("AutomationStepWaitForDelay");
  int64_t delay = -1;
  task->SetTempParam(ParamCode::DelayMs, int64_t{1'500});
  EXPECT_TRUE(wait->TryCalculateDelay(*task, delay));
  EXPECT_EQ(delay, 1'500);
  // A new task has no DelayMs: the calculation reports false and does not take the wait to be 0.
  EXPECT_FALSE(wait->TryCalculateDelay(*WorkerTask(), delay));
}

TEST_F(ChoiceSteps, TakingTheChosenResourceAwaySendsTheTaskBackAtOnce) {
  Store({{101, kClover}, {102, kHay}});
  AddEntity(kFieldUid, kField);
  AddWorker({});
  LogInAt(std::nullopt);
  const Ref<AutomationTask> task = WorkerTask();
  task->SetTempParam(ParamCode::ResUid, int64_t{102});
  // Ten minutes ahead, so a time that is no later than Now() at the end can only mean that the
  // task was sent back.
  task->ExecuteTime = Now() + 600'000;
  // This run only starts the listening. What follows happens without running a step again.
  EXPECT_EQ(Run("AutomationStepListenResourceRemove", task).first, Result::Success);
  const Ref<ResourceContainer> storage = ResourceManager::Instance()->GetResourceContainer(kStorage);
  // The scheduler writes the time on the worker, so it is read there too.
  const auto executeTime = [&] {
    int64_t time = 0;
    OnWorker([&] { time = task->ExecuteTime; });
    return time;
  };
  // Taken after the step has run, so it does not matter whether the step itself changed the time.
  const int64_t later = executeTime();
  OnWorker([&] { storage->DeleteByUid(101); });
  // The removal has to be worked through before the time is read; otherwise an unchanged time
  // would prove nothing.
  Digest();
  EXPECT_EQ(executeTime(), later) << "another resource is no concern";
  OnWorker([&] { storage->DeleteByUid(102); });
  Digest();
  EXPECT_LE(executeTime(), Now()) << "it starts over now";
}

// Until the scheduler has read the login's state, the replay is taken to run.
TEST_F(ChoiceSteps, DuringTheReplayAHarvestWaitsOneGrowingPeriodOfTheSeedThenParksOnAnIdleField) {
  // Asserted, because outside the replay the failure time is 0 and the cases below would test
  // something else. No login is made here for that reason.
  ASSERT_TRUE(AutomationTaskManager::OfflineCalcState());
  const Ptr<AutomationStepInfo> failureTime = AutomationStepCache::Get("OfflineCalcFailureTimeForHarvest");
  // A bare task with no kind and no associated object is enough: these steps work from the Entity
  // parameter.
  const Ref<AutomationTask> task = Make<AutomationTask>();
  const Ref<Entity> field = Entity::New(50, kField, 1, 0);
  task->SetTempParam(ParamCode::Entity, field);
  int64_t delay = -1;
  for (const auto& [seed, expected] : std::vector<std::pair<Tid, std::optional<int64_t>>>{
           {64, 18'000'000},      // (2 + 3 + 5) hours at 2 an hour
           {65, std::nullopt},    // no growth: the task stops
           {4242, std::nullopt},  // no such seed
       }) {
    // Only the seed on the field changes between the cases. For seed 64 the lifecycle adds up to
    // 10, which at 2 an hour takes 5 hours, and 5 * 3'600'000 ms is 18'000'000.
    field->DynamicPropertyMap()->SetItem(Code::PLANTING_SEED_TID, Int64::New(seed));
    EXPECT_EQ(failureTime->TryCalculateDelay(*task, delay), expected.has_value()) << seed;
    if (expected) EXPECT_EQ(delay, *expected) << seed;
  }
  // The field has no PLANTING_STATE yet, and a missing state parks the task just as an idle one
  // does.
  EXPECT_THAT(Run("OfflineCalcBreakerForHarvest", task),
              Pair(Result::Failure, ElementsAre(Pair(FreezeType::Entity, 50))));
  // Only a field that grows or is ripe goes on; any other parks.
  for (const auto& [state, passes] : std::vector<std::pair<int64_t, bool>>{{PlantStateCode::GROWING, true},
                                                                           {PlantStateCode::RIPENING, true},
                                                                           {PlantStateCode::EMPTY, false},
                                                                           {PlantStateCode::SUSPENDED, false},
                                                                           {PlantStateCode::DEAD, false}}) {
    field->DynamicPropertyMap()->SetItem(Code::PLANTING_STATE, Int64::New(state));
    EXPECT_EQ(Run("OfflineCalcBreakerForHarvest", task).first, passes ? Result::Success : Result::Failure) << state;
  }
  // Without an entity there is nothing to park on, so the result is Error and not Failure.
  EXPECT_EQ(Run("OfflineCalcBreakerForHarvest", Make<AutomationTask>()).first, Result::Error);
  // A failure time waits only once: the end of the replay starts its task over, and a reset forgets it.
  task->ResetTemp();
}

TEST_F(ChoiceSteps, AFailureTimeWaitsOnlyDuringTheReplay) {
  // Joins the success flag and the delay in one value, so that nullopt, where the task stops,
  // cannot be taken for 0, where it goes on at once.
  const auto delayOf = [](const char* step, AutomationTask& task) -> std::optional<int64_t> {
    int64_t delay = -1;
    if (!AutomationStepCache::Get(step)->TryCalculateDelay(task, delay)) return std::nullopt;
    return delay;
  };
  // The same task is asked before and after the login, so only the replay state differs between
  // the two loops.
  const Ref<AutomationTask> bare = Make<AutomationTask>();
  ASSERT_TRUE(AutomationTaskManager::OfflineCalcState());
  for (const char* step : {"OfflineCalcFailureTimeForHarvest", "OfflineCalcFailureTimeForMaterialsProcessingCollect"}) {
    EXPECT_EQ(delayOf(step, *bare), std::nullopt) << "in the replay a task without its entity stops; " << step;
  }
  // The login takes the manager out of the replay; the assertion after it makes sure of that
  // before the second half.
  LogInAt(std::nullopt);
  ASSERT_FALSE(AutomationTaskManager::OfflineCalcState());
  for (const char* step : {"OfflineCalcFailureTimeForHarvest", "OfflineCalcFailureTimeForMaterialsProcessingCollect"}) {
    EXPECT_EQ(delayOf(step, *bare), 0) << "outside it the step goes on at once; " << step;
  }
}

TEST_F(ChoiceSteps, AMachinesLastFormulaIsItsNewestQueuedOneElseItsNewestFinishedOne) {
  LogInAt(std::nullopt);
  const Ref<Entity> machine = Entity::New(42, EntityCodeCode::MATERIALS_PROCESSING, 1, 0);
  // The items are plain objects, so that one queue can hold a Boolean next to its formulas.
  // Setting one queue leaves the other in place.
  const auto queue = [&](auto code, std::vector<Ref<Object>> items) {
    const Ref<List<Object>> list = List<Object>::New();
    for (const Ref<Object>& item : items) list->AddItem(item);
    machine->DynamicPropertyMap()->SetItem(code, list);
  };
  // Makes a new task for each call, so a FormulaTid from an earlier run cannot pass for a new
  // result. A missing parameter is reported as 0.
  const auto lastFormula = [&] {
    Ref<AutomationTask> task;
    OnWorker([&] { task = AutomationTask::New(machine, kCompost); });
    task->SetTempParam(ParamCode::Entity, machine);
    const Result result = Run("AutomationStepGetLastFormula", task).first;
    const auto* formula = task->TempParams().Find(ParamCode::FormulaTid);
    return std::pair{result, formula ? formula->Get<int64_t>() : 0};
  };
  EXPECT_EQ(lastFormula(), std::pair(Result::Failure, int64_t{0})) << "nothing to go by: it waits on the machine";
  // The newest is the last in the list: 7006 and not 7005.
  queue(tarnwick::DynamicPropertyCode::QUEUE_COMPLETED_TASK, {Int64::New(7005), Int64::New(7006)});
  EXPECT_EQ(lastFormula(), std::pair(Result::Success, int64_t{7006}));
  // The Boolean at the end is no formula and is passed over, which leaves 7002 as the newest. The
  // finished 7006 is still there, so this also shows that queued formulas come first.
  queue(tarnwick::DynamicPropertyCode::QUEUE_ALL_TASK, {Int64::New(7001), Int64::New(7002), Boolean::New(true)});
  EXPECT_EQ(lastFormula(), std::pair(Result::Success, int64_t{7002}));
}

// A machine with nothing queued makes what its first busy slot makes, before what it finished; a slot that is no
// longer there is passed over.
TEST_F(ChoiceSteps, AMachineWithNothingQueuedTakesTheFormulaOfItsFirstBusySlot) {
  // A slot is an entity of its own, which the machine knows by uid. An idle one has no
  // QUEUE_CURRENT_TASK property at all.
  const auto slot = [&](Uid uid, std::optional<int64_t> making) {
    std::vector<std::pair<Tid, Ref<Object>>> properties;
    if (making) properties.emplace_back(tarnwick::DynamicPropertyCode::QUEUE_CURRENT_TASK, Int64::New(*making));
    AddEntity(uid, EntityCodeCode::MATERIALS_PROCESSING, properties);
  };
  // The slots are saved before the login that loads them. The machine is built by hand below and
  // reaches the step only as a parameter.
  slot(43, std::nullopt), slot(44, 7003), slot(45, 7004);
  LogInAt(std::nullopt);
  const Ref<Entity> machine = Entity::New(42, EntityCodeCode::MATERIALS_PROCESSING, 1, 0);
  machine->DynamicPropertyMap()->SetItem(tarnwick::DynamicPropertyCode::QUEUE_COMPLETED_TASK,
                                         List<Int64>::New(std::vector<int64_t>{7005}));
  const auto lastFormula = [&] {
    Ref<AutomationTask> task;
    OnWorker([&] { task = AutomationTask::New(machine, kCompost); });
    task->SetTempParam(ParamCode::Entity, machine);
    const Result result = Run("AutomationStepGetLastFormula", task).first;
    const auto* formula = task->TempParams().Find(ParamCode::FormulaTid);
    return std::pair{result, formula ? formula->Get<int64_t>() : 0};
  };
  // The two ways in which a child gives no formula: a null entry, and slot 43, which exists but is
  // idle.
  machine->Children()->AddItem(nullptr);
  machine->Children()->AddItem(Int64::New(43));
  EXPECT_EQ(lastFormula(), std::pair(Result::Success, int64_t{7005})) << "no slot is busy: what it finished";
  // Both new slots are busy. The earlier child wins, so 7003 is expected and not 7004, and it also
  // comes before the finished 7005.
  machine->Children()->AddItem(Int64::New(44));
  machine->Children()->AddItem(Int64::New(45));
  EXPECT_EQ(lastFormula(), std::pair(Result::Success, int64_t{7003}));
  // Completes the order of preference: queued formulas, then the first busy slot, then finished
  // ones.
  machine->DynamicPropertyMap()->SetItem(tarnwick::DynamicPropertyCode::QUEUE_ALL_TASK,
                                         List<Int64>::New(std::vector<int64_t>{7001}));
  EXPECT_EQ(lastFormula(), std::pair(Result::Success, int64_t{7001})) << "a queued formula comes before the slots";
}

// In the replay a machine waits as long as the formula that it makes takes: its first slot's current one, or else the
// first one it queued. A formula that takes no time, or no formula, gives no wait and the task stops.
TEST_F(ChoiceSteps, DuringTheReplayAMachineWaitsTheTimeOfTheFormulaItMakes) {
  ASSERT_TRUE(AutomationTaskManager::OfflineCalcState());
  // There is no login to load the slots, so they are added to the manager directly, on the worker.
  // The machine refers to them by uid.
  OnWorker([] {
    const Ref<Entity> idle = Entity::New(43, EntityCodeCode::MATERIALS_PROCESSING, 1, 0);
    const Ref<Entity> busy = Entity::New(44, EntityCodeCode::MATERIALS_PROCESSING, 1, 0);
    busy->DynamicPropertyMap()->SetItem(tarnwick::DynamicPropertyCode::QUEUE_CURRENT_TASK, Int64::New(7002));
    TarnwickManager::Instance()->AddEntity(idle);
    TarnwickManager::Instance()->AddEntity(busy);
  });
  const Ptr<AutomationStepInfo> failureTime =
      AutomationStepCache::Get("OfflineCalcFailureTimeForMaterialsProcessingCollect");
  const Ref<Entity> machine = Entity::New(42, EntityCodeCode::MATERIALS_PROCESSING, 1, 0);
  const Ref<AutomationTask> task = Make<AutomationTask>();
  const auto delay = [&]() -> std::optional<int64_t> {
    // A wait is taken once: its task is reset for the next.
    task->ResetTemp();
    // The reset has just dropped the parameters, so the entity has to be set for each call.
    task->SetTempParam(ParamCode::Entity, machine);
    int64_t ms = -1;
    if (!failureTime->TryCalculateDelay(*task, ms)) return std::nullopt;
    return ms;
  };
  EXPECT_EQ(delay(), std::nullopt) << "no formula";
  const auto queue = [&](std::vector<int64_t> formulas) {
    machine->DynamicPropertyMap()->SetItem(tarnwick::DynamicPropertyCode::QUEUE_ALL_TASK, List<Int64>::New(formulas));
  };
  // Formula 7001 takes package 70 with two MINUTE: 2 * 60'000 is 120'000 ms. With 7002 it would be
  // 300'000, so the first in the queue counts here, whereas AutomationStepGetLastFormula takes the
  // last.
  queue({7001, 7002});
  EXPECT_EQ(delay(), 120'000) << "the first queued";
  // The package of 7003 holds only Stone, which is not of type TIME. The sum is 0, and that gives
  // no wait at all instead of a wait of 0.
  queue({7003});
  EXPECT_EQ(delay(), std::nullopt) << "a formula that takes no time";
  queue({7001});
  machine->Children()->AddItem(Int64::New(43));
  EXPECT_EQ(delay(), 120'000) << "its first slot makes nothing";
  // Puts a busy slot in the first place, where the idle one was. Its formula 7002 takes five
  // minutes, 300'000 ms, and comes before the queued 7001 with its 120'000.
  machine->Children()->SetItem(0, Int64::New(44));
  EXPECT_EQ(delay(), 300'000) << "its first slot's current formula";
  // Forgets the last wait, so that it does not outlast the test.
  task->ResetTemp();
}

// A machine with queued or finished work, or a busy slot, goes on to be collected; one with nothing waits on itself.
TEST_F(ChoiceSteps, AMachineIsCollectedOnlyWhenItHasWorkQueuedFinishedOrUnderWay) {
  OnWorker([] {
    const Ref<Entity> busy = Entity::New(44, EntityCodeCode::MATERIALS_PROCESSING, 1, 0);
    busy->DynamicPropertyMap()->SetItem(tarnwick::DynamicPropertyCode::QUEUE_CURRENT_TASK, Int64::New(7002));
    TarnwickManager::Instance()->AddEntity(busy);
  });
  // Makes a new task for each machine, so the results do not depend on each other.
  const auto run = [&](const Ref<Entity>& machine) {
    const Ref<AutomationTask> task = Make<AutomationTask>();
    task->SetTempParam(ParamCode::Entity, machine);
    return Run("OfflineCalcBreakerForMaterialsProcessingCollect", task);
  };
  const Ref<Entity> machine = Entity::New(42, EntityCodeCode::MATERIALS_PROCESSING, 1, 0);
  // Both queues exist but are empty, which shows that their content counts and not whether the
  // property is there.
  for (const auto code :
       {tarnwick::DynamicPropertyCode::QUEUE_ALL_TASK, tarnwick::DynamicPropertyCode::QUEUE_COMPLETED_TASK})
    machine->DynamicPropertyMap()->SetItem(code, List<Int64>::New());
  // The freeze data names the machine itself, uid 42.
  EXPECT_THAT(run(machine), Pair(Result::Failure, ElementsAre(Pair(FreezeType::Entity, 42)))) << "empty lists";
  machine->DynamicPropertyMap()->SetItem(tarnwick::DynamicPropertyCode::QUEUE_COMPLETED_TASK,
                                         List<Int64>::New(std::vector<int64_t>{7005}));
  EXPECT_EQ(run(machine).first, Result::Success) << "finished work";
  // A second machine without any queue property, so only its slot can let the task go on. Slot 44
  // has to be in the manager already to be found by its uid.
  const Ref<Entity> slotted = Entity::New(43, EntityCodeCode::MATERIALS_PROCESSING, 1, 0);
  slotted->Children()->AddItem(Int64::New(44));
  EXPECT_EQ(run(slotted).first, Result::Success) << "a slot at work";
}

}  // namespace
}  // namespace project
