// The buildings' work selectors and the flows that end their works: fields, animal farms and processing machines.
#include "project/bound/automation/automation_task_manager.h"
#include "project/bound/automation/entities/entity_automation_state.h"
#include "project/bound/automation/entities/entity_step_bases.h"
#include "project/bound/automation/steps/animal_farm.h"
#include "project/bound/automation/steps/field.h"
#include "project/bound/automation/steps/helpers.h"
#include "project/bound/automation/steps/materials_processing.h"
#include "rules/logic/compute_unit_code.schema.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/automation.schema.h"
#include "tarnwick/table/compute_unit_code.schema.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {
namespace {

using TaskType = AutomationTaskTypeCode;
using Unit = logic::ComputeUnitCode;
using TUnit = tarnwick::table::ComputeUnitCode;

/// Where a building flow's own parameter comes from.
enum class Source : int32_t {
  Param = 0,        ///< the task's 64-bit parameter, 0 when absent
  ExecuteTime = 1,  ///< the task's ExecuteTime
  OneOfUid = 2,     ///< {the task's 64-bit parameter → 1}, as a uid count map
};

// One client parameter of a flow: the value is sent under `unit`. `code` names the task parameter
// it is read from, and matters for Param and OneOfUid only; with ExecuteTime it keeps its default
// and ValueFor never looks at it.
struct OwnParam {
  Tid unit = 0;
  Source from = Source::Param;
  ParamCode code = ParamCode::Entity;
};

/// What distinguishes one building flow step from another.
struct BuildingFlow {
  // The task type code whose row TryGetFlowTid looks the flow up by.
  Tid flowRow = 0;
  // Sent in this order, with the values read from the task anew at each call.
  std::vector<OwnParam> params;
  /// A failed delivery tries the storages not tried yet before it locks the building out.
  bool triesStorages = false;
};

OwnParam OwnOf(Tid unit, ParamCode code) { return {unit, Source::Param, code}; }
OwnParam OneOfUid(Tid unit, ParamCode code) { return {unit, Source::OneOfUid, code}; }
OwnParam AtExecuteTime(Tid unit) { return {unit, Source::ExecuteTime}; }

// These three must stay above the table: objects of one source file are initialized in the order
// of their definitions, and the rows below copy them.
const OwnParam kStorage = OwnOf(Unit::CLIENT_PARAM_RESOURCE_CONTAINER_TID, ParamCode::ResContainerTid);
const OwnParam kSlot = OwnOf(TUnit::CLIENT_PARAM_INT64, ParamCode::Index);
// The flow takes one unit of one resource: uid 7001 is sent as {7001 → 1}.
const OwnParam kTaken = OneOfUid(TUnit::CLIENT_PARAM_RESOURCE_UID_COUNT_MAP, ParamCode::ResUid);

// The table of the buildings' flows.
const BuildingFlow kFieldPlant{TaskType::ENTITY_FIELD_PLANT, {kStorage, kTaken}};
// Watering sends the bare uid of its resource, where manuring sends the same task parameter as a
// count map. Both also send the ExecuteTime, which the other rows leave out.
const BuildingFlow kFieldWater{TaskType::ENTITY_FIELD_WATER,
                               {AtExecuteTime(Unit::F_INSECT_CHECK_INSECT_EXECUTE_TIME), kStorage,
                                OwnOf(TUnit::CLIENT_PARAM_RESOURCE_UID, ParamCode::ResUid)}};
const BuildingFlow kFieldManure{TaskType::ENTITY_FIELD_MANURE,
                                {AtExecuteTime(Unit::F_INSECT_CHECK_INSECT_EXECUTE_TIME), kStorage, kTaken}};
// The last value sets triesStorages, so a failed harvest goes through
// BuildingFlowStep::OnFlowEnd's retry instead of the base's handling.
const BuildingFlow kFieldHarvest{TaskType::ENTITY_FIELD_HARVEST, {kStorage}, true};
const BuildingFlow kFarmAbandon{TaskType::ENTITY_ANIMAL_FARM_ABANDON, {kSlot}};
// Its storage comes from the untried list, as a field harvest's does; a full one makes it try the next.
const BuildingFlow kFarmCollect{TaskType::ENTITY_ANIMAL_FARM_COLLECT, {kStorage, kSlot}, true};
const BuildingFlow kFarmFeed{TaskType::ENTITY_ANIMAL_FARM_FEED, {kStorage, kSlot, kTaken}};
const BuildingFlow kFarmIncubate{TaskType::ENTITY_ANIMAL_FARM_INCUBATE, {kStorage, kSlot, kTaken}};
const BuildingFlow kProcess{TaskType::ENTITY_MATERIALS_PROCESSING_PROCESS,
                            {kStorage, OwnOf(TUnit::CLIENT_PARAM_INT64, ParamCode::FormulaTid)}};
const BuildingFlow kProcessCollect{TaskType::ENTITY_MATERIALS_PROCESSING_COLLECT, {kStorage, kSlot}, true};

// Boxes one value for the flow. A task parameter that is absent still yields an object, holding 0
// or the map {0 → 1}, so a step that must not run without it has to check before.
Ref<Object> ValueFor(const OwnParam& param, const AutomationTask& task) {
  switch (param.from) {
    case Source::Param:
      return Int64::New(step::Int64Of(task, param.code));
    case Source::ExecuteTime:
      return Int64::New(task.ExecuteTime);
    case Source::OneOfUid: {
      const Ref<Dictionary<int64_t, Int64>> taken = Dictionary<int64_t, Int64>::New();
      taken->SetItem(step::Int64Of(task, param.code), 1);
      return taken;
    }
  }
  // Each enumerator returns above; this is reached only by a number cast to Source that is none of
  // them.
  throw std::out_of_range(Format("建筑流程参数来源[{0}]", static_cast<int32_t>(param.from)));
}

/// A building's flow step that its row describes.
class BuildingFlowStep : public RunFlowBaseForEntity {
 public:
  explicit BuildingFlowStep(const BuildingFlow& flow) : m_Flow(flow) {}

