/*
 * Admits a request, then walks the flow's nodes inside a transaction layer that is committed only
 * if both the walk and the closing hooks succeed. Each Step runs the unit at m_Path, and its
 * status decides through Follow or Branch which path comes next. A path holds one position per
 * nesting level, counted from 1, and a negative one means the failure branch of a condition.
 * m_Step carries state from step to step, while hooks get copies of m_Root, so whatever they need
 * has to be moved there first.
 */
#include "tarnwick/runtime/flow_run.h"

#include "base/system/content_warning.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/time/time.h"
#include "tarnwick/external_action/host_interfaces.h"
#include "tarnwick/runtime/auto_flush.h"
#include "tarnwick/runtime/success_actions.h"
#include "tarnwick/runtime/tarnwick_buff_settlement.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/compute_unit_code.schema.h"
#include "tarnwick/table/logic_code.schema.h"

namespace tarnwick {
namespace {

/// Flows that run each other without end must fail before the stack does.
constexpr int32_t kMaxTransactionLayers = 64;
/// A node's memory inputs above this id are for the flow that it runs.
constexpr int64_t kLastInputId = 64;

template <class... Args>
bool RefuseRun(std::string_view pattern, const Args&... args) {
  Log::Error(pattern, args...);
  return false;
}

}  // namespace

std::optional<Uid> FlowRun::Execute() {
  // This outer Attempt also covers Admit, the hooks and the write-back. The inner one in Transact
  // covers the walk alone, so that after an exception there the FlowFail hooks are still called
  // and the error is still shown.
  if (!Attempt([this] { return Admit() && Transact(); })) return std::nullopt;
  return m_Root.entity->Uid();
}

bool FlowRun::Attempt(const std::function<bool()>& work) const {
  try {
    return work();
  } catch (const std::exception& exception) {
    const std::string_view step = m_Unit ? m_Unit->Name() : "its start";
    Log::Write(LogLevel::Exception, "Flow [{0}] of entity [{1}] failed at {2}: {3}",
               {m_Request.flowTid, m_Request.entityUid, step, exception.what()});
    return false;
  }
}

bool FlowRun::Admit() {
  const Uid uid = m_Request.entityUid;
  const Tid flowTid = m_Request.flowTid;
  const Ref<Entity> entity = m_Root.entity = m_Manager.GetEntity(uid);
  // Uid 0 passes without an entity: the flow is then expected to create one in its first step.
  if (uid != 0 && !entity) return RefuseRun("对象[{0}]不存在，但是对象唯一编号不为0！", uid);
  m_Row = EntityFlowTable::Get(flowTid);
  if (!m_Row) return RefuseRun("功能流程[{0}]不存在！", flowTid);
  if (entity && entity->Tid() != m_Row->entityTid) {
    return RefuseRun("对象[{0}]的编号[{1}]与流程[{2}]的对象编号[{3}]不一致！", uid, entity->Tid(), flowTid,
                     m_Row->entityTid);
  }
  m_Variant = TarnwickUtility::VariantOf(*m_Row, entity);
  if (!m_Variant) return RefuseRun("计算流程[{0}]不存在！", flowTid);
  if (!m_Variant->taskTides.empty() && !TaskManager::Instance()->IsCompleteOrOver(m_Variant->taskTides)) {
    return RefuseRun("计算流程[{0}]条件不满足！", flowTid);
  }
  if (TransactionManager::Instance()->Layer() >= kMaxTransactionLayers) {
    return RefuseRun("Flow [{0}] is nested too deeply", flowTid);
  }
  return true;
}

bool FlowRun::Transact() {
  TransactionScope transaction;
  if (!transaction.IsOpen()) return false;
  ComputeUnit::ExtractError();
  Prepare();
  // The comma expression answers true, so no node stops the round. A new run calls only the first
  // node here, a resumed one every node up to its resume point. An exception here skips Conclude,
  // and so the FlowFail hooks.
  CallHooks([](ComputeUnit& unit, ComputeUnitParam& param) { return unit.FlowRunningEnter(param), true; });

  if (!Conclude(Attempt([this] { return Walk(); }))) {
    ShowError();
    return false;
  }
  // This has to come while the layer is still open, because TakeLayer picks the actions by the
  // current layer.
  if (m_Options.foreseen) *m_Options.foreseen = m_Manager.m_SuccessActions->TakeLayer();
  if (m_Options.check) return true;
  WriteBack();
  transaction.Commit(/*requireSync=*/true);
  return true;
}

void FlowRun::Prepare() {
  const Ptr<ComputeUnitParam> caller = m_Options.caller;
  const Ref<Entity>& entity = m_Root.entity;
  // The caller's pending values go to its entity first, because this run may read or change that
  // same entity. WriteBack reloads them for the caller afterwards.
  if (caller && caller->m_WorkingSet) caller->m_WorkingSet->Apply(caller->entity, /*announce=*/false);
  m_WorkingSet.emplace(*m_Variant, entity);
  if (m_Options.seed && !entity) {
    for (const auto& [tid, value] : m_Options.seed) m_WorkingSet->Values().SetItem(tid, value);
  }

  m_Root.flowTid = m_Request.flowTid;
  // Limited to the number of configured flows: with 5 of them, an entity of index 7 uses 5.
  // Without an entity it is 1.
  m_Root.entityIndex = entity ? std::min<int64_t>(entity->Index(), m_Row->flows.Count()) : 1;
  m_Root.showError = m_Options.showError;
  // A nested run takes over its caller's clock, so that both reckon with the same moment.
  m_Root.nowMillisecond = caller ? caller->nowMillisecond : Time::NowMillisecond();
  m_Root.nowSecond = caller ? caller->nowSecond : m_Root.nowMillisecond / 1000;
  m_Root.parentEntityUid = caller ? caller->parentEntityUid : 0;
  m_Root.m_WorkingSet = &*m_WorkingSet;
  m_Root.m_ComputeUnitDataMap = &m_Memory;
  m_Root.MoveTo(nullptr, m_Path);

  if (const Ref<FlowRunning> record = entity ? entity->FlowRunningMap()->GetItem(m_Request.flowTid) : nullptr) {
    m_Path = TarnwickUtility::ResumePath(record);
    m_Root.buffMap = TarnwickBuffSettlement::BuffsOf(record);
  }
}

bool FlowRun::Conclude(bool walked) {
  // The steps changed the buffs in m_Step, but the hooks copy m_Root. Without this move they would
  // see the buffs as they were before the walk.
  m_Root.buffMap = std::move(m_Step.buffMap);
  TarnwickBuffSettlement::RemoveAllExpireBuff(m_Root);
  if (!walked) {
    CallHooks([](ComputeUnit& unit, ComputeUnitParam& param) { return unit.FlowFail(param), true; });
    return false;
  }
  // Suspend leaves a record on the entity and Finish removes it, so its presence tells a waiting
  // flow from a finished one. A closing hook that answers false makes the whole run fail.
  const bool suspended = m_Root.entity->FlowRunningMap()->ContainsKey(m_Request.flowTid);
  return CallHooks(suspended ? &ComputeUnit::FlowRunningExit : &ComputeUnit::FlowSuccess);
}

void FlowRun::WriteBack() {
  const Ref<Entity>& entity = m_Root.entity;
  m_WorkingSet->Apply(entity, /*announce=*/true);
  if (const auto caller = m_Options.caller; caller && caller->m_WorkingSet) {
    // Needed after Apply: the caller would otherwise go on with values from before this run, and
    // write them back over its results.
    caller->m_WorkingSet->Reload(caller->FlowConfig(), caller->entity);
  }
  // The flow may have deleted its own entity, in which case there is nothing to record.
  if (m_Manager.GetEntity(entity->Uid())) m_Manager.m_AutoFlush->Record(entity, *m_Row, m_Variant);
}

void FlowRun::ShowError() const {
  // While checking, a nested run leaves its error to the outermost one, which may yet succeed.
  if (!m_Options.showError || (m_Manager.CheckState() && m_Options.caller)) return;
  const std::optional<FlowError> error = ComputeUnit::ExtractError();
  IErrorHandler* handler = GetExternalAction<IErrorHandler>();
  if (!error || !handler) return;
  const std::string text = handler->GetText(error->flowId, error->errorId);
  if (!text.empty()) handler->ShowText(TarnwickUtility::BuildErrorText(text, error->params));
}

// Goes by position, not by what was really run: path {-3, 1} calls nodes 1, 2 and 3 of the top
// list, then node 1 in the failure branch of node 3. Nodes that a jump passed over are therefore
// called too. The limit by Count matters because the steps may have followed another variant with
// a longer list.
bool FlowRun::CallHooks(const std::function<bool(ComputeUnit&, ComputeUnitParam&)>& hook) const {
  NodePath path;
  for (int32_t element : m_Path) {
    path.push_back(0);
    const FlowNodes siblings = TarnwickUtility::SiblingsAt(m_Variant->computeUnits, path);
    while (++path.back() <= std::min<int64_t>(std::abs(int64_t{element}), siblings.Count())) {
      const FlowNode& node = siblings[path.back() - 1];
      const Ptr<ComputeUnit> unit = m_Manager.GetComputeUnit(node.computeUnitTid);
      // A resumed run never walks the nodes before its resume point, so only this lookup can find them missing.
      if (!unit) throw Error(Format("计算单元{0}不存在！[{1}]", node.computeUnitTid, m_Request.flowTid));
      // A fresh copy for each node, so that what one hook sets in its context does not reach the
      // next.
      ComputeUnitParam param = m_Root;
      param.MoveTo(&node, path);
      param.parentEntityUid = param.entity ? param.entity->Parent() : 0;
      if (!hook(*unit, param)) return false;
    }
    path.back() = element;
  }
  return true;
}

// The walk.

bool FlowRun::Walk() {
  m_Step = m_Root;
  if (m_Options.caller) m_Step.m_ExternalComputeUnitDataMap = m_Options.caller->m_ExternalComputeUnitDataMap;
  Progress progress = Progress::GoesOn;
  while (progress == Progress::GoesOn) progress = Step();
  return progress == Progress::Over;
}

FlowRun::Progress FlowRun::Step() {
  const Tid flowTid = m_Request.flowTid;
  if (!m_Step.FlowConfig()) return RefuseRun("计算流程[{0}]不存在！", flowTid), Progress::Failed;
  const FlowNodes nodes = m_Step.FlowConfig()->computeUnits;
  // A path without a node gives tid 0, which MayRun refuses; past that check the node and its unit
  // both exist.
  const RowPtr<FlowNode> node = TarnwickUtility::GetComputeUnit(nodes, m_Path);
  const Tid unitTid = node ? node->computeUnitTid : 0;
  if (!MayRun(unitTid)) return Progress::Failed;

  BeginStep(*node);
  const Status status = RunUnit(*m_Manager.GetComputeUnit(unitTid));
  // The first step has created the entity. The hooks, WriteBack and the result of Execute all take
  // it from m_Root.
  if (m_Step.entity && !m_Root.entity) {
    m_Root.entity = m_Step.entity;
    m_WorkingSet->ReadAncestors(m_Root.entity);
  }

  // At a plain node Fail ends the run; at a condition it only selects the failure branch.
  if (status == Status::Fail && !node->condition) {
    if (m_Step.entity) m_Step.entity->FlowRunningMap()->DelItem(flowTid);
    return Progress::Failed;
  }
  if (!m_Step.entity) return RefuseRun("执行计算单元{0}的逻辑出现异常！{1}", unitTid, flowTid), Progress::Failed;
  return node->condition ? Branch(status, nodes) : Follow(status, nodes);
}

bool FlowRun::MayRun(Tid unitTid) const {
  const Tid flowTid = m_Request.flowTid;
  const bool isUpgrade = unitTid == ComputeUnitCode::UPGRADE;
  // An entity that an earlier step deleted is still held by m_Step but counts as absent here, so
  // no unit but the upgrade gets past the next check.
  const bool hasEntity = m_Step.entity && m_Manager.GetEntity(m_Step.entity->Uid());
  if (unitTid == 0 || (!hasEntity && !isUpgrade)) {
    return RefuseRun("执行没有对象实例的流程的第一个计算单元[{0}]不是[升级]！[{1}]", unitTid, flowTid);
  }
  const bool isFirst = m_Path.size() == 1 && std::abs(m_Path[0]) == 1;
  // Checked at the first node only; a run resumed at a later node does not come through here.
  if (isFirst && !isUpgrade &&
      ValueOf(As<Int64>(m_Step.AllDynamicProperties().GetItem(DynamicPropertyCode::LEVEL))) <= 0) {
    return RefuseRun("对象未创建完成，不能执行其它流程！[{0}, {1}]", flowTid, unitTid);
  }
  if (isUpgrade && !isFirst) return RefuseRun("计算单元[升级]必须放在第一个！[{0}, {1}]", flowTid, unitTid);
  if (!m_Manager.GetComputeUnit(unitTid)) return RefuseRun("计算单元{0}不存在！[{1}]", unitTid, flowTid);
  return true;
}

void FlowRun::BeginStep(const FlowNode& node) {
  m_Step.MoveTo(&node, m_Path);
  if (auto* queue = m_Request.param.Find(node.computeUnitTid); queue && !queue->empty()) {
    m_Step.requestParam = std::move(queue->front());
    queue->pop_front();
  }

  const Ref<Entity>& entity = m_Step.entity;
  m_PriorRecord = entity ? entity->FlowRunningMap()->GetItem(m_Request.flowTid) : nullptr;
  // Must be worked out before flowRunning is filled in below, since it is true only while the
  // entity has a record that m_Step has not yet taken up.
  m_Step.resuming = m_PriorRecord && !m_Step.flowRunning;
  if (m_PriorRecord) m_Step.flowRunning = m_PriorRecord;
  // This new record is not on the entity yet; only Suspend puts it there.
  if (!m_Step.flowRunning) m_Step.flowRunning = FlowRunning::New();
  if (entity && m_Step.parentEntityUid == 0) m_Step.parentEntityUid = entity->Parent();
  ComputeUnit::Flow(m_Request.flowTid);
}

FlowRun::Status FlowRun::RunUnit(ComputeUnit& unit) {
  m_Unit = &unit;
  // Declared before the ScopedValue, and so destroyed after it: the external pointer may refer to
  // this map until the unit has returned. With nothing to hand over, the caller's memory stays
  // visible.
  const FlowMemory handOvers = HandOvers(*m_Step.Node());
  Ptr<const FlowMemory>& external = m_Step.m_ExternalComputeUnitDataMap;
  const ScopedValue forThisStep(external, handOvers.empty() ? external : &handOvers);
  const SuccessActions::Running running(&unit);
  try {
    // A StepFailure becomes an ordinary Fail, which a condition can answer with its failure
    // branch. Other exceptions pass on to Attempt and end the walk.
    return unit.Run(m_Step);
  } catch (const StepFailure& failure) {
    LogContentWarning("Flow [{0}] of entity [{1}]: {2} {3}", m_Request.flowTid, m_Request.entityUid, unit.Name(),
                      failure.what());
    return Status::Fail;
  }
}

FlowMemory FlowRun::HandOvers(const FlowNode& node) const {
  FlowMemory handOvers;
  for (const auto& [to, from] : node.memoryPropertyMap) {
    // The pair {70, 5} hands m_Memory[5] over as 70. {64, 5} is left out because 64 is not above
    // the limit, and so is a pair whose source has no value yet.
    const auto value = to > kLastInputId ? m_Memory.find(from) : m_Memory.end();
    if (value != m_Memory.end()) handOvers[to] = value->second;
  }
  return handOvers;
}

FlowRun::Progress FlowRun::Follow(Status status, FlowNodes nodes) {
  // Break and Running are looked at first, so a jump that the unit asked for counts only when it
  // did neither.
  if (status == Status::Break) return Finish();
  if (status == Status::Running) return Suspend();
  if (m_Step.jumpToComputeUnitIndex) return Jump();
  NodePath next = m_Path;
  next.back() = std::abs(next.back()) + 1;
  return GoOnFrom(std::move(next), nodes);
}

FlowRun::Progress FlowRun::Branch(Status status, FlowNodes nodes) {
  if (m_Step.jumpToComputeUnitIndex) {
    RefuseRun("计算流程中{0}循环计算单元{1}使用了条件模式！", m_Request.flowTid, m_Step.Node()->computeUnitTid);
    return Progress::Failed;
  }
  if (status == Status::Running || status == Status::Break) return Progress::Failed;
  // The sign records the answer: a Fail at {2, 3} makes the path {2, -3} and tries {2, -3, 1}
  // next. If that branch is empty, GoOnFrom continues at {2, 4}.
  m_Path.back() = std::abs(m_Path.back()) * (status == Status::Success ? 1 : -1);
  NodePath firstChild = m_Path;
  firstChild.push_back(1);
  return GoOnFrom(std::move(firstChild), nodes);
}

FlowRun::Progress FlowRun::Jump() {
  // One counter serves the whole run, so the passes of nested or successive loops add up towards
  // the limit.
  if (++m_LoopPasses > m_Manager.MaxLoopPasses()) {
    return RefuseRun("Flow [{0}] loops without end", m_Request.flowTid), Progress::Failed;
  }
  m_Path = *m_Step.jumpToComputeUnitIndex;
  return Progress::GoesOn;
}

/// At that node; or, past the end of a list, after the condition that holds the list.
FlowRun::Progress FlowRun::GoOnFrom(NodePath path, FlowNodes nodes) {
  // With {2, -3, 1} missing it tries {2, 4}, then {3}, and finishes when the top list has ended
  // too. In that case m_Path keeps the last node reached, up to which the closing hooks are
  // called.
  while (!TarnwickUtility::GetComputeUnit(nodes, path)) {
    path.pop_back();
    if (path.empty()) return Finish();
    path.back() = std::abs(path.back()) + 1;
  }
  m_Path = std::move(path);
  return Progress::GoesOn;
}

FlowRun::Progress FlowRun::Suspend() {
  const Ref<FlowRunning>& record = m_Step.flowRunning;
  record->ComputeUnitIndex()->SetValue(m_Path);
  m_Step.entity->FlowRunningMap()->SetItem(m_Request.flowTid, record);
  // Announced only when the entity had no record as this step began, so a flow that resumes and
  // waits again is not announced twice.
  if (!m_PriorRecord) m_Manager.m_OnFlowRunningSuspend(m_Step.entity, m_Request.flowTid, record);
  return Progress::Over;
}

FlowRun::Progress FlowRun::Finish() {
  if (m_PriorRecord) {
    // Called before the record is deleted, so that a listener still finds it on the entity.
    m_Manager.m_OnFlowRunningExitForSuspended(m_Step.entity, m_Request.flowTid, m_PriorRecord);
    m_Step.entity->FlowRunningMap()->DelItem(m_Request.flowTid);
  }
  return Progress::Over;
}

}  // namespace tarnwick
