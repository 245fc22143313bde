/*
 * Runs the steps and work selectors of animal farms, fields and processing machines, and checks
 * the work, parameters, lockouts and freezes that come out. A test sets up a building, wraps it in
 * a task with TaskFor, and then asks a selector through Choice or runs a step by its cached name.
 * Tests of watches go on to change the building's data on the worker and call Digest; a task that
 * was sent back is known by the temporary parameters it has lost. The tables in the BuildingSteps
 * constructor supply the numbers that the expectations rest on. The final test needs no fixture
 * and compares only what the flow steps send.
 */
#include "orvanta/resource/resource_manager.h"
#include "project/bound/automation/automation_fixture.h"
#include "project/bound/automation/automation_step_info_run_flow.h"
#include "project/bound/automation/selection_steps.h"
#include "project/bound/automation/steps/animal_farm.h"
#include "project/bound/automation/steps/entity_static_props.h"
#include "project/bound/automation/steps/field.h"
#include "project/bound/automation/steps/materials_processing.h"
#include "project/common.h"
#include "rules/logic/compute_unit_code.schema.h"
#include "rules/table/animals.schema.h"
#include "rules/table/automation.schema.h"
#include "rules/table/entities.schema.h"
#include "rules/table/planting.schema.h"
#include "tarnwick/table/compute_unit_code.schema.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {
namespace {

using Result = StepResultInfo::ResultCode;
using testing::ElementsAre;
using testing::Pair;
using Code = logic::DynamicPropertyCode;
using TaskType = AutomationTaskTypeCode;
using AnimalMap = Dictionary<int64_t, DSAnimal>;

/// A cow eats feed of type 1 and is hungry below 30 satiety.
class BuildingSteps : public AutomationTest {
 public:
  // The same numbers key the animals and their eggs in the resource table, so an egg has the tid
  // of its animal.
  static constexpr Tid kCow = 80, kGoat = 81;

  // Levels and values of satiety are paired by index, so 10 is hungry and 50 is normal. Seed 93
  // leads back to 92 through previous_star_res, while 98 and 99 point at each other and form a
  // loop.
  BuildingSteps() {
    // Work points are indexed by resource level: level 1 gives 4, and level 5 lies beyond the
    // three entries. Formula 7101 takes package 300, which is three of resource 90, and the mill's
    // queue has two places. Resource 97 has no row at all, which the feed test uses.
    extraContent = R"(
      table EntityLockoutTable
        EntityLockoutCode.STORAGE_NO_SPACE
        EntityLockoutCode.ANIMAL_FARM_NO_EGG
        EntityLockoutCode.ANIMAL_FARM_EGG_GEAR_TYPE_NO_MATCH
        EntityLockoutCode.FIELD_PLANT_NO_SEED
        EntityLockoutCode.ANIMAL_FARM_NO_FEED
        EntityLockoutCode.ANIMAL_FARM_FEED_TYPE_NO_MATCH
      table CultivateSatietyLevelTable
        CultivateSatietyLevelCode.EMPTY
        CultivateSatietyLevelCode.HUNGRY
        CultivateSatietyLevelCode.NORMAL
        CultivateSatietyLevelCode.FULL
      table CultivatePrimaryAnimalInfoTable
        80  eat_feed_type=[1]
          satiety_level=[CultivateSatietyLevelCode.EMPTY, CultivateSatietyLevelCode.HUNGRY, CultivateSatietyLevelCode.NORMAL, CultivateSatietyLevelCode.FULL]
          satiety_level_value=[0, 30, 70, 100]
        81  eat_feed_type=[2] incubate_need_gear_type=7
          satiety_level=[CultivateSatietyLevelCode.EMPTY, CultivateSatietyLevelCode.HUNGRY, CultivateSatietyLevelCode.NORMAL, CultivateSatietyLevelCode.FULL]
          satiety_level_value=[0, 30, 70, 100]
      table ResourceTable  db_type=9
        Bean = 90  level=1 type=[ResourceTypeCode.MATERIAL]
        Pumpkin = 91  level=5
        CowEgg = 80
        GoatEgg = 81
        Seed = 92  type=[ResourceTypeCode.SEED]
        FineSeed = 93  type=[ResourceTypeCode.SEED]
        Bucket = 94  type=[ResourceTypeCode.MATERIAL]
        Hay = 95
        Corn = 96
        LoopSeed = 98  type=[ResourceTypeCode.SEED]
        LoopBackSeed = 99  type=[ResourceTypeCode.SEED]
      table FeedInfoTable
        95  type=1
        96  type=2
      table SeedInfoTable
        92
        93
        98
        99
      table ResourceStarInfoTable
        92
        93  previous_star_res=92
        98  previous_star_res=99
        99  previous_star_res=98
      table WorkSpentInfoTable
        200002301  work_point_for_res_level=[0, 4, 6]
      table ResourcePackageTable
        300  resource=[90] count=[3]
      table TwResourceConversionTable  entities=[10241]
        7101  input=[300]
      entity Mill = 10241  infinitely
        static QueueCount = 2
    )";
  }

