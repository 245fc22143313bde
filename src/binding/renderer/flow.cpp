#include "binding/renderer/flow.h"

#include "engine/scene/scene.h"
#include "orvanta/utility/routine_utility.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace binding {
namespace {

/// Writes the opposite first, so that listeners see a change.
void ChangeTo(Ptr<DPStorage> flag, bool value) {
  if (!flag) return;
  Guarded([&] { flag->SetValue(!value); });
  Guarded([&] { flag->SetValue(value); });
}

}  // namespace

DESCRIBE(DRTarnwickDo, "Tarnwick.DataRenderer")
    .Implements<IExecute>()
    .Field(FIELD(dataProvider), "对象信息数据提供器")
    .Field(FIELD(startDataProvider))
    .Field(FIELD(statusDataProvider))
    .Field(FIELD(useTemplate))
    .Field(FIELD(flowTid), ComputeUnitFlowInEntityAttribute{"dataProvider", "useTemplate"})
    .Field(FIELD(showError))
    .Field(FIELD(requestParams));

void DRTarnwickDo::Do(bool lockState) {
  if (!CanRun()) {
    if (!lockState) m_Lock = 0;  // nothing would start those that wait
    return;
  }
  if (lockState && m_Lock++ > 0) return;

  bool started = false;
  ScopeExit dropUnstarted([&] {
    if (!started) FinishRequest();
  });
  started = StartRun({this, &Self::FinishRequest});
}

void DRTarnwickDo::FinishRequest() {
  m_Lock = std::max(m_Lock - 1, 0);
  if (m_Lock > 0) RoutineUtility::EndOfFrameRun(this, [this] { Do(false); }, "DRTarnwickDo.Do");
}

bool DRTarnwickDo::CanRun() const {
  const Ptr<TarnwickManager> manager = TarnwickManager::Instance();
  return manager && manager->Initialized() && dataProvider;
}

bool DRTarnwickDo::StartRun(Completion done) {
  if (!RefreshRequestParams(*this, requestParams)) return false;
  const bool hasEntity = static_cast<bool>(dataProvider.Value());
  // A scene that is being taken down reads no entity that it had not read before: the entity may well be there, and a
  // run without it would create another or fail for want of it, for a screen that is going.
  if (!hasEntity && GetScene() && GetScene()->IsUnloading()) return false;
  std::optional<FlowRequest> request = MakeRequest(hasEntity ? dataProvider->Uid() : 0);
  if (!request) return false;

  // The storages hear of the result even if the renderer has gone by then.
  Run(std::move(*request), [status = statusDataProvider, start = startDataProvider, done](bool success) {
    ChangeTo(status, success);
    ChangeTo(start, false);
    done(success);
  });
  return true;
}

void DRTarnwickDo::Run(FlowRequest request, Completion done) {
  TarnwickManager::Instance()->Do(
      request.entityUid, request.flowTid, [done](Uid, Tid, bool success) { done(success); }, std::move(request.param),
      showError);
}

void DRTarnwickDo::OnEnabled() {
  DataRenderer::OnEnabled();
  m_Lock = 0;
}

void DRTarnwickDo::OnDisabled() {
  DataRenderer::OnDisabled();
  m_Lock = 0;
}

namespace {

template <void (TarnwickManager::*change)(Uid, Tid)>
class AutoRefreshSwitch : public DataRenderer {
  REFLECTED(AutoRefreshSwitch);

  static void Describe(DescriptionOf<Self> type) {
    type.Relied(FIELD(entityDataProvider), "对象信息数据提供器")
        .Field(FIELD(useTemplate))
        .Field(FIELD(flowTid), ComputeUnitFlowInEntityAttribute{"entityDataProvider", "useTemplate"});
  }

  void Execute() override {
    const Ptr<TarnwickManager> manager = TarnwickManager::Instance();
    if (!manager) return;
    const Uid uid = entityDataProvider->Uid();
    if (const std::optional<Tid> flow = useTemplate ? FindFlowByTemplate(uid, flowTid) : flowTid) {
      (*manager.*change)(uid, *flow);
    }
  }

  EntityInput entityDataProvider;
  bool useTemplate = false;
  Tid flowTid = 0;
};

}  // namespace

ON_LOAD(AutoRefreshSwitches) {
  DescribeAs<AutoRefreshSwitch<&TarnwickManager::AddToAutoFlush>>("Tarnwick.DataRenderer.DREntityFlowAddToAutoRefresh");
  DescribeAs<AutoRefreshSwitch<&TarnwickManager::RemoveFromAutoFlush>>(
      "Tarnwick.DataRenderer.DREntityFlowRemoveFromAutoRefresh");
}

}  // namespace binding
