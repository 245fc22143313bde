// The game's kinds of automated work: the insects' nine, and for the buildings three work selectors and twelve works.
// Each is a row: its tid, the inputs its tasks need, and its step lists by step name.
#include "orvanta/resource/resource_manager.h"
#include "project/bound/automation/automation_task_manager.h"
#include "project/bound/automation/entities/entity_automation_state.h"
#include "project/bound/automation/insect_work_data.h"
#include "project/bound/automation/selection_steps.h"
#include "rules/logic/properties.schema.h"
#include "rules/structure/records/creatures.h"
#include "rules/table/automation.schema.h"
#include "rules/table/buildings.schema.h"
#include "rules/table/entities.schema.h"
#include "tarnwick/data_structure/entity.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

using Kind = AutomationTaskInfo::Kind;
using Type = AutomationTaskTypeCode;
using Prop = logic::DynamicPropertyCode;

/// Marks a step of an insect's list whose delay is paid just before it runs.
constexpr AutomationStepInfo::DelayType kRun = AutomationStepInfo::DelayType::DelayAndRun;

// Insects

using InsectInit = bool (*)(AutomationTask& task, ParamMap& params, Ptr<Resource> insect, const DSInsectWorkData& work);

// Null when there is no TarnwickManager; otherwise whatever the manager finds for the uid.
Ref<Entity> EntityByUid(Uid uid) {
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  return logic ? logic->GetEntity(uid) : nullptr;
}

/// Takes from the container at `from` and works at the building at `at`.
bool InsectAt(ParamMap& params, Ptr<Resource> insect, const DSInsectWorkData& work, int32_t from, int32_t at) {
  Tid containerTid = 0;
  Uid entityUid = 0;
  // Both positions are checked before the first parameter is set, so a refused task leaves the
  // parameters as they were. The container is checked first, and a failure there skips the
  // building.
  if (!DSInsectWorkDataExtension::ResContainerBuildingCheck(work, from, containerTid) ||
      !DSInsectWorkDataExtension::EntityBuildingCheck(work, at, entityUid))
    return false;
  params.Set(ParamCode::InsectResUid, insect->Uid());
  params.Set(ParamCode::ResContainerTid, containerTid);
  params.Set(ParamCode::Entity, EntityByUid(entityUid));
  return true;
}

// Position 0 of the work record is the container and position 1 the building. Planting, watering,
// manuring, composting, incubating, feeding and materials processing all share this layout.
bool InsectStandard(AutomationTask&, ParamMap& params, Ptr<Resource> insect, const DSInsectWorkData& work) {
  return InsectAt(params, insect, work, 0, 1);
}

// The layout is the other way round from InsectStandard: position 0 is the building and position 1
// the container. Swapping the two numbers would check each position for the wrong kind of place.
bool InsectHarvest(AutomationTask&, ParamMap& params, Ptr<Resource> insect, const DSInsectWorkData& work) {
  return InsectAt(params, insect, work, 1, 0);
}

// Tells two transports apart by what stands at position 0. A container there means container to
// container, on step list 0; an entity building means collecting from a machine, on step list 1.
// Position 1 must be a container in both. ResContainerTid therefore names the source in the first
// case and the destination in the second.
bool InsectTransport(AutomationTask& task, ParamMap& params, Ptr<Resource> insect, const DSInsectWorkData& work) {
  // Set before either case is tried, so it is there for both, and it stays set even when the
  // function then returns false.
  params.Set(ParamCode::InsectResUid, insect->Uid());
  Tid from = 0, to = 0;
  Uid entityUid = 0;
  if (DSInsectWorkDataExtension::ResContainerBuildingCheck(work, 0, from) &&
      DSInsectWorkDataExtension::ResContainerBuildingCheck(work, 1, to)) {
    // Between two containers, on the automation's own entity.
    const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
    // Without the manager the vector is empty, and the test below keeps front() from being called
    // on it.
    const std::vector<Ref<Entity>> automation =
        logic ? logic->EntitiesOfKind(EntityCodeCode::AUTOMATION) : std::vector<Ref<Entity>>();
    // With no automation entity the Entity parameter is not set here, yet the task is still
    // accepted.
    if (!automation.empty()) params.Set(ParamCode::Entity, automation.front());
    // The destination was checked above but is not passed on here: this parameter carries the
    // source alone.
    params.Set(ParamCode::ResContainerTid, from);
    return true;
  }
  // Reached when position 0 or position 1 failed as a container. If position 1 was the one that
  // failed, this test fails on it as well and the task is refused.
  if (DSInsectWorkDataExtension::EntityBuildingCheck(work, 0, entityUid) &&
      DSInsectWorkDataExtension::ResContainerBuildingCheck(work, 1, to)) {
    // Collecting what a machine has made.
    params.Set(ParamCode::Entity, EntityByUid(entityUid));
    params.Set(ParamCode::ResContainerTid, to);
    // Selects the second list of the transport row in GameKinds, the one that begins with
    // OfflineCalcBreakerForMaterialsProcessingCollect. The index follows the order of the lists in
    // that row, so reordering them there means changing this number too.
    task.StepListIndex = 1;
    return true;
  }
  return false;
}