  // The defaults describe an animal that needs nothing: a cow with 50 satiety, in state 0 and
  // without outputs. A test changes only the value that should call for work.
  struct Animal {
    Tid kind = kCow;
    double satiety = 50;
    Tid state = 0;
    int64_t outputs = 0;
  };
  /// Slots by index; a missing animal leaves the slot's key with none.
  static Ref<AnimalMap> Slots(std::vector<std::optional<Animal>> animals) {
    const Ref<AnimalMap> map = AnimalMap::New();
    for (size_t slot = 0; slot < animals.size(); ++slot) {
      if (!animals[slot]) {
        // The key is stored with a null animal, which is a different case from a slot whose key is
        // absent. Selectors have to treat both as empty.
        map->SetItem(static_cast<int64_t>(slot), Ref<DSAnimal>());
        continue;
      }
      const Ref<DSAnimal> animal = DSAnimal::New();
      animal->Members().Tid->SetValue(animals[slot]->kind);
      animal->Members().SatietyValue->SetValue(animals[slot]->satiety);
      animal->Members().State->SetValue(animals[slot]->state);
      // With no outputs the map stays empty instead of holding a zero for resource 90.
      if (animals[slot]->outputs > 0)
        animal->Members().OutputTidCountMap->SetItem(90, Int64::New(animals[slot]->outputs));
      map->SetItem(static_cast<int64_t>(slot), animal);
    }
    return map;
  }
  static Ref<Entity> Farm(std::optional<int64_t> slotCount, Ref<AnimalMap> animals) {
    // Every farm built here has uid 40, so a lockout placed on one would also count for the next
    // until it is removed.
    const Ref<Entity> farm = Entity::New(40, 77, 1, 0);
    // An absent count or map leaves the property unset, which is not the same as a count of 0 or
    // an empty map.
    if (slotCount) farm->DynamicPropertyMap()->SetItem(Code::SLOT_COUNT, Int64::New(*slotCount));
    if (animals) farm->DynamicPropertyMap()->SetItem(Code::CULTIVATE_SLOT_ANIMAL_MAP, animals);
    return farm;
  }
  static Ref<List<Int64>> Kinds(std::vector<int64_t> kinds) {
    const Ref<List<Int64>> list = List<Int64>::New();
    for (const int64_t kind : kinds) list->AddItem(Int64::New(kind));
    return list;
  }
  Ref<AutomationTask> TaskFor(Ref<Entity> entity, Ref<List<Int64>> kinds = nullptr) {
    const Ref<AutomationTask> task = NewTask(kServerNow);
    task->SetTempParam(ParamCode::Entity, entity);
    // Both keys receive the same list object, so a step finds the kinds under either of them.
    // Without a list neither key is set.
    if (kinds) {
      task->SetTempParam(ParamCode::ResTidList, kinds);
      task->SetTempParam(ParamCode::Int64List, kinds);
    }
    return task;
  }
  /// The work that the selector chose, or 0 when it answered that there is none, which it must give with no work.
  template <class Decide>
  Tid Choice(Ref<AutomationTask> task, Decide decide) {
    // Starts at -1 so that an answer and its work can be checked against each other. A selector
    // that says yes without writing a work fails, and so does one that says no but leaves a
    // positive work behind.
    Tid tid = -1;
    const bool chosen = OnWorker([&] { return decide(*task, tid); });
    EXPECT_EQ(chosen, tid > 0) << "an answer of " << chosen << " came with the work " << tid;
    return chosen ? tid : 0;
  }
};

TEST_F(BuildingSteps, TheFarmsSelectorTakesTheFirstPossibleWorkInTheTablesOrder) {
  LogInAt(std::nullopt);
  const auto farmChoice = [&](Ref<Entity> farm, std::vector<int64_t> kinds) {
    return Choice(TaskFor(farm, Kinds(kinds)), &AnimalFarm::TryGetTaskInfoTid);
  };
  // Each animal calls for one kind of work: feeding at 10 satiety, abandoning when dead,
  // collecting with 2 outputs.
  const Animal hungry{kCow, 10}, dead{kCow, 50, CultivateAnimalStateCode::DEAD_STATE}, laden{kCow, 50, 0, 2};
  // Slot 1 is free because the map has no key for it, and incubation goes ahead of feeding the
  // hungry cow.
  EXPECT_EQ(farmChoice(Farm(2, Slots({hungry})), {kCow}), TaskType::ENTITY_ANIMAL_FARM_INCUBATE);
  EXPECT_EQ(farmChoice(Farm(2, Slots({hungry, std::nullopt})), {kCow}), TaskType::ENTITY_ANIMAL_FARM_INCUBATE)
      << "a slot without an animal is empty";
  // Incubation needs neither a slot map nor listed kinds, only a slot count that leaves room.
  EXPECT_EQ(farmChoice(Farm(3, nullptr), {}), TaskType::ENTITY_ANIMAL_FARM_INCUBATE);
  EXPECT_EQ(farmChoice(Farm(1, Slots({})), {kCow}), TaskType::ENTITY_ANIMAL_FARM_INCUBATE) << "its one slot is free";
  EXPECT_EQ(farmChoice(Farm(std::nullopt, Slots({})), {kCow}), 0) << "no slot count, no incubation";
  // The only slot is taken, so incubation drops out and feeding is next.
  EXPECT_EQ(farmChoice(Farm(1, Slots({hungry})), {kCow}), TaskType::ENTITY_ANIMAL_FARM_FEED);
  EXPECT_EQ(farmChoice(Farm(1, Slots({hungry})), {kGoat}), 0) << "only the listed kinds";
  // Both animals are listed and no slot is free: collecting from slot 0 goes ahead of abandoning
  // the dead cow in slot 1.
  EXPECT_EQ(farmChoice(Farm(2, Slots({laden, dead})), {kCow}), TaskType::ENTITY_ANIMAL_FARM_COLLECT);
  EXPECT_EQ(farmChoice(Farm(1, Slots({dead})), {kCow}), TaskType::ENTITY_ANIMAL_FARM_ABANDON);
  EXPECT_EQ(farmChoice(Farm(1, Slots({hungry})), {}), 0) << "an empty list allows only incubation";
}