  // The flow is found by the step's own row, not by the task type that the task runs at the
  // moment.
  bool TryGetFlowTid(const AutomationTask& task, Tid& flowTid) override {
    return AutomationStepInfoRunFlow::TryGetFlowTid(task, m_Flow.flowRow, flowTid);
  }
  // The list is always returned, even for a row without parameters, and holds one entry for each
  // OwnParam of the row.
  std::optional<ClientParams> GetClientParamsForEntity(AutomationTask& task) override {
    ClientParams params;
    for (const OwnParam& param : m_Flow.params) params.emplace_back(param.unit, ValueFor(param, task));
    return params;
  }
  // A row without triesStorages leaves both outcomes to the base. For the others a success also
  // goes to the base, but a failure is settled here: either the task starts again for another
  // storage, or the building is locked out and the task's end process runs.
  void OnFlowEnd(AutomationTask& task, const Step& step, Uid entityUid, bool success, Tid workTid) override {
    if (!m_Flow.triesStorages) return RunFlowBaseForEntity::OnFlowEnd(task, step, entityUid, success, workTid);
    if (success) {
      // What is left of this delivery's list must not narrow the choice of the next delivery.
      step::ClearUntriedStorages(task);
      return RunFlowBaseForEntity::OnFlowEnd(task, step, entityUid, success, workTid);
    }
    std::vector<Tid> untried;
    // The list is only read here. The retry relies on the storage just tried being off it already,
    // otherwise the same one could be chosen again and again.
    if (step::TryGetUntriedStorages(task, untried) && !untried.empty()) {
      AutomationTaskManager::Log("[自动化] 当前仓库已满，尝试其他仓库");
      // The old ExecuteTime is passed on, so the failed try does not move the task's time, and so
      // is the override, so the task does not lose the work it was on.
      EntityAutomationState::ReInitTask(&task, task.ExecuteTime, task.OverrideTaskInfo());
      return;
    }
    // Nothing is left to try: the task freezes on the building and on each storage of its
    // ResContainerTidList. With storages 11 and 12 that makes three freeze entries; without the
    // list, the building alone.
    Ref<StepResultInfo> result = step::FrozenOn({{FreezeType::Entity, entityUid}});
    if (const auto storages = step::ListOf(task, ParamCode::ResContainerTidList))
      for (const int64_t tid : *storages) result->AddFreezeData(FreezeType::ResContainer, tid);
    EntityAutomationState::MarkEntityLockout(entityUid, EntityLockoutCode::STORAGE_NO_SPACE);
    const Ptr<AutomationTaskInfo> info = task.TaskInfo();
    // RunEndProcess takes the result over below; with no task info nobody would, so it is recycled
    // here.
    if (!info) return result->Recycle();
    info->RunEndProcess(step, task, result);
  }