/// The insects' kinds: the task's object is an insect at work, whose work record names its positions.
Kind AutomationTaskInfoForInsect(std::string_view name, Tid tid, InsectInit init,
                                 std::vector<std::vector<Kind::StepName>> lists) {
  // Builds a row whose initTask makes the checks common to all insects and then hands over to
  // `init`, which reads the positions its work needs. On waking, the task just takes the wake-up
  // time as its execute time and keeps its kind, whereas a building's task goes back to its
  // selector.
  return {.tid = tid,
          .name = name,
          .initTask =
              [init](AutomationTask& task, ParamMap& params) {
                const Ptr<Resource> insect = task.GetAssociatedObject<Resource>();
                if (!insect) return false;
                // The work record hangs on the insect's resource as an extra. An insect without
                // one, or with an extra of another type, gets no task.
                const Ref<DSInsectWorkData> work =
                    As<DSInsectWorkData>(insect->GetExtra(logic::ResourcePropertyCode::INSECT_WORK_DATA));
                if (!work) return false;
                // A missing or empty distance list passes. In a list that is there, one null, zero
                // or negative entry refuses the task: {12.5, 8} goes on to `init`, {12.5, 0} does
                // not.
                if (const Ref<List<Double>>& distances = work->Members().WorkBuildingDistanceList) {
                  for (const Ref<Double>& distance : *distances)
                    if (!distance || distance->Value() <= 0) return false;
                }
                return init(task, params, insect, *work);
              },
          .onUnfreeze = [](AutomationTask& task, int64_t unfreezeTime) { task.ExecuteTime = unfreezeTime; },
          .stepNames = std::move(lists)};
}

// Buildings

/// The entity's list property, when it is there and holds something.
Ref<List<Int64>> Listed(Ptr<Entity> entity, Tid property) {
  // An empty list counts as a missing one, so callers need a single null test and can rely on at
  // least one element afterwards.
  Ref<List<Int64>> list = entity->GetDynamicProperty<List<Int64>>(property);
  return list && list->Count() > 0 ? list : nullptr;
}

// Reads the entity without a null test; both callers have returned by then if there is none.
bool HasInsects(Ptr<Entity> entity) { return !EntityAutomationState::GetInsectListByEntityUid(entity->Uid()).empty(); }

/// Moves a woken building task back to its selector at the wake-up time.
void BackToSelector(AutomationTask& task, int64_t unfreezeTime) {
  EntityAutomationState::ReInitTask(&task, unfreezeTime, nullptr);
}

/// Fills the collect list from the storages, when it is empty. It is kept across restarts, and dropped with the task.
void FillCollectList(AutomationTask& task, Ptr<const List<Int64>> storages) {
  // The list lives in the task's persistent parameters, so a restarted task finds the same object
  // here instead of making a new one.
  Ref<CollectContainerList> list = CollectContainerList::Of(task);
  if (!list) {
    list = Make<CollectContainerList>();
    // Recycling the task clears its persistent parameters, and the list with them.
    task.SetPersistentParam(ParamCode::CollectResContainerTidList, list);
  }
  // A list that still holds something is left as it is, even if the storages have changed since.
  // With storages 3 and 7 and only 7 left in the list, a restart keeps 7; once the list is empty,
  // the next one fills it with 3 and 7 again. Null entries are skipped.
  if (!list->tids.empty()) return;
  for (const Ref<Int64>& tid : *storages)
    if (tid) list->tids.push_back(tid->Value());
}

