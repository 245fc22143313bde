/*
 * Runs a logic flow as one step of an automation task and turns its outcome into a step result.
 * Run gathers the entity, the flow's tid and the client parameters, then takes one of three ways:
 * a trial, the replay of an absence, or a live flow whose answer arrives later in a continuation.
 * Unless the task has moved on in between, they meet in OnFlowEnd, which advances or parks it. The
 * insects' steps differ only in a constant row. Live flows that fail with the connection gone wait
 * in a mutex-guarded list until SettleCutFlows or DropCutFlows empties it.
 */
#include "project/bound/automation/automation_step_info_run_flow.h"

#include "orvanta/resource/resource.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/bound/automation/automation_task_manager.h"
#include "project/bound/automation/offline_calc_processor.h"
#include "rules/base/data_sync_manager.h"
#include "rules/logic/automation/execute_time.h"
#include "rules/logic/compute_unit_code.schema.h"
#include "rules/logic/properties.schema.h"
#include "rules/structure/records/creatures.h"
#include "rules/table/automation.schema.h"
#include "tarnwick/data_structure/entity.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/compute_unit_code.schema.h"

namespace project {

// The rules' check of the execute time asks through this function, so it sees a trial begin and
// end; a value copied at load would stay false.
ON_LOAD(InsectTimeOfATrial) {
  logic::CUFInsectCheckInsectExecuteTime::Trying = [] { return AutomationStepInfoRunFlow::m_CheckState.load(); };
}
namespace {

using From = ClientParam::From;
using TaskType = AutomationTaskTypeCode;
using Unit = logic::ComputeUnitCode;
using TUnit = tarnwick::table::ComputeUnitCode;

constexpr ProfilerTag kFlowEndTag = "AutomationStepInfoRunFlow.OnFlowEnd";

int64_t FirstFreeAnimalSlot(Ptr<Entity> entity) {
  if (!entity) return 0;
  const Ref<Dictionary<int64_t, DSAnimal>> animals =
      entity->GetDynamicProperty<Dictionary<int64_t, DSAnimal>>(logic::DynamicPropertyCode::CULTIVATE_SLOT_ANIMAL_MAP);
  if (!animals) return 0;
  // Counts up over the map's keys: 0, 1 and 3 taken give 2, and an empty map gives 0. A missing
  // entity or map gives 0 too, so 0 alone does not tell that a slot was found.
  int64_t slot = 0;
  while (animals->ContainsKey(slot)) ++slot;
  return slot;
}

ClientParam P(Tid unit, ParamCode code) { return {unit, From::Param, code}; }
ClientParam Map(Tid unit, ParamCode code) { return {unit, From::ParamObject, code}; }

/// The two that lead every insect step's parameters.
std::vector<ClientParam> InsectParams(std::initializer_list<ClientParam> more) {
  std::vector<ClientParam> params{P(Unit::F_INSECT_BOX_GET_INSECT_RES_BY_UID, ParamCode::InsectResUid),
                                  {Unit::F_INSECT_CHECK_INSECT_EXECUTE_TIME, From::ExecuteTime}};
  params.insert(params.end(), more);
  return params;
}

/// Compost, manure and plant send the same.
std::vector<ClientParam> TakingParams() {
  return InsectParams({Map(TUnit::CLIENT_PARAM_RESOURCE_UID_COUNT_MAP, ParamCode::ResUidCountMap),
                       P(TUnit::CLIENT_PARAM_INT64, ParamCode::ResContainerTid)});
}

// The insects' run-flow steps, one row each.
const RunFlowRow kCompost{.flowRow = TaskType::INSECT_COMPOST, .params = TakingParams()};
// Index and ResUidCountMap are what AutomationStepCalculateFeedFoodAndAnimal leaves as temporary
// parameters, so that step has to come earlier in the same run of the task: ResetTemp clears them.
const RunFlowRow kFeed{
    .flowRow = TaskType::INSECT_FEED,
    .params = InsectParams({P(Unit::CLIENT_PARAM_RESOURCE_CONTAINER_TID, ParamCode::ResContainerTid),
                            P(TUnit::CLIENT_PARAM_INT64, ParamCode::Index),
                            Map(TUnit::CLIENT_PARAM_RESOURCE_UID_COUNT_MAP, ParamCode::ResUidCountMap)})};
// A failed live harvest parks the task on the entity and on its container. In a replay it is
// parked on neither, since the container pair is added only to a result that already has freeze
// data.
const RunFlowRow kHarvest{
    .flowRow = TaskType::INSECT_HARVEST,
    .freezeOnOfflineCalcFail = false,
    .freezeOnContainer = true,
    .needsInsect = true,
    .params = InsectParams({P(Unit::CLIENT_PARAM_RESOURCE_CONTAINER_TID, ParamCode::ResContainerTid)})};
const RunFlowRow kIncubate{
    .flowRow = TaskType::INSECT_INCUBATE,
    .params = InsectParams({P(Unit::CLIENT_PARAM_RESOURCE_CONTAINER_TID, ParamCode::ResContainerTid),
                            {TUnit::CLIENT_PARAM_INT64, From::FirstFreeAnimalSlot},
                            Map(TUnit::CLIENT_PARAM_RESOURCE_UID_COUNT_MAP, ParamCode::ResUidCountMap)})};
const RunFlowRow kManure{.flowRow = TaskType::INSECT_MANURE, .params = TakingParams()};
const RunFlowRow kMaterialsProcessing{
    .flowRow = TaskType::INSECT_MATERIALS_PROCESSING,
    .freezeOnContainer = true,
    .params = InsectParams({P(Unit::CLIENT_PARAM_RESOURCE_CONTAINER_TID, ParamCode::ResContainerTid),
                            P(TUnit::CLIENT_PARAM_INT64, ParamCode::FormulaTid)})};
// It runs in the transport task's second list, so it reads the transport row.
const RunFlowRow kMaterialsProcessingCollect{
    .flowRow = TaskType::INSECT_TRANSPORT,
    .freezeOnOfflineCalcFail = false,
    .params = InsectParams({P(Unit::CLIENT_PARAM_RESOURCE_CONTAINER_TID, ParamCode::ResContainerTid),
                            {TUnit::CLIENT_PARAM_INT64, From::Constant, ParamCode::Entity, 0}})};
const RunFlowRow kPlant{.flowRow = TaskType::INSECT_PLANT, .params = TakingParams()};
const RunFlowRow kTransport{.flowRow = TaskType::INSECT_TRANSPORT,
                            .params = InsectParams({P(TUnit::CLIENT_PARAM_RESOURCE_TID, ParamCode::ResTid)})};
// From::Constant reads only the last member, so ParamCode::Entity just fills the place before it;
// 10 goes out whatever the task holds.
const RunFlowRow kWater{.flowRow = TaskType::INSECT_WATER,
                        .params = InsectParams({P(TUnit::CLIENT_PARAM_RESOURCE_UID, ParamCode::ResUid),
                                                P(TUnit::CLIENT_PARAM_RESOURCE_TID, ParamCode::ResContainerTid),
                                                {TUnit::CLIENT_PARAM_INT64, From::Constant, ParamCode::Entity, 10}})};

// Gives each row a type of its own, because AutomationStepCache keeps one instance per type and
// finds a step by its registered name. The default constructor lets the registry create it without
// knowing the row. The namespace has to equal the cache's prefix, or the lookup by name would not
// find the step.
#define INSECT_RUN_FLOW_STEP(Name, row)        \
  class Name final : public RunFlowStepOfRow { \
    REFLECTED(Name);                           \
                                               \
   public:                                     \
    Name() : RunFlowStepOfRow(row) {}          \
  };                                           \
  DESCRIBE(Name, "Project.Runtime.Automation")

INSECT_RUN_FLOW_STEP(AutomationStepInfoForCompost, kCompost);
INSECT_RUN_FLOW_STEP(AutomationStepInfoForFeed, kFeed);
INSECT_RUN_FLOW_STEP(AutomationStepInfoForHarvest, kHarvest);
INSECT_RUN_FLOW_STEP(AutomationStepInfoForIncubate, kIncubate);
INSECT_RUN_FLOW_STEP(AutomationStepInfoForManure, kManure);
INSECT_RUN_FLOW_STEP(AutomationStepInfoForMaterialsProcessing, kMaterialsProcessing);
INSECT_RUN_FLOW_STEP(AutomationStepInfoForMaterialsProcessingCollect, kMaterialsProcessingCollect);
INSECT_RUN_FLOW_STEP(AutomationStepInfoForPlant, kPlant);
INSECT_RUN_FLOW_STEP(AutomationStepInfoForTransport, kTransport);
INSECT_RUN_FLOW_STEP(AutomationStepInfoForWater, kWater);

}  // namespace

DESCRIBE(AutomationStepInfoRunFlow, "Project.Runtime.Automation");
DESCRIBE(RunFlowStepOfRow, "Project.Runtime.Automation");

// Flows lost with the connection

namespace {

// What is needed to judge a flow after its answer was lost. The building is kept by uid, not by
// reference, so that it is looked up afresh when the flows are settled.
struct CutFlow {
  Ref<AutomationStepInfoRunFlow> step;
  Uid entityUid = 0;
  Tid workTid = 0;
  int64_t executeTime = 0;
  /// The building's last execute time when the flow was sent.
  int64_t lastBefore = 0;
};

struct CutFlows {
  std::mutex mutex;
  std::vector<CutFlow> flows;
};

CutFlows& Cut() {
  [[clang::no_destroy]] static CutFlows cut;
  return cut;
}

// Gives 0 for a missing entity or property; in SettleCutFlows 0 is not above an earlier time, so
// such a building's flow is let go.
int64_t LastExecuteTimeOf(Ptr<Entity> entity) {
  const Ref<Int64> time =
      entity ? entity->GetDynamicProperty<Int64>(logic::DynamicPropertyCode::AUTOMATION_LAST_EXECUTE_TIME) : nullptr;
  return time ? time->Value() : 0;
}

/// A failure then is the connection's, not the server's answer: the server may have done the flow.
bool IsConnectionLost() {
  const Ptr<DataSyncManager> sync = DataSyncManager::Instance();
  return sync && !sync->IsConnected();
}

}  // namespace

void AutomationStepInfoRunFlow::SettleCutFlows() {
  std::vector<CutFlow> flows;
  {
    const std::lock_guard lock(Cut().mutex);
    // Swapping takes the whole list at once: each flow is settled at most once, and
    // OnFlowSucceededMeanwhile runs without the lock held. Should the manager be absent below, the
    // flows taken are dropped with the local vector.
    flows.swap(Cut().flows);
  }
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  if (!logic) return;
  for (const CutFlow& flow : flows) {
    // The flow's check of the execute time sets the building's to it; a refused or lost one leaves it as it was.
    const int64_t last = LastExecuteTimeOf(logic->GetEntity(flow.entityUid));
    // Say the flow's execute time is 5000 and the building stood at 4000: 5000 now means the
    // server did it, 4000 means it did not. The second test covers a building already at 6000 when
    // the flow was sent: 6000 is past 5000 but shows no move, so nothing is counted.
    if (last >= flow.executeTime && last > flow.lastBefore)
      flow.step->OnFlowSucceededMeanwhile(flow.entityUid, flow.workTid);
  }
}

void AutomationStepInfoRunFlow::DropCutFlows() {
  std::vector<CutFlow> flows;
  // The local vector is declared before the lock, so it is destroyed after the unlock and the
  // steps' references are released outside the mutex.
  const std::lock_guard lock(Cut().mutex);
  flows.swap(Cut().flows);
}

// Parameters

Ref<Object> ClientParam::ValueFor(const AutomationTask& task, Ptr<Entity> entity) const {
  switch (from) {
    case From::Param: {
      int64_t value = 0;
      task.TryGetParam(code, value);
      return Int64::New(value);
    }
    case From::ParamObject: {
      Ref<Object> value;
      task.TryGetParam(code, value);
      return value;
    }
    case From::ExecuteTime:
      return Int64::New(task.ExecuteTime);
    case From::Constant:
      return Int64::New(constant);
    case From::FirstFreeAnimalSlot:
      return Int64::New(FirstFreeAnimalSlot(entity));
    case From::DoubleParam: {
      double value = 0;
      task.TryGetParam(code, value);
      return Double::New(value);
    }
  }
  throw std::out_of_range(Format("客户端参数来源[{0}]", static_cast<int32_t>(from)));
}

ClientParams RunFlowRow::ParamsFor(const AutomationTask& task, Ptr<Entity> entity) const {
  ClientParams values;
  values.reserve(params.size());
  for (const ClientParam& param : params) values.emplace_back(param.unit, param.ValueFor(task, entity));
  return values;
}

// The base

bool AutomationStepInfoRunFlow::TryGetFlowTid(const AutomationTask& task, Tid flowRowTid, Tid& flowTid) {
  flowTid = 0;
  const auto row = AutomationTaskFlowTable::Get(flowRowTid);
  Ref<Entity> entity;
  if (!row || !task.TryGetParam(ParamCode::Entity, entity) || !entity) return false;
  const Ptr<AutomationTaskInfo> info = task.TaskInfo();
  int32_t offset = info ? info->GetFlowTidTableOffset(task) : 0;
  const Tid entityTid = entity->Tid();
  // An entity tid may stand in the row more than once, and the offset skips that many matches.
  // With entities 7, 9, 7, flows 100, 101, 102 and an entity 7, offset 0 gives 100 and offset 1
  // gives 102; offset 2 runs out of matches and gives false.
  for (size_t index = 0; index < row->entity.size(); ++index) {
    if (row->entity[index] != entityTid) continue;
    if (offset < 1) {
      if (index >= row->flow.size()) return false;
      flowTid = row->flow[index];
      return true;
    }
    --offset;
  }
  return false;
}

Ref<StepResultInfo> AutomationStepInfoRunFlow::Run(AutomationTask& task, const Step& step) {
  Ref<Entity> entity;
  if (!task.TryGetParam(ParamCode::Entity, entity) || !entity) return StepResultInfo::Error();
  Tid flowTid = 0;
  if (!TryGetFlowTid(task, flowTid)) return StepResultInfo::Error();
  const std::optional<ClientParams> clientParams = GetClientParams(task, entity);
  if (!clientParams) return StepResultInfo::Error();
  const Ptr<AutomationTaskInfo> info = task.TaskInfo();
  if (!info) return StepResultInfo::Error();
  const Tid workTid = info->GetTid();
  const Uid entityUid = entity->Uid();
  FlowOfflineCalcProcessor::ParamMapOfFlow paramMap = FlowOfflineCalcProcessor::GetNewParamMap(*clientParams);
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  if (!logic) return StepResultInfo::Error();

  bool success = false;
  if (AutomationTaskManager::OfflineCalcState()) {
    // A trial must not reach the server, so it skips AddFlow; the scope undoes what the flow
    // changed once the block ends.
    if (m_CheckState) {
      TransactionScope trial;
      success = logic->DoClient(entityUid, flowTid, std::move(paramMap), false);
    } else {
      // Cloned first, since DoClient takes the map by move and the batch needs the parameters as
      // they were before the flow ran.
      FlowOfflineCalcProcessor::ParamMapOfFlow copy = FlowOfflineCalcProcessor::CloneParamMap(paramMap);
      success = logic->DoClient(entityUid, flowTid, std::move(paramMap), false);
      if (success) {
        // Only a flow that succeeded here goes into the batch, and the clone goes with it; after a
        // failure the clone is recycled instead.
        FlowOfflineCalcProcessor::AddFlow(entityUid, flowTid, std::move(copy));
      } else {
        FlowOfflineCalcProcessor::RecycleParamMap(copy);
      }
    }
  } else if (m_CheckState) {
    TransactionScope trial;
    success = logic->DoClient(entityUid, flowTid, std::move(paramMap), false);
  } else {
    const Ptr<AutomationTaskManager> scheduler = AutomationTaskManager::Instance();
    if (!scheduler) return StepResultInfo::Error();
    // The step is shared and the task may be re-initialised meanwhile: the continuation holds both, and the task's
    // generation tells whether the task is still the one the flow was for.
    const Ref<AutomationTask> held(&task);
    const uint64_t generation = task.Generation();
    const Ref<AutomationStepInfoRunFlow> self(this);
    // Copied because the continuation runs after Run has returned, when the caller's reference may
    // no longer hold.
    const Step entry = step;
    // The building's time has to be read before the flow is sent, as the flow's own changes may
    // raise it.
    const CutFlow ifCut{self, entityUid, workTid, task.ExecuteTime, LastExecuteTimeOf(entity)};
    // Pausing comes before the send: were the answer to come first, its release would be
    // overwritten and the scheduler would stay paused.
    scheduler->SetIsPausing(true);
    logic->Do(
        entityUid, flowTid,
        [held, generation, self, entry, workTid, ifCut](Uid uid, Tid, bool succeeded) {
          ThreadManager::Instance()->Do(
              nullptr,
              [held, generation, self, entry, workTid, ifCut, uid, succeeded] {
                const Ptr<AutomationTaskManager> scheduler = AutomationTaskManager::Instance();
                const ScopeExit resume([&] {
                  if (scheduler) scheduler->SetIsPausing(false);
                });
                // A task that was recycled, stopped or scheduled again elsewhere is no longer this flow's.
                if (!scheduler || held->Generation() != generation || held->IsStopped) return;
                // Recorded before the check of the lists below, so a lost flow is kept for
                // settling whether or not its task has been scheduled again.
                if (!succeeded && IsConnectionLost()) {
                  const std::lock_guard lock(Cut().mutex);
                  Cut().flows.push_back(ifCut);
                }
                if (scheduler->IsTaskListed(held) || scheduler->IsTaskFreezing(held)) {
                  // Scheduled again, as the building's new execute time does when the flow's changes come before
                  // its answer: the task has moved on without this flow, but the flow's work was done all the same.
                  if (succeeded) self->OnFlowSucceededMeanwhile(uid, workTid);
                  return;
                }
                self->OnFlowEnd(*held, entry, uid, succeeded, workTid);
              },
              kFlowEndTag);
        },
        std::move(paramMap), false);
    return StepResultInfo::Ignore();
  }
  // The outcome is known at once here, so OnFlowEnd runs before the return, and Ignore keeps the
  // caller from ending the step a second time.
  OnFlowEnd(task, step, entityUid, success, workTid);
  return StepResultInfo::Ignore();
}

Ref<StepResultInfo> AutomationStepInfoRunFlow::FailureOf(Uid entityUid) const {
  Ref<StepResultInfo> result = StepResultInfo::Failure();
  // Live failures are parked whatever the step says; only in a replay does the step's setting
  // decide.
  if (!AutomationTaskManager::OfflineCalcState() || m_FreezeOnOfflineCalcFail())
    result->AddFreezeData(FreezeType::Entity, entityUid);
  return result;
}

void AutomationStepInfoRunFlow::OnFlowEnd(AutomationTask& task, const Step& step, Uid entityUid, bool success, Tid) {
  Ref<StepResultInfo> result;
  if (success) {
    // Scheduling the next step has to happen here, because RunEndProcess does nothing for Success
    // beyond recycling the result.
    AutomationTaskInfo::MoveStep(task, 0, 1);
    result = StepResultInfo::Success();
  } else {
    result = FailureOf(entityUid);
  }
  const Ptr<AutomationTaskInfo> info = task.TaskInfo();
  if (!info) return result->Recycle();
  info->RunEndProcess(step, task, result);
}

// Steps of a row

std::optional<ClientParams> RunFlowStepOfRow::GetClientParams(AutomationTask& task, Ptr<Entity> entity) {
  // Having no parameters makes Run return Error, which stops the task.
  if (m_Row.needsInsect && !task.GetAssociatedObject<Resource>()) return std::nullopt;
  return m_Row.ParamsFor(task, entity);
}

void RunFlowStepOfRow::OnFlowEnd(AutomationTask& task, const Step& step, Uid entityUid, bool success, Tid workTid) {
  // The base would hand over and recycle its result before a container could be added, so that
  // kind of failure is built here instead.
  if (success || !m_Row.freezeOnContainer)
    return AutomationStepInfoRunFlow::OnFlowEnd(task, step, entityUid, success, workTid);
  Ref<StepResultInfo> result = FailureOf(entityUid);
  // The container pair follows the entity's, under the same condition.
  if (result->GetFreezeData()) {
    int64_t containerTid = 0;
    task.TryGetParam(ParamCode::ResContainerTid, containerTid);
    result->AddFreezeData(FreezeType::ResContainer, containerTid);
  }
  const Ptr<AutomationTaskInfo> info = task.TaskInfo();
  if (!info) return result->Recycle();
  info->RunEndProcess(step, task, result);
}

}  // namespace project
