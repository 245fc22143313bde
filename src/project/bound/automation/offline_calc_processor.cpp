#include "project/bound/automation/offline_calc_processor.h"

#include "base/system/fresh_start.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/bound/automation/automation_task_manager.h"
#include "rules/base/data_sync_manager.h"
#include "rules/table/automation.schema.h"
#include "rules/table/entities.schema.h"
#include "tarnwick/external_action/host_interfaces.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

ON_FRESH_START(FlowOfflineCalcProcessor) {
  const Ptr<FlowOfflineCalcProcessor> processor = FlowOfflineCalcProcessor::Instance();
  processor->Reset();
  processor->DropOwedPostProcessing();
}

FlowOfflineCalcProcessor::FlowOfflineCalcProcessor() { ReadCap(); }

void FlowOfflineCalcProcessor::ReadCap() {
  const auto cap = AutomationFixedValueTable::Get(AutomationFixedValueCode::OFFLINE_CALC_MAX_TASK_EXECUTE_COUNT);
  // Without the row nothing caps the replay; a cap beyond 32 bits is as good as none.
  m_TaskMaxExecuteCount = cap ? Truncate<uint32_t>(cap->float_value) : std::numeric_limits<uint32_t>::max();
}

void FlowOfflineCalcProcessor::AddFlow(Uid entityUid, Tid flowTid, std::optional<ParamMapOfFlow> paramMap) {
  const Ptr<FlowOfflineCalcProcessor> self = Instance();
  const std::lock_guard lock(self->m_Mutex);
  self->m_EntityUidList.push_back(entityUid);
  self->m_FlowTidList.push_back(flowTid);
  self->m_ParamList.push_back(std::move(paramMap));
}

FlowOfflineCalcProcessor::ParamMapOfFlow FlowOfflineCalcProcessor::GetNewParamMap(
    const std::vector<std::pair<Tid, Ref<Object>>>& clientParams) {
  ParamMapOfFlow map;
  // Without a codec each value still takes its place in its unit's queue, as none.
  const Ptr<ICodec> codec = GetExternalAction<ICodec>();
  for (const auto& [unitTid, value] : clientParams) map[unitTid].push_back(codec ? codec->EncodeServer(value) : "");
  return map;
}

std::vector<FlowRequest> FlowOfflineCalcProcessor::Flows() const {
  const std::lock_guard lock(m_Mutex);
  std::vector<FlowRequest> flows;
  flows.reserve(m_FlowTidList.size());
  for (size_t i = 0; i < m_FlowTidList.size(); ++i)
    flows.push_back({m_EntityUidList[i], m_FlowTidList[i], m_ParamList[i].value_or(ParamMapOfFlow())});
  return flows;
}

void FlowOfflineCalcProcessor::CalcStartProcess() {
  m_TaskStart = AutomationTaskInfo::OnTaskStart.Subscribe(this, &FlowOfflineCalcProcessor::OnTaskStart);
  m_TaskExecuteCount = 0;
  // The tables of this login, not of the first.
  ReadCap();
  m_TransactionStarted = TransactionManager::Instance()->Start();
  CalcStartProcessDone();
}

void FlowOfflineCalcProcessor::OnTaskStart(Ptr<AutomationTask>) {
  if (++m_TaskExecuteCount > m_TaskMaxExecuteCount) Break();
}

void FlowOfflineCalcProcessor::CalcEndProcess() {
  m_TaskStart = {};
  if (std::exchange(m_TransactionStarted, false)) TransactionManager::Instance()->Break();
  const Ptr<AutomationTaskManager> scheduler = AutomationTaskManager::Instance();
  const Ref<Entity> entity = scheduler ? scheduler->GetEntity() : nullptr;
  m_EntityUid = entity ? entity->Uid() : 0;
  AddFlow(m_EntityUid, EntityFlowCodeCode::OFFLINE_CALCULATION_POST_PROCESSING, std::nullopt);
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  // An unsent batch is answered false by the runtime; without one it is answered here, so that login goes on.
  if (!logic) return OnBatchAnswered(false);
  logic->DoServer(Flows(), TarnwickManager::ResultCallback(this, &FlowOfflineCalcProcessor::OnBatchAnswered),
                  /*showError=*/false,
                  /*allowPartialFailure=*/true);
}

void FlowOfflineCalcProcessor::OnBatchAnswered(bool success) {
  if (!success) SendPostProcessing();
  Reset();
  CalcEndProcessDone();
}

void FlowOfflineCalcProcessor::SendPostProcessing() {
  if (m_PostProcessingInFlight.exchange(true)) return;
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  if (!logic) return OnPostProcessingAnswered(false);
  logic->Do(m_EntityUid, EntityFlowCodeCode::OFFLINE_CALCULATION_POST_PROCESSING,
            TarnwickManager::FlowCallback(this, [this](Uid, Tid, bool success) { OnPostProcessingAnswered(success); }),
            {}, /*showError=*/false);
}

void FlowOfflineCalcProcessor::OnPostProcessingAnswered(bool success) {
  // While the server keeps the state, login cannot end and live flows fail their window: it goes again at each
  // reconnect until it is taken, or the state ends some other way.
  m_PostProcessingInFlight = false;
  m_PostProcessingOwed = !success;
  if (success) {
    m_Reconnect = {};
    return;
  }
  if (m_Reconnect) return;
  m_Reconnect = DataSyncManager::ConnectedChangedEvent.Subscribe(this, [this] {
    const Ptr<DataSyncManager> sync = DataSyncManager::Instance();
    if (!m_PostProcessingOwed || !sync || !sync->IsConnected() || !sync->HasDataLogin()) return;
    // Settled some other way. The subscription ends on the main thread, with the next answer or logout.
    if (!AutomationTaskManager::OfflineCalcState()) {
      m_PostProcessingOwed = false;
      return;
    }
    SendPostProcessing();
  });
}

void FlowOfflineCalcProcessor::DropOwedPostProcessing() {
  m_PostProcessingOwed = m_PostProcessingInFlight = false;
  m_Reconnect = {};
}

void FlowOfflineCalcProcessor::Reset() {
  m_TaskStart = {};
  m_TaskExecuteCount = 0;
  const std::lock_guard lock(m_Mutex);
  m_EntityUidList.clear();
  m_FlowTidList.clear();
  m_ParamList.clear();
}

}  // namespace project