// The farm of the base fixture with an explicit order of works, in which the lower number goes
// first.
class OrderedFarm : public BuildingSteps {
 public:
  OrderedFarm() {
    // Appended, because the base constructor has already filled in the other tables. Abandon gets
    // -1 and incubate 3, and a work without a row counts as 0 and falls between them.
    extraContent += R"(
      table AutomationTaskOrderTable
        200002401  order=-1
        200002101  order=3
    )";
  }
};

TEST_F(OrderedFarm, AnOrderThatRanksAbandonFirstAbandonsFirst) {
  LogInAt(std::nullopt);
  // Slots 1 and 2 are free and the cow in slot 0 is dead, so incubating and abandoning are both
  // possible and only the order decides.
  const Ref<Entity> farm = Farm(3, Slots({Animal{kCow, 10, CultivateAnimalStateCode::DEAD_STATE}}));
  EXPECT_EQ(Choice(TaskFor(farm, Kinds({kCow})), &AnimalFarm::TryGetTaskInfoTid), TaskType::ENTITY_ANIMAL_FARM_ABANDON);
  // Feed (no row, 0) now comes before incubate (3).
  const Ref<Entity> hungry = Farm(3, Slots({Animal{kCow, 10}}));
  EXPECT_EQ(Choice(TaskFor(hungry, Kinds({kCow})), &AnimalFarm::TryGetTaskInfoTid), TaskType::ENTITY_ANIMAL_FARM_FEED);
}

// The collect step takes the first listed animal with outputs, and hands on what it has to give.
TEST_F(BuildingSteps, ACollectTakesTheOutputsOfTheFirstLadenAnimal) {
  LogInAt(std::nullopt);
  // Slot 0 is listed but has no outputs, slot 1 has outputs but is a goat, and slot 2 is the first
  // to meet both conditions.
  const Ref<AnimalMap> animals = Slots({Animal{kCow, 50}, Animal{kGoat, 50, 0, 4}, Animal{kCow, 50, 0, 3}});
  const Ref<AutomationTask> collect = TaskFor(Farm(3, animals), Kinds({kCow}));
  EXPECT_EQ(Run("AutomationStepAnimalFarmSelectCollectAnimal", collect).first, Result::Success);
  EXPECT_EQ(collect->TempParams().Find(ParamCode::Index)->Get<int64_t>(), 2) << "the goat is not listed";
  const auto* outputs = collect->TempParams().Find(ParamCode::ResTidCountMap);
  ASSERT_TRUE(outputs);
  // The animal's own map is passed on and not a copy, so the task refers to the very object whose
  // changes it watches.
  EXPECT_TRUE(Same(outputs->Object(), animals->GetItem(2)->Members().OutputTidCountMap)) << "the cow's, of 3";

  // Any output taken away meanwhile restarts the task.
  OnWorker([&] { animals->GetItem(2)->Members().OutputTidCountMap->DelItem(int64_t{90}); });
  // The restart is checked only after Digest, which lets the watches react to the change made on
  // the worker.
  Digest();
  EXPECT_FALSE(collect->TempParams().Contains(ParamCode::Index)) << "restarted from its first step";
  collect->ResetTemp();
}

TEST_F(BuildingSteps, TheFarmsChoicesAreWatchedUntilThePassEnds) {
  LogInAt(kServerNow);
  // One animal for each check: a hungry cow in slot 0, a dead goat in slot 1 and a dead cow in
  // slot 2.
  const Ref<AnimalMap> animals = Slots({Animal{kCow, 10}, Animal{kGoat, 50, CultivateAnimalStateCode::DEAD_STATE},
                                        Animal{kCow, 50, CultivateAnimalStateCode::DEAD_STATE}});
  const Ref<Entity> farm = Farm(3, animals);

  const Ref<AutomationTask> abandon = TaskFor(farm, Kinds({kCow}));
  EXPECT_EQ(Run("AutomationStepAnimalFarmSelectAbandonAnimal", abandon).first, Result::Success);
  EXPECT_EQ(abandon->TempParams().Find(ParamCode::Index)->Get<int64_t>(), 2) << "the goat is not listed";
  int64_t kind = 0;
  // Besides the slot, the step hands on the kind of the animal it chose.
  EXPECT_TRUE(abandon->TryGetParam(ParamCode::ResTid, kind));
  EXPECT_EQ(kind, kCow);
  // The only hungry animal is the cow, which is not listed here, and the listed goat has 50
  // satiety. With nothing to choose, the step errs.
  EXPECT_EQ(Run("AutomationStepAnimalFarmSelectHungryAnimal", TaskFor(farm, Kinds({kGoat}))).first, Result::Error);

  // Taking the animal away restarts the task; the restart's reset ends every watch.
  OnWorker([&] { animals->DelItem(int64_t{2}); });
  Digest();
  EXPECT_FALSE(abandon->TempParams().Contains(ParamCode::Index)) << "restarted from its first step";

  // Without a slot map the empty slot waits for one; an animal already there when it comes restarts the task.
  const Ref<Entity> bare = Farm(1, nullptr);
  const Ref<AutomationTask> incubate = TaskFor(bare);
  EXPECT_EQ(Run("AutomationStepAnimalFarmSelectEmptySlot", incubate).first, Result::Success);
  // With one slot and no map, slot 0 counts as empty.
  EXPECT_EQ(incubate->TempParams().Find(ParamCode::Index)->Get<int64_t>(), 0);
  // The default cow lands in slot 0, the very slot that the task had chosen to fill.
  OnWorker([&] { bare->DynamicPropertyMap()->SetItem(Code::CULTIVATE_SLOT_ANIMAL_MAP, Slots({Animal{}})); });
  Digest();
  EXPECT_FALSE(incubate->TempParams().Contains(ParamCode::Index));
  // A count of 0 leaves no slot to offer, which is an error and not a wait.
  EXPECT_EQ(Run("AutomationStepAnimalFarmSelectEmptySlot", TaskFor(Farm(0, nullptr))).first, Result::Error);
}