 private:
  // A reference, not a copy: the row must outlive the step, which the constants of this file do. A
  // temporary must not be passed in.
  const BuildingFlow& m_Flow;
};

// Makes a separate reflected class for a row, with a default constructor that binds it. The
// closing DESCRIBE has no semicolon, so each use supplies it.
#define BUILDING_FLOW_STEP(Name, flow)         \
  class Name final : public BuildingFlowStep { \
    REFLECTED(Name);                           \
                                               \
   public:                                     \
    Name() : BuildingFlowStep(flow) {}         \
  };                                           \
  DESCRIBE(Name, "Project.Runtime.Automation")

// A new flow needs a row in the table and a line here; one that must check something before it
// starts gets a class of its own, as the processing machine's collect does.
BUILDING_FLOW_STEP(RunFlowStepForFieldPlant, kFieldPlant);
BUILDING_FLOW_STEP(RunFlowStepForFieldWater, kFieldWater);
BUILDING_FLOW_STEP(RunFlowStepForFieldManure, kFieldManure);
BUILDING_FLOW_STEP(RunFlowStepForFieldHarvest, kFieldHarvest);
BUILDING_FLOW_STEP(RunFlowStepForAnimalFarmAbandon, kFarmAbandon);
BUILDING_FLOW_STEP(RunFlowStepForAnimalFarmCollect, kFarmCollect);
BUILDING_FLOW_STEP(RunFlowStepForAnimalFarmFeed, kFarmFeed);
BUILDING_FLOW_STEP(RunFlowStepForAnimalFarmIncubate, kFarmIncubate);
BUILDING_FLOW_STEP(RunFlowStepForMaterialsProcessingProcess, kProcess);

/// Delivers the chosen finished entry, if it is still where it was chosen.
class RunFlowStepForMaterialsProcessingCollect final : public BuildingFlowStep {
  REFLECTED(RunFlowStepForMaterialsProcessingCollect);

 public:
  RunFlowStepForMaterialsProcessingCollect() : BuildingFlowStep(kProcessCollect) {}

  // The queue may have changed since the entry was chosen, so both its place and its formula are
  // compared before the flow starts. Missing parameters, machine or queue are an error; an entry
  // that no longer matches only freezes the task on the machine.
  Ref<StepResultInfo> Run(AutomationTask& task, const Step& step) override {
    int64_t formula = 0, index = 0;
    const Ref<Entity> machine = step::EntityOf(task);
    const Ref<ICollectionList> completed =
        step::PropertyOf<ICollectionList>(machine, tarnwick::DynamicPropertyCode::QUEUE_COMPLETED_TASK);
    if (!task.TryGetParam(ParamCode::FormulaTid, formula) || !task.TryGetParam(ParamCode::Index, index) || !machine ||
        !completed)
      return StepResultInfo::Error();
    // The range is checked on the 64-bit index before the cast to int, so a large one cannot wrap
    // round to a valid place. With two finished entries, index 2 gives no entry.
    const Ref<Int64> entry =
        index >= 0 && index < completed->Count() ? As<Int64>(completed->GetItem(static_cast<int>(index))) : nullptr;
    // If formula 501 was chosen at index 1 and 502 stands there now, nothing is delivered: the
    // flow would otherwise collect something that the task did not choose.
    if (!entry || entry->Value() != formula) return step::FrozenOn({{FreezeType::Entity, machine->Uid()}});
    return BuildingFlowStep::Run(task, step);
  }
};
DESCRIBE(RunFlowStepForMaterialsProcessingCollect, "Project.Runtime.Automation");

/// The replay's refresh of a building that has nothing else to do: no parameters, no count; a failure sends the
/// task straight back to its work selector.
class RefreshFlowStep : public AutomationStepInfoRunFlow {
 public:
  explicit RefreshFlowStep(Tid flowRow) : m_FlowRow(flowRow) {}