/// A building work: its properties, in order, each present and not empty; then insects at the building, unless it
/// needs none.
struct Work {
  Tid tid = 0;
  // Each pair names a property of the entity and the parameter that receives its list. Two pairs
  // with the same parameter would leave just the later list, since the parameters are set in this
  // order.
  std::vector<std::pair<Tid, ParamCode>> properties;
  // The refresh works turn this off: they can start at a building where no insect is stationed.
  bool needsInsects = true;
  // Needs kStorages among the properties. FillCollectList dereferences the storages without a
  // test, and it is the property check before it that guarantees they are there.
  bool collectList = false;
  std::vector<Kind::StepName> steps;
};

// Turns a Work into a row with one step list. The lambda keeps its own copy of the Work, because
// initTask runs long after this function has returned.
Kind AutomationTaskInfoForEntity(std::string_view name, Work work) {
  return {.tid = work.tid,
          .name = name,
          .initTask =
              [work](AutomationTask& task, ParamMap& params) {
                const Ptr<Entity> entity = task.GetAssociatedObject<Entity>();
                if (!entity) return false;
                // The lists are gathered here and become parameters once every check has passed,
                // so a task refused halfway has none of them set.
                std::vector<std::pair<ParamCode, Ref<List<Int64>>>> found;
                for (const auto& [property, code] : work.properties) {
                  Ref<List<Int64>> list = Listed(entity, property);
                  if (!list) return false;
                  found.emplace_back(code, std::move(list));
                }
                // Runs before the insect check, so a building without insects may have its collect
                // list filled although the task is then refused. The list is persistent and simply
                // waits for the next try.
                if (work.collectList) FillCollectList(task, Listed(entity, Prop::AUTOMATION_RES_CONTAINER_TID_LIST));
                if (work.needsInsects && !HasInsects(entity)) return false;
                for (auto& [code, list] : found) params.Set(code, std::move(list));
                params.Set(ParamCode::Entity, Ref<Entity>(entity));
                return true;
              },
          .onUnfreeze = BackToSelector,
          .stepNames = {work.steps}};
}

/// A work selector: its tid is its work place's default task.
Kind EntityWorkSelectorBase(std::string_view name, Tid workPlace, bool (*further)(Ptr<Entity> entity, ParamMap& params),
                            std::vector<Kind::StepName> steps) {
  // Builds a selector row. It sets workPlaceTid where a work's row sets tid, and turns loop off.
  // `further` adds what one kind of building requires, and may add parameters of its own.
  return {.name = name,
          .workPlaceTid = workPlace,
          .loop = false,
          .initTask =
              [workPlace, further](AutomationTask& task, ParamMap& params) {
                const Ptr<Entity> entity = task.GetAssociatedObject<Entity>();
                if (!entity) return false;
                const auto place = AutomationWorkPlaceTable::Get(workPlace);
                // The entity's kind must be listed for the work place. If the table has no row for
                // the place, this check is skipped and any kind passes.
                if (place && place->entity_list.IndexOf(entity->Tid()) < 0) return false;
                if (!HasInsects(entity)) return false;
                params.Set(ParamCode::Entity, Ref<Entity>(entity));
                // Called last, so it can count on a non-null entity with insects. If it refuses,
                // the Entity parameter has already been set.
                return further(entity, params);
              },
          .onUnfreeze = BackToSelector,
          .stepNames = {std::move(steps)}};
}