TEST_F(BuildingSteps, WorkPointsOfACountMapAddUpAndOneWithoutAPointErrs) {
  LogInAt(std::nullopt);
  const auto points = [&](std::vector<std::pair<Tid, int64_t>> counts) {
    const Ref<AutomationTask> task = AutomationTask::New(nullptr, kWork);
    // The info is replaced by the collect's, so that the step takes its points from the row for
    // that work in WorkSpentInfoTable.
    task->SetTaskInfo(Make<AutomationTaskInfo>(AutomationTaskInfo::Kind{.tid = TaskType::ENTITY_ANIMAL_FARM_COLLECT}));
    const Ref<Dictionary<int64_t, Int64>> map = Dictionary<int64_t, Int64>::New();
    for (const auto& [tid, count] : counts) map->SetItem(tid, Int64::New(count));
    task->SetTempParam(ParamCode::ResTidCountMap, map);
    const Result result = Run("AutomationStepGetWorkPointByResLevelCount", task).first;
    // Begins at -1 to tell a step that wrote nothing from one that wrote 0, which is the proper
    // result for an empty map.
    double point = -1;
    task->TryGetParam(ParamCode::WorkPoint, point);
    return std::pair(result, point);
  };
  // Resource 90 is of level 1, worth 4 points, and three of them make 12.
  EXPECT_THAT(points({{90, 3}}), Pair(Result::Success, 12.0));
  EXPECT_THAT(points({}), Pair(Result::Success, 0.0));
  // One resource without a point spoils the whole sum: the 12 points of the other do not make it a
  // success.
  EXPECT_EQ(points({{90, 3}, {91, 1}}).first, Result::Error) << "level 5 is beyond the table";
}

TEST_F(BuildingSteps, TheFieldsSelectorFollowsThePlotsState) {
  LogInAt(std::nullopt);
  const auto plotChoice = [&](Tid kind, std::optional<int64_t> state) {
    const Ref<Entity> plot = Entity::New(41, kind, 1, 0);
    // A plot without a state leaves the property unset, so the selector meets a missing value and
    // not a 0.
    if (state) plot->DynamicPropertyMap()->SetItem(Code::PLANTING_STATE, Int64::New(*state));
    return Choice(TaskFor(plot), &FieldPlot::TryGetTaskInfoTid);
  };
  // Only the suspended state depends on the kind of plot: stone is watered, sand is manured, and
  // kind 77 gets no work. A growing or dead plot waits, and so does one with no state.
  const struct {
    Tid kind;
    std::optional<int64_t> state;
    Tid work;
  } cases[] = {
      {EntityCodeCode::WATER_FIELD, PlantStateCode::EMPTY, TaskType::ENTITY_FIELD_PLANT},
      {EntityCodeCode::WATER_FIELD, PlantStateCode::GROWING, 0},
      {EntityCodeCode::WATER_FIELD, PlantStateCode::RIPENING, TaskType::ENTITY_FIELD_HARVEST},
      {EntityCodeCode::STONE_FIELD, PlantStateCode::SUSPENDED, TaskType::ENTITY_FIELD_WATER},
      {EntityCodeCode::SAND_FIELD, PlantStateCode::SUSPENDED, TaskType::ENTITY_FIELD_MANURE},
      {77, PlantStateCode::SUSPENDED, 0},
      {EntityCodeCode::WATER_FIELD, PlantStateCode::DEAD, 0},
      {EntityCodeCode::WATER_FIELD, std::nullopt, 0},
  };
  for (const auto& each : cases)
    EXPECT_EQ(plotChoice(each.kind, each.state), each.work) << each.kind << " " << each.state.value_or(0);
  // A task that carries no entity at all is answered with no work.
  EXPECT_EQ(Choice(NewTask(kServerNow), &FieldPlot::TryGetTaskInfoTid), 0) << "a task without its plot";
}

TEST_F(BuildingSteps, AFailedDeliveryTriesTheStoragesLeftThenLocksTheBuildingOut) {
  AutomationTaskManager::SetLogState(true);
  LogInAt(kServerNow);
  // Paused so that a task put back on the schedule is still listed when the test looks for it.
  Scheduler().SetIsPausing(true);
  const Ref<Entity> field = TarnwickManager::Instance()->GetEntity(kFieldUid);
  // The harvest's and the farm's collect share the rule: the farm's used to have no storage at all.
  for (const std::string_view name : {"RunFlowStepForFieldHarvest", "RunFlowStepForAnimalFarmCollect"}) {
    const Ref<AutomationTask> task = TaskFor(field);
    // The full list names storages 5 and 6, while the persistent list below holds those not yet
    // tried. With 6 still in it, a failed delivery is tried again instead of locking the building
    // out.
    task->SetTempParam(ParamCode::ResContainerTidList, Kinds({5, 6}));
    const Ref<CollectContainerList> untried = Make<CollectContainerList>();
    untried->tids = {6};
    task->SetPersistentParam(ParamCode::CollectResContainerTidList, untried);
    const Ptr<AutomationStepInfoRunFlow> flow = Cast<AutomationStepInfoRunFlow>(AutomationStepCache::Get(name));
    // The false reports a failed flow, and the second call below reports the same failure with no
    // storage left.
    OnWorker([&] { flow->OnFlowEnd(*task, {}, kFieldUid, false, kWork); });
    EXPECT_TRUE(Scheduler().IsTaskListed(task)) << name << ": again at once, with the storage left";
    EXPECT_FALSE(EntityAutomationState::IsEntityLockout(kFieldUid));

    // The task holds this same list object, so clearing it here empties what the task sees.
    OnWorker([&] { untried->tids.clear(); });
    OnWorker([&] { flow->OnFlowEnd(*task, {}, kFieldUid, false, kWork); });
    Tid lockout = 0;
    EXPECT_TRUE(EntityAutomationState::IsEntityLockout(kFieldUid, &lockout)) << name;
    EXPECT_EQ(lockout, EntityLockoutCode::STORAGE_NO_SPACE);
    EXPECT_TRUE(Scheduler().IsTaskFreezing(task)) << name;
    // Both rounds use the same field. A lockout left from the first would break the check in the
    // second that the building is not yet locked out.
    OnWorker([&] {
      Scheduler().StopTask(task);
      EntityAutomationState::RemoveEntityLockoutMark(kFieldUid);
    });
  }
  AutomationTaskManager::SetLogState(false);
}

