// Units that run or stop other flows.
#include "tarnwick/compute_unit/base/package_unit.h"

namespace tarnwick {
namespace {

/// Of the static value ID.
const EntityFlowTable& ConfiguredFlow(const ComputeUnitParam& param) {
  return RequireRow<EntityFlowTable>(param.RequireStaticValue<int64_t>(role::ID));
}

/// None for a uid that is unknown, or of another kind than the flow's.
Ref<Entity> EntityForFlow(Uid uid, const EntityFlowTable& flow) {
  Ref<Entity> entity = TarnwickManager::Instance()->GetEntity(uid);
  return entity && entity->Tid() == flow.entityTid ? entity : nullptr;
}

/// Runs a flow on each entity of UID_LIST; or, without a list, a creating flow, and gives the new uid as ENTITY_UID.
class FlowExecutor : public ComputeUnit {
 public:
  /// `afterFail` is the answer when a run fails. With any but Fail the player is told nothing; with Success the
  /// remaining entities have their turn.
  explicit FlowExecutor(Status afterFail) : m_AfterFail(afterFail) {}

 private:
  Status Run(ComputeUnitParam& param) override {
    const EntityFlowTable& flow = ConfiguredFlow(param);
    const auto uids = param.GetMemory<std::vector<Uid>>(role::UID_LIST);
    std::optional<ForbidError> silence;
    if (m_AfterFail != Status::Fail) silence.emplace();

    const std::optional<Uid> result = uids.empty() ? CreateEntity(flow.tid, param) : RunOnAll(uids, flow, param);
    if (result || silence) param.SetMemory(role::ENTITY_UID, result.value_or(0));
    return result ? Success : m_AfterFail;
  }

  std::optional<Uid> RunOnAll(const std::vector<Uid>& uids, const EntityFlowTable& flow, ComputeUnitParam& param) {
    for (Uid uid : uids) {
      if (EntityForFlow(uid, flow) && !Do(uid, flow.tid, param) && m_AfterFail != Success) return std::nullopt;
    }
    return 0;
  }

  const Status m_AfterFail;
};

ON_LOAD(FlowExecutors) {
  DeclareUnit<FlowExecutor>("CUExecuteFlow", ComputeUnitCode::EXECUTE_FLOW, ComputeUnit::Fail());
  DeclareUnit<FlowExecutor>("CUExecuteFlowForBreakAfterFail", ComputeUnitCode::EXECUTE_FLOW_FOR_BREAK_AFTER_FAIL,
                            ComputeUnit::Break);
  DeclareUnit<FlowExecutor>("CUExecuteFlowForSuccessAfterFail", ComputeUnitCode::EXECUTE_FLOW_FOR_SUCCESS_AFTER_FAIL,
                            ComputeUnit::Success);
}

/// Creates an entity that begins with the given integer properties.
class CUExecuteFlowForCreateEntity : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    using Numbers = std::vector<int64_t>;
    const EntityFlowTable& flow = ConfiguredFlow(param);
    const auto ids = param.RequireMemory<Numbers>(role::DYNAMIC_PROPERTY_IDS);
    const auto values = param.RequireMemory<Numbers>(role::DYNAMIC_PROPERTIES);
    const Ref<PropertyMap> properties = PropertyMap::New();
    for (size_t i = 0; i < std::min(ids.size(), values.size()); ++i) properties->SetItem(ids[i], values[i]);

    const std::optional<Uid> created = CreateEntity(flow.tid, param, properties);
    if (!created) return Fail();
    param.SetMemory(role::ENTITY_UID, *created);
    return Success;
  }
};
COMPUTE_UNIT(CUExecuteFlowForCreateEntity, ComputeUnitCode::EXECUTE_FLOW_FOR_CREATE_ENTITY);

/// Forgets that a flow is suspended on the listed entities. None of its units hears of it.
class CUInterruptFlow : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const EntityFlowTable& flow = ConfiguredFlow(param);
    for (Uid uid : param.GetMemory<std::vector<Uid>>(role::UID_LIST)) {
      if (const Ref<Entity> entity = EntityForFlow(uid, flow)) entity->FlowRunningMap()->DelItem(flow.tid);
    }
    return Success;
  }
};
COMPUTE_UNIT(CUInterruptFlow, ComputeUnitCode::INTERRUPT_FLOW);

}  // namespace
}  // namespace tarnwick