// A field needs a list of seeds, and a water, sand or stone field a list of tools as well. A sand
// field with seeds but no tools is refused; a field of another kind with the same lists is
// accepted. Nothing is put into the parameters, as each field work reads its own properties when
// it starts.
bool FieldSelects(Ptr<Entity> field, ParamMap&) {
  if (!Listed(field, Prop::AUTOMATION_RES_TID_LIST)) return false;
  const Tid kind = field->Tid();
  const bool needsTools =
      kind == EntityCodeCode::WATER_FIELD || kind == EntityCodeCode::SAND_FIELD || kind == EntityCodeCode::STONE_FIELD;
  return !needsTools || Listed(field, Prop::AUTOMATION_TOOL_RES_TID_LIST);
}

// Unlike FieldSelects, this passes the list on to the selector's steps as ResTidList.
bool FarmSelects(Ptr<Entity> farm, ParamMap& params) {
  const Ref<List<Int64>> animals = Listed(farm, Prop::AUTOMATION_RES_TID_LIST);
  if (!animals) return false;
  params.Set(ParamCode::ResTidList, animals);
  return true;
}

// The same pattern for a machine, with its formulas in place of resources. A machine with no
// formula listed gets no selector task, and so no work through it.
bool MachineSelects(Ptr<Entity> machine, ParamMap& params) {
  const Ref<List<Int64>> formulas = Listed(machine, Prop::AUTOMATION_FORMULA_TID_LIST);
  if (!formulas) return false;
  params.Set(ParamCode::FormulaTidList, formulas);
  return true;
}

// kRes and kTools fill the same parameter, ResTidList, so a work can use one of them but not both.
// The farm's feed work needs both properties and therefore sends AUTOMATION_RES_TID_LIST to
// Int64List, leaving ResTidList to the tools.
constexpr std::pair<Tid, ParamCode> kRes{Prop::AUTOMATION_RES_TID_LIST, ParamCode::ResTidList};
constexpr std::pair<Tid, ParamCode> kTools{Prop::AUTOMATION_TOOL_RES_TID_LIST, ParamCode::ResTidList};
constexpr std::pair<Tid, ParamCode> kStorages{Prop::AUTOMATION_RES_CONTAINER_TID_LIST, ParamCode::ResContainerTidList};
constexpr std::pair<Tid, ParamCode> kFormulas{Prop::AUTOMATION_FORMULA_TID_LIST, ParamCode::FormulaTidList};

/// What a field's plant, water and manure works do once they know what they take.
std::vector<Kind::StepName> FieldWork(std::string_view select, std::string_view flow, bool listenPlantState) {
  // Order matters in this list: the choice comes before the work points and the distance, and
  // those before the total time. `flow` comes last, after the wait.
  std::vector<std::string_view> steps{
      "EntityStepInfoSetEntityWorkTid",           select,
      "AutomationStepGetWorkPointByResLevel",     "AutomationStepGetDistanceForEntityToStorage",
      "AutomationStepCalcTotalWorkTimeAndBubble", "EntityStepInfoSetTaskRunningTime"};
  // The listening steps stand ahead of the wait, so they have already run when the delay begins.
  // With this one the list has eleven steps, without it ten.
  if (listenPlantState) steps.push_back("AutomationStepListenFieldPlantState");
  steps.insert(steps.end(), {"AutomationStepListenResourceRemove", "AutomationStepWaitForDelay",
                             "EntityStepInfoRemoveRunningTime", flow});
  // Up to here the names are plain views; each becomes a Kind::StepName with the default delay
  // type.
  return {steps.begin(), steps.end()};
}

/// The same for the animal farm's incubation and feeding, after their choices.
std::vector<Kind::StepName> FarmWork(std::initializer_list<std::string_view> select, std::string_view flow) {
  // `select` may hold several steps, run in the order given: incubation picks the egg and then an
  // empty slot, feeding picks the feed and then the animal. With two choices the list comes to
  // eleven steps: one, the two choices, and the eight that follow.
  std::vector<std::string_view> steps{"EntityStepInfoSetEntityWorkTid"};
  steps.insert(steps.end(), select);
  steps.insert(steps.end(), {"AutomationStepGetWorkPointByResLevel", "AutomationStepGetDistanceForEntityToStorage",
                             "AutomationStepCalcTotalWorkTimeAndBubble", "EntityStepInfoSetTaskRunningTime",
                             "AutomationStepListenResourceRemove", "AutomationStepWaitForDelay",
                             "EntityStepInfoRemoveRunningTime", flow});
  return {steps.begin(), steps.end()};
}

}  // namespace