TEST_F(BuildingSteps, TheMachineCollectsItsFirstFinishedFormulaAndNeedsTheScenesQueueSize) {
  LogInAt(std::nullopt);
  const Ref<Entity> machine = Entity::New(42, EntityCodeCode::MATERIALS_PROCESSING, 1, 0);
  const Ref<List<Object>> completed = List<Object>::New();
  // An entry that is no formula comes first. The step passes over it but still counts its place,
  // so formula 7001 is found at index 1.
  completed->AddItem(Boolean::New(true));
  completed->AddItem(Int64::New(7001));
  machine->DynamicPropertyMap()->SetItem(tarnwick::DynamicPropertyCode::QUEUE_COMPLETED_TASK, completed);
  const Ref<AutomationTask> task = TaskFor(machine);
  EXPECT_EQ(Run("AutomationStepMaterialsProcessingSelectProcessingTask", task).first, Result::Success);
  EXPECT_EQ(task->TempParams().Find(ParamCode::Index)->Get<int64_t>(), 1);
  EXPECT_EQ(task->TempParams().Find(ParamCode::FormulaTid)->Get<int64_t>(), 7001);
  // Without the scene's settings the queue has no size: the machine parks, finished products or not.
  EXPECT_EQ(Choice(task, &MaterialsProcessing::TryGetTaskInfoTid), 0);
  // The queue's size is unknown, so no place can be called free and the step fails.
  EXPECT_EQ(Run("AutomationStepMaterialsProcessingCheckAnyQueueFree", task).first, Result::Failure);
}

TEST_F(BuildingSteps, TheScenesSettingSizesTheMachinesQueue) {
  LogInAt(std::nullopt);
  // The component tells the code which property holds the queue's size, and the mill's static
  // QueueCount in the table above is 2.
  SceneObject::Create("Scene")->AddComponent<MaterialsProcessingStaticProps>(
      [&](MaterialsProcessingStaticProps& made) { made.propIdForQueueCount = Id("Mill.QueueCount"); });
  const Ref<Entity> machine = Entity::New(42, EntityCodeCode::MATERIALS_PROCESSING, 1, 0);
  int64_t size = 0;
  EXPECT_TRUE(MaterialsProcessing::TryGetStaticQueueCount(machine, size));
  EXPECT_EQ(size, 2);
  // The same kind of machine with 0 in place of the 1 used above, so that no size can be found for
  // it.
  const Ref<Entity> unplaced = Entity::New(43, EntityCodeCode::MATERIALS_PROCESSING, 0, 0);
  EXPECT_FALSE(MaterialsProcessing::TryGetStaticQueueCount(unplaced, size)) << "an index that selects no variant";
  EXPECT_TRUE(MaterialsProcessing::AnyQueueFree(machine));
  EXPECT_EQ(Run("AutomationStepMaterialsProcessingCheckAnyQueueFree", TaskFor(machine)).first, Result::Success);

  // With a free place the work is to process; once finished products fill the queue, to collect them.
  const auto work = [&] { return Choice(TaskFor(machine), &MaterialsProcessing::TryGetTaskInfoTid); };
  EXPECT_EQ(work(), TaskType::ENTITY_MATERIALS_PROCESSING_PROCESS);
  // Two entries fill the two places: the Boolean occupies one although no product can be collected
  // from it.
  const Ref<List<Object>> completed = List<Object>::New();
  completed->AddItem(Boolean::New(true));
  completed->AddItem(Int64::New(7001));
  // The formula was free to process until now. With both places taken, the selector turns to
  // collecting.
  machine->DynamicPropertyMap()->SetItem(tarnwick::DynamicPropertyCode::QUEUE_COMPLETED_TASK, completed);
  EXPECT_EQ(work(), TaskType::ENTITY_MATERIALS_PROCESSING_COLLECT);
}

TEST_F(BuildingSteps, AQueueThatFillsUpWhileTheInputsAreFetchedSendsTheWorkBack) {
  LogInAt(std::nullopt);
  SceneObject::Create("Scene")->AddComponent<MaterialsProcessingStaticProps>(
      [&](MaterialsProcessingStaticProps& made) { made.propIdForQueueCount = Id("Mill.QueueCount"); });
  const Ref<Entity> machine = Entity::New(42, EntityCodeCode::MATERIALS_PROCESSING, 1, 0);
  const Ref<List<Object>> waiting = List<Object>::New();
  machine->DynamicPropertyMap()->SetItem(tarnwick::DynamicPropertyCode::QUEUE_ALL_TASK, waiting);
  const Ref<AutomationTask> task = TaskFor(machine);
  // The step succeeds at once because both places are free, and it goes on listening to the list
  // of queued tasks.
  EXPECT_EQ(Run("AutomationStepListenMaterialsProcessingFreeQueueCount", task).first, Result::Success);
  // The first formula takes one place of two, so the task must be left alone.
  OnWorker([&] { waiting->AddItem(Int64::New(7101)); });
  Digest();
  EXPECT_TRUE(task->TempParams().Contains(ParamCode::Entity)) << "one of two places is still free";
  // The second formula fills the queue, and now the task has to give up its building and start
  // over.
  OnWorker([&] { waiting->AddItem(Int64::New(7101)); });
  Digest();
  EXPECT_FALSE(MaterialsProcessing::AnyQueueFree(machine));
  EXPECT_FALSE(task->TempParams().Contains(ParamCode::Entity)) << "re-initialised for the work selector";
}