  bool m_FreezeOnOfflineCalcFail() const override { return false; }
  bool TryGetFlowTid(const AutomationTask& task, Tid& flowTid) override {
    return AutomationStepInfoRunFlow::TryGetFlowTid(task, m_FlowRow, flowTid);
  }
  // On a failure the base is not called: the restart replaces its handling. Without a manager the
  // failure has no effect at all.
  void OnFlowEnd(AutomationTask& task, const Step& step, Uid entityUid, bool success, Tid workTid) override {
    if (success) return AutomationStepInfoRunFlow::OnFlowEnd(task, step, entityUid, success, workTid);
    if (const Ptr<AutomationTaskManager> scheduler = AutomationTaskManager::Instance())
      scheduler->RestartTask(&task, nullptr);
  }

 private:
  const Tid m_FlowRow;
};

// FieldPlot::TryGetTaskInfoTid chooses this work for a growing plot, and only during the offline
// calculation.
class RunFlowStepForFieldRefresh final : public RefreshFlowStep {
  REFLECTED(RunFlowStepForFieldRefresh);

 public:
  RunFlowStepForFieldRefresh() : RefreshFlowStep(TaskType::ENTITY_FIELD_REFRESH) {}
};
DESCRIBE(RunFlowStepForFieldRefresh, "Project.Runtime.Automation");

class RunFlowStepForMaterialsProcessingRefresh final : public RefreshFlowStep {
  REFLECTED(RunFlowStepForMaterialsProcessingRefresh);

 public:
  RunFlowStepForMaterialsProcessingRefresh() : RefreshFlowStep(TaskType::ENTITY_MATERIALS_PROCESSING_REFRESH) {}
};
DESCRIBE(RunFlowStepForMaterialsProcessingRefresh, "Project.Runtime.Automation");

// The work selectors' choices.

class TaskChangeStepForField final : public TaskInfoChangerStepBase {
  REFLECTED(TaskChangeStepForField);

 public:
  // Besides choosing, this call clears the untried storages when it picks the harvest, so it is
  // not a mere query.
  bool TryGetTaskInfoTid(AutomationTask& task, Tid& tid) override { return FieldPlot::TryGetTaskInfoTid(task, tid); }
};
DESCRIBE(TaskChangeStepForField, "Project.Runtime.Automation");

class TaskChangeStepForAnimalFarm final : public TaskInfoChangerStepBase {
  REFLECTED(TaskChangeStepForAnimalFarm);

 public:
  bool TryGetTaskInfoTid(AutomationTask& task, Tid& tid) override { return AnimalFarm::TryGetTaskInfoTid(task, tid); }
};
DESCRIBE(TaskChangeStepForAnimalFarm, "Project.Runtime.Automation");

class TaskChangeStepForMaterialsProcessing final : public TaskInfoChangerStepBase {
  REFLECTED(TaskChangeStepForMaterialsProcessing);

 public:
  bool TryGetTaskInfoTid(AutomationTask& task, Tid& tid) override {
    return MaterialsProcessing::TryGetTaskInfoTid(task, tid);
  }
};
DESCRIBE(TaskChangeStepForMaterialsProcessing, "Project.Runtime.Automation");

}  // namespace
}  // namespace project