// Steps are named by string, so a misspelt name still compiles. The Work rows are positional: tid,
// properties, needsInsects, collectList, steps; swapping the two flags compiles as well. The three
// works with collectList on all list kStorages and run AutomationStepSelectCollectContainer before
// the distance step. Abandoning animals uses no storage and has no distance step. Every work that
// sets a running time removes it after the wait, just before its flow step.
std::vector<AutomationTaskInfo::Kind> AutomationTaskInfo::GameKinds() {
  // The first step of five insect lists: water, manure, compost, incubate and feed. Their wait
  // therefore comes before they pick a resource, while planting picks its seed first.
  const Kind::StepName kWaitForTest{"AutomationStepWaitForInsectWorkForTest", kRun};
  // Transport is the one row with two step lists, which InsectTransport chooses between through
  // StepListIndex. Each selector's list ends with AutomationStepFreezeForEntity, after its
  // TaskChangeStep; a task woken from that sleep is put back to its selector by BackToSelector and
  // chooses again.
  return {
      // The insects'.
      AutomationTaskInfoForInsect("AutomationTaskInfoForTransport", Type::INSECT_TRANSPORT, InsectTransport,
                                  {{{"AutomationStepWaitForInsectWorkForTransport", kRun},
                                    "AutomationStepGetOneResourceTid",
                                    "AutomationStepInfoForTransport"},
                                   {"OfflineCalcBreakerForMaterialsProcessingCollect",
                                    "OfflineCalcFailureTimeForMaterialsProcessingCollect",
                                    {"AutomationStepWaitForInsectWorkForTransport", kRun},
                                    "AutomationStepInfoForMaterialsProcessingCollect"}}),
      AutomationTaskInfoForInsect("AutomationTaskInfoForPlant", Type::INSECT_PLANT, InsectStandard,
                                  {{"AutomationStepGetPlantingSeed",
                                    {"AutomationStepSetExecuteState", kRun},
                                    {"AutomationStepWaitForInsectWorkForPlant", kRun},
                                    "AutomationStepInfoForPlant"}}),
      AutomationTaskInfoForInsect("AutomationTaskInfoForWater", Type::INSECT_WATER, InsectStandard,
                                  {{kWaitForTest, "AutomationStepGetWaterTool", "AutomationStepInfoForWater"}}),
      AutomationTaskInfoForInsect("AutomationTaskInfoForManure", Type::INSECT_MANURE, InsectStandard,
                                  {{kWaitForTest, "AutomationStepGetOneResource", "AutomationStepInfoForManure"}}),
      AutomationTaskInfoForInsect("AutomationTaskInfoForCompost", Type::INSECT_COMPOST, InsectStandard,
                                  {{kWaitForTest, "AutomationStepGetOneResource", "AutomationStepInfoForCompost"}}),
      AutomationTaskInfoForInsect("AutomationTaskInfoForIncubate", Type::INSECT_INCUBATE, InsectStandard,
                                  {{kWaitForTest, "AutomationStepGetOneResource", "AutomationStepInfoForIncubate"}}),
      AutomationTaskInfoForInsect(
          "AutomationTaskInfoForFeed", Type::INSECT_FEED, InsectStandard,
          {{kWaitForTest, "AutomationStepCalculateFeedFoodAndAnimal", "AutomationStepInfoForFeed"}}),
      AutomationTaskInfoForInsect("AutomationTaskInfoForHarvest", Type::INSECT_HARVEST, InsectHarvest,
                                  {{"OfflineCalcBreakerForHarvest",
                                    "OfflineCalcFailureTimeForHarvest",
                                    {"AutomationStepWaitForInsectWorkForHarvest", kRun},
                                    "AutomationStepInfoForHarvest"}}),
      AutomationTaskInfoForInsect("AutomationTaskInfoForMaterialsProcessing", Type::INSECT_MATERIALS_PROCESSING,
                                  InsectStandard,
                                  {{{"AutomationStepSetExecuteState", kRun},
                                    "AutomationStepGetFormulaFromPlayerSpecifiedList",
                                    {"AutomationStepWaitForInsectWorkForMaterialsProcessing", kRun},
                                    "AutomationStepInfoForMaterialsProcessing"}}),

      // The buildings' selectors.
      EntityWorkSelectorBase("EntityWorkSelectorForField", AutomationWorkPlaceCode::FIELD, FieldSelects,
                             {"EntityStepInfoRemoveEntityLockoutMark", "TaskChangeStepForField",
                              "EntityStepInfoRemoveRunningTime", "AutomationStepFreezeForEntity"}),
      EntityWorkSelectorBase(
          "EntityWorkSelectorForAnimalFarm", AutomationWorkPlaceCode::ANIMAL_FARM, FarmSelects,
          {"EntityStepInfoRemoveEntityLockoutMark", "TaskChangeStepForAnimalFarm", "AutomationStepFreezeForEntity"}),
      EntityWorkSelectorBase("EntityWorkSelectorForMaterialsProcessing", AutomationWorkPlaceCode::MATERIALS_PROCESSING,
                             MachineSelects,
                             {"EntityStepInfoRemoveEntityLockoutMark", "TaskChangeStepForMaterialsProcessing",
                              "EntityStepInfoRemoveRunningTime", "AutomationStepFreezeForEntity"}),

      // The fields' works.
      AutomationTaskInfoForEntity("EntityTaskInfoForFieldPlant",
                                  {Type::ENTITY_FIELD_PLANT,
                                   {kRes, kStorages},
                                   true,
                                   false,
                                   FieldWork("AutomationStepFieldSelectSeed", "RunFlowStepForFieldPlant", true)}),
      AutomationTaskInfoForEntity(
          "EntityTaskInfoForFieldHarvest",
          {Type::ENTITY_FIELD_HARVEST,
           {kStorages},
           true,
           true,
           {"EntityStepInfoSetEntityWorkTid", "AutomationStepSelectCollectContainer",
            "AutomationStepFieldSelectPlantSeed", "AutomationStepGetWorkPointByResLevel",
            "AutomationStepGetDistanceForEntityToStorage", "AutomationStepCalcTotalWorkTimeAndBubble",
            "EntityStepInfoSetTaskRunningTime", "AutomationStepListenFieldPlantState", "AutomationStepWaitForDelay",
            "EntityStepInfoRemoveRunningTime", "RunFlowStepForFieldHarvest"}}),
      AutomationTaskInfoForEntity("EntityTaskInfoForFieldWater",
                                  {Type::ENTITY_FIELD_WATER,
                                   {kTools, kStorages},
                                   true,
                                   false,
                                   FieldWork("AutomationStepFieldSelectWaterTool", "RunFlowStepForFieldWater", true)}),
      AutomationTaskInfoForEntity("EntityTaskInfoForFieldManure",
                                  {Type::ENTITY_FIELD_MANURE,
                                   {kTools, kStorages},
                                   true,
                                   false,
                                   FieldWork("AutomationStepFieldSelectManure", "RunFlowStepForFieldManure", true)}),
      AutomationTaskInfoForEntity("EntityTaskInfoForFieldRefresh",
                                  {Type::ENTITY_FIELD_REFRESH,
                                   {},
                                   false,
                                   false,
                                   {"OfflineCalcFailureTimeForHarvest", "RunFlowStepForFieldRefresh"}}),

      // The animal farm's works.
      AutomationTaskInfoForEntity(
          "EntityTaskInfoForAnimalFarmIncubate",
          {Type::ENTITY_ANIMAL_FARM_INCUBATE,
           {kRes, kStorages},
           true,
           false,
           FarmWork({"AutomationStepAnimalFarmSelectEgg", "AutomationStepAnimalFarmSelectEmptySlot"},
                    "RunFlowStepForAnimalFarmIncubate")}),
      AutomationTaskInfoForEntity(
          "EntityTaskInfoForAnimalFarmFeed",
          {Type::ENTITY_ANIMAL_FARM_FEED,
           {{Prop::AUTOMATION_RES_TID_LIST, ParamCode::Int64List}, kTools, kStorages},
           true,
           false,
           FarmWork({"AutomationStepAnimalFarmSelectFeed", "AutomationStepAnimalFarmSelectHungryAnimal"},
                    "RunFlowStepForAnimalFarmFeed")}),
      // The collect list gives the work a storage: without one its distance and its flow have none.
      AutomationTaskInfoForEntity(
          "EntityTaskInfoForAnimalFarmCollect",
          {Type::ENTITY_ANIMAL_FARM_COLLECT,
           {kRes, kStorages},
           true,
           true,
           {"EntityStepInfoSetEntityWorkTid", "AutomationStepAnimalFarmSelectCollectAnimal",
            "AutomationStepGetWorkPointByResLevelCount", "AutomationStepSelectCollectContainer",
            "AutomationStepGetDistanceForEntityToStorage", "AutomationStepCalcTotalWorkTimeAndBubble",
            "EntityStepInfoSetTaskRunningTime", "AutomationStepWaitForDelay", "EntityStepInfoRemoveRunningTime",
            "RunFlowStepForAnimalFarmCollect"}}),
      AutomationTaskInfoForEntity("EntityTaskInfoForAnimalFarmAbandon",
                                  {Type::ENTITY_ANIMAL_FARM_ABANDON,
                                   {kRes},
                                   true,
                                   false,
                                   {"EntityStepInfoSetEntityWorkTid", "AutomationStepAnimalFarmSelectAbandonAnimal",
                                    "AutomationStepGetWorkPointByResLevel", "AutomationStepCalcTotalWorkTimeAndBubble",
                                    "EntityStepInfoSetTaskRunningTime", "AutomationStepWaitForDelay",
                                    "EntityStepInfoRemoveRunningTime", "RunFlowStepForAnimalFarmAbandon"}}),

      // The processing machines' works.
      AutomationTaskInfoForEntity(
          "EntityTaskInfoForMaterialsProcessingProcess",
          {Type::ENTITY_MATERIALS_PROCESSING_PROCESS,
           {kFormulas, kStorages},
           true,
           false,
           {"EntityStepInfoSetEntityWorkTid", "AutomationStepMaterialsProcessingCheckAnyQueueFree",
            "AutomationStepMaterialsProcessingSelectInputContainerAndFormula",
            "AutomationStepGetWorkPointByResourceConversionFormula", "AutomationStepGetDistanceForEntityToStorage",
            "AutomationStepCalcTotalWorkTimeAndBubble", "EntityStepInfoSetTaskRunningTime",
            "AutomationStepListenMaterialsProcessingFreeQueueCount", "AutomationStepWaitForDelay",
            "EntityStepInfoRemoveRunningTime", "RunFlowStepForMaterialsProcessingProcess"}}),
      AutomationTaskInfoForEntity(
          "EntityTaskInfoForMaterialsProcessingCollect",
          {Type::ENTITY_MATERIALS_PROCESSING_COLLECT,
           {kFormulas, kStorages},
           true,
           true,
           {"EntityStepInfoSetEntityWorkTid", "AutomationStepSelectCollectContainer",
            "AutomationStepMaterialsProcessingSelectProcessingTask",
            "AutomationStepGetWorkPointByResourceConversionFormula", "AutomationStepGetDistanceForEntityToStorage",
            "AutomationStepCalcTotalWorkTimeAndBubble", "EntityStepInfoSetTaskRunningTime",
            "AutomationStepListenMaterialsProcessingSelectedCompletedTask", "AutomationStepWaitForDelay",
            "EntityStepInfoRemoveRunningTime", "RunFlowStepForMaterialsProcessingCollect"}}),
      AutomationTaskInfoForEntity(
          "EntityTaskInfoForMaterialsProcessingRefresh",
          {Type::ENTITY_MATERIALS_PROCESSING_REFRESH,
           {},
           false,
           false,
           {"OfflineCalcFailureTimeForMaterialsProcessingCollect", "RunFlowStepForMaterialsProcessingRefresh"}}),
  };
}

}  // namespace project