TEST_F(BuildingSteps, WhatABuildingTakesFromItsStoragesIsCheckedAndItsLackIsNamed) {
  AddCapsule(201, 81, ResourceContainerCode::CAPSULE_PACK);  // a goat's egg, which needs gear the farm lacks
  AddCapsule(202, 93, ResourceContainerCode::CAPSULE_PACK);  // a seed of a higher star
  AddCapsule(203, 94, ResourceContainerCode::CAPSULE_PACK);  // no watering tool
  AddCapsule(204, 95, ResourceContainerCode::CAPSULE_PACK);  // feed that a cow eats
  AddCapsule(205, 96, ResourceContainerCode::CAPSULE_PACK);  // feed that no cow eats
  AddCapsule(206, 98, ResourceContainerCode::CAPSULE_PACK);  // a seed whose star chain loops back to it
  LogInAt(std::nullopt);
  const Ref<Entity> farm = Farm(2, Slots({}));
  const Ref<Entity> cows = Farm(2, Slots({Animal{kCow, 10}}));
  // Runs one step against the pack and returns the result, the lockout it caused and the resource
  // it chose. Lockout and choice are 0 when there are none, so a single comparison covers all
  // three.
  const auto take = [&](std::string_view step, std::vector<int64_t> listed, Ref<Entity> at = nullptr) {
    if (!at) at = farm;
    const Ref<AutomationTask> task = TaskFor(at, Kinds(listed));
    task->SetTempParam(ParamCode::ResContainerTidList, Kinds({ResourceContainerCode::CAPSULE_PACK}));
    // Only the result is compared here; the freeze data is left aside.
    const auto [result, freeze] = Run(step, task);
    Tid lockout = 0;
    EntityAutomationState::IsEntityLockout(at->Uid(), &lockout);
    // Removed after every call, because the farms share a uid and a lockout would otherwise show
    // up in the next result.
    OnWorker([&] { EntityAutomationState::RemoveEntityLockoutMark(at->Uid()); });
    int64_t chosen = 0;
    task->TryGetParam(ParamCode::ResTid, chosen);
    return std::tuple(result, lockout, chosen);
  };
  using std::tuple;
  // The goat's egg is listed and stored, but it needs gear of type 7. That gets a lockout of its
  // own, distinct from having no egg.
  EXPECT_EQ(take("AutomationStepAnimalFarmSelectEgg", {81}),
            tuple(Result::Failure, EntityLockoutCode::ANIMAL_FARM_EGG_GEAR_TYPE_NO_MATCH, 0));
  // Cows are listed, yet the pack holds no cow's egg.
  EXPECT_EQ(take("AutomationStepAnimalFarmSelectEgg", {80}),
            tuple(Result::Failure, EntityLockoutCode::ANIMAL_FARM_NO_EGG, 0));
  EXPECT_EQ(take("AutomationStepAnimalFarmSelectEgg", {95}),
            tuple(Result::Failure, EntityLockoutCode::ANIMAL_FARM_NO_EGG, 0))
      << "listed and stored, but of no animal";
  // The stored seed 93 is of a higher star, and its chain leads to 92, which is listed. The step
  // chooses the stored seed and not the listed base.
  EXPECT_EQ(take("AutomationStepFieldSelectSeed", {92}), tuple(Result::Success, Tid{0}, 93))
      << "its base seed is listed";
  // Listing 93 itself does not help, since the seed is judged by its base, 92.
  EXPECT_EQ(take("AutomationStepFieldSelectSeed", {93}),
            tuple(Result::Failure, EntityLockoutCode::FIELD_PLANT_NO_SEED, 0));
  // The walk from 98 visits 99, then 98, and stops before 99 again: 98 is its own base.
  EXPECT_EQ(take("AutomationStepFieldSelectSeed", {98}), tuple(Result::Success, Tid{0}, 98))
      << "a loop ends where the walk would repeat";
  // Seed 98 is its own base, so listing its partner 99 finds nothing, and 99 itself is not in the
  // pack.
  EXPECT_EQ(take("AutomationStepFieldSelectSeed", {99}),
            tuple(Result::Failure, EntityLockoutCode::FIELD_PLANT_NO_SEED, 0));
  // The choice stays on the task although the step errs, so a chosen resource is no proof of
  // success.
  EXPECT_EQ(take("AutomationStepFieldSelectWaterTool", {94}), tuple(Result::Error, Tid{0}, 94))
      << "listed, but no tool";
  // Feed 95 is of type 1, which the hungry cow eats.
  EXPECT_EQ(take("AutomationStepAnimalFarmSelectFeed", {95}, cows), tuple(Result::Success, Tid{0}, 95));
  // Feed 96 is listed and stored but of type 2, and the suitable 95 is stored but not listed. The
  // lockout therefore speaks of the type and not of missing feed.
  EXPECT_EQ(take("AutomationStepAnimalFarmSelectFeed", {96}, cows),
            tuple(Result::Failure, EntityLockoutCode::ANIMAL_FARM_FEED_TYPE_NO_MATCH, 0))
      << "the feed that they eat is not listed";
  // Resource 97 is not in the pack, so nothing listed is there to have the wrong type.
  EXPECT_EQ(take("AutomationStepAnimalFarmSelectFeed", {97}, cows),
            tuple(Result::Failure, EntityLockoutCode::ANIMAL_FARM_NO_FEED, 0));
}

TEST_F(BuildingSteps, AWaitingCollectFollowsItsFormulaAndGoesBackWhenNoneIsLeft) {
  LogInAt(std::nullopt);
  const Ref<Entity> machine = Entity::New(42, EntityCodeCode::MATERIALS_PROCESSING, 1, 0);
  const Ref<List<Object>> completed = List<Object>::New();
  // Formula 7001 stands at both ends, so a task that follows the last one has to keep track of its
  // place as the list shrinks.
  for (const int64_t formula : {7001, 7002, 7001}) completed->AddItem(Int64::New(formula));
  machine->DynamicPropertyMap()->SetItem(tarnwick::DynamicPropertyCode::QUEUE_COMPLETED_TASK, completed);
  const Ref<AutomationTask> task = TaskFor(machine);
  task->SetTempParam(ParamCode::Index, int64_t{2});
  task->SetTempParam(ParamCode::FormulaTid, int64_t{7001});
  // Remembers formula 7001 at index 1, where 7002 stands. Place and formula no longer agree, so
  // the flow freezes on the machine instead of collecting the wrong product.
  const Ref<AutomationTask> stale = TaskFor(machine);
  stale->SetTempParam(ParamCode::Index, int64_t{1});
  stale->SetTempParam(ParamCode::FormulaTid, int64_t{7001});
  EXPECT_THAT(Run("RunFlowStepForMaterialsProcessingCollect", stale).second, ElementsAre(Pair(FreezeType::Entity, 42)))
      << "another formula stands there now: the collect waits on the machine";
  EXPECT_EQ(Run("AutomationStepListenMaterialsProcessingSelectedCompletedTask", task).first, Result::Success);

  // The list becomes 7002, 7001, so the formula that the task follows moves from index 2 to 1.
  OnWorker([&] { completed->DelItem(0); });
  Digest();
  EXPECT_EQ(task->TempParams().Find(ParamCode::Index)->Get<int64_t>(), 1) << "the same formula, moved up";
  // Now only 7002 is left. The task does not switch to it but loses its choice.
  OnWorker([&] { completed->DelItem(1); });
  Digest();
  EXPECT_FALSE(task->TempParams().Contains(ParamCode::Index)) << "back to the work selector";
}

TEST_F(BuildingSteps, AFormulaIsFedByOneStorageAloneWhoseStacksAddUp) {
  AddCapsule(211, 90, ResourceContainerCode::CAPSULE_PACK);
  AddCapsule(212, 90, ResourceContainerCode::CAPSULE_PACK);
  AddCapsule(213, 90, ResourceContainerCode::CAPSULE);
  LogInAt(std::nullopt);
  const Ptr<ResourceManager> inventory = ResourceManager::Instance();
  const Ref<Entity> machine = Entity::New(42, EntityCodeCode::MATERIALS_PROCESSING, 1, 0);
  const auto select = [&] {
    const Ref<AutomationTask> task = TaskFor(machine);
    // The storage with too little is listed first, so the step has to pass over it to reach the
    // pack.
    task->SetTempParam(ParamCode::ResContainerTidList,
                       Kinds({ResourceContainerCode::CAPSULE, ResourceContainerCode::CAPSULE_PACK}));
    task->SetTempParam(ParamCode::FormulaTidList, Kinds({7101}));
    const auto outcome = Run("AutomationStepMaterialsProcessingSelectInputContainerAndFormula", task);
    int64_t storage = 0;
    task->TryGetParam(ParamCode::ResContainerTid, storage);
    // The outcome is itself a pair of result and freeze data, hence the nested pairs in the
    // expectation and the first.second further down.
    return std::pair(outcome, storage);
  };
  // Two stacks of 2 in the pack make the 3; the 2 beside them elsewhere do not count.
  OnWorker([&] {
    for (const Uid uid : {211, 212, 213}) {
      // Capsule 213 lies in a different storage from the other two and has to be looked up there.
      const Tid container = uid == 213 ? ResourceContainerCode::CAPSULE : ResourceContainerCode::CAPSULE_PACK;
      inventory->GetResourceFromContainer(uid, container)->SetCount(2);
    }
  });
  EXPECT_EQ(select(),
            std::pair(std::pair(Result::Success, FreezeData()), int64_t{ResourceContainerCode::CAPSULE_PACK}));
  // The pack now holds 2 and the other storage 2. Together they would cover the 3, but storages
  // are not pooled.
  OnWorker([&] { inventory->GetResourceFromContainer(212, ResourceContainerCode::CAPSULE_PACK)->SetCount(0); });
  // The task waits on both listed storages and on the machine itself.
  EXPECT_THAT(select().first.second, ElementsAre(Pair(FreezeType::ResContainer, ResourceContainerCode::CAPSULE),
                                                 Pair(FreezeType::ResContainer, ResourceContainerCode::CAPSULE_PACK),
                                                 Pair(FreezeType::Entity, 42)));
}

TEST_F(BuildingSteps, AChangeOfThePlotsStateSendsTheWorkBackButTheSameStateDoesNot) {
  LogInAt(std::nullopt);
  const Ref<Entity> plot = Entity::New(41, EntityCodeCode::WATER_FIELD, 1, 0);
  // The property holds this object, so setting its value later changes the plot in place without
  // replacing the property.
  const Ref<Int64> state = Int64::New(PlantStateCode::GROWING);
  plot->DynamicPropertyMap()->SetItem(Code::PLANTING_STATE, state);
  const Ref<AutomationTask> task = TaskFor(plot);
  EXPECT_EQ(Run("AutomationStepListenFieldPlantState", task).first, Result::Success);
  // The value is written again but does not change, and that must not disturb the task.
  OnWorker([&] { state->SetValue(PlantStateCode::GROWING); });
  Digest();
  EXPECT_TRUE(task->TempParams().Contains(ParamCode::Entity)) << "the same state";
  OnWorker([&] { state->SetValue(PlantStateCode::RIPENING); });
  Digest();
  EXPECT_FALSE(task->TempParams().Contains(ParamCode::Entity))
      << "re-initialised for the work selector to choose again";
  // This entity has no planting state, so there is nothing to listen to.
  EXPECT_EQ(Run("AutomationStepListenFieldPlantState", TaskFor(Entity::New(43, 77, 1, 0))).first, Result::Error);
}

// What each building's flow sends: the automation's three, then its own in the order its flow reads them.
TEST(BuildingFlowParams, EachStepSendsTheAutomationsThreeThenItsOwn) {
  using Unit = logic::ComputeUnitCode;
  using TUnit = tarnwick::table::ComputeUnitCode;
  const Ref<Entity> building = Entity::New(5, 77, 1, 0);
  const Ref<AutomationTask> task = Make<AutomationTask>();
  // Set once on the task, this time appears in the leading three for every step and again in the
  // water and manure steps.
  task->ExecuteTime = 900;
  task->SetTempParam(ParamCode::ResContainerTid, int64_t{12});
  task->SetTempParam(ParamCode::ResUid, int64_t{13});
  task->SetTempParam(ParamCode::Index, int64_t{2});
  task->SetTempParam(ParamCode::FormulaTid, int64_t{14});
  task->SetTempParam(ParamCode::Distance, 3.5);
  // Turns a value into text so that parameters of different types can be compared. Maps are
  // written out, as in {13x1 } with a space after each entry, lists are shown by their length
  // alone, and an unknown type becomes a question mark.
  const auto shown = [](const Ref<Object>& value) -> std::string {
    if (const auto number = As<Int64>(value)) return Format("{0}", number->Value());
    if (const auto real = As<Double>(value)) return Format("{0}", real->Value());
    if (const auto counts = As<Dictionary<int64_t, Int64>>(value)) {
      std::string text;
      for (const auto& [key, count] : *counts) text += Format("{0}x{1} ", key, count->Value());
      return "{" + text + "}";
    }
    if (const auto list = As<List<Int64>>(value)) return Format("[{0}]", list->Count());
    return "?";
  };
  using Sent = std::vector<std::pair<Tid, std::string>>;
  const auto sent = [&](std::string_view step) {
    const auto flow = dynamic_cast<AutomationStepInfoRunFlow*>(AutomationStepCache::Get(step).Get());
    Sent all;
    // A step that is no flow step yields an empty list, as does one without parameters. The
    // comparison then fails under the step's name instead of crashing.
    if (!flow) return all;
    for (const auto& [unit, value] : flow->GetClientParams(*task, building).value_or(ClientParams{}))
      all.emplace_back(unit, shown(value));
    return all;
  };
  const auto led = [](Sent own) {
    // No insect was set on the task, so the list of their uids is sent empty and shows as [0].
    Sent all{{Unit::F_AUTOMATION_WORK_INSECT_UID_LIST, "[0]"},
             {Unit::F_AUTOMATION_CHECK_ENTITY_EXECUTE_TIME, "900"},
             {Unit::F_AUTOMATION_UPDATE_DISTANCE_TEMP, "3.5"}};
    all.insert(all.end(), own.begin(), own.end());
    return all;
  };
  // Building blocks for the table below, taken from the values set on the task. The map of taken
  // resources pairs uid 13 with a count of 1.
  const std::pair<Tid, std::string> storage{Unit::CLIENT_PARAM_RESOURCE_CONTAINER_TID, "12"},
      slot{TUnit::CLIENT_PARAM_INT64, "2"}, taken{TUnit::CLIENT_PARAM_RESOURCE_UID_COUNT_MAP, "{13x1 }"},
      at{Unit::F_INSECT_CHECK_INSECT_EXECUTE_TIME, "900"};
  // Vectors are compared place by place, so the order within a row matters. Water sends the bare
  // uid where manure sends the map with its count, and the two machine steps use the same integer
  // unit for different things: processing sends formula 14, collecting sends index 2.
  const std::pair<const char*, Sent> kSteps[] = {
      {"RunFlowStepForFieldPlant", {storage, taken}},
      {"RunFlowStepForFieldWater", {at, storage, {TUnit::CLIENT_PARAM_RESOURCE_UID, "13"}}},
      {"RunFlowStepForFieldManure", {at, storage, taken}},
      {"RunFlowStepForFieldHarvest", {storage}},
      {"RunFlowStepForAnimalFarmAbandon", {slot}},
      {"RunFlowStepForAnimalFarmCollect", {storage, slot}},
      {"RunFlowStepForAnimalFarmFeed", {storage, slot, taken}},
      {"RunFlowStepForAnimalFarmIncubate", {storage, slot, taken}},
      {"RunFlowStepForMaterialsProcessingProcess", {storage, {TUnit::CLIENT_PARAM_INT64, "14"}}},
      {"RunFlowStepForMaterialsProcessingCollect", {storage, slot}},
  };
  for (const auto& [step, own] : kSteps) EXPECT_EQ(sent(step), led(own)) << step;
}

}  // namespace
}  // namespace project
