/*
 * Keeps flow runs sorted by their key until a screen submits them to TarnwickManager as one batch.
 * Submitting moves the entries out and stamps m_ExecuteState with the time, and this stamp is the
 * lock that AddFlow, ReplaceFlow, DelFlow and Submit check first. The batch's answer resets the
 * stamp to 0.
 */
#include "rules/logic/batch_execute_manager.h"

#include "orvanta/time/time.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace rules {

DESCRIBE(TarnwickBatchExecuteManager, "Project.Tarnwick");

// The lock also lapses by itself, so a lost answer can't block the queue for good: a batch sent at
// 10,000 locks up to 14,999.
bool TarnwickBatchExecuteManager::Submitting() const {
  return m_ExecuteState != 0 && Time::NowMillisecond() - m_ExecuteState < kLockMilliseconds;
}

// Searching from the back puts a new entry behind its equals: among keys 1, 3, 3, 5, a new 3 goes
// to place 3.
size_t TarnwickBatchExecuteManager::PlaceFor(int32_t sorting) const {
  for (size_t i = m_FlowsList.size(); i > 0; --i) {
    if (m_FlowsList[i - 1].sorting <= sorting) return i;
  }
  return 0;
}

std::vector<TarnwickBatchExecuteManager::Flow>::iterator TarnwickBatchExecuteManager::Find(int64_t flowUid) {
  // From the end, as the latest entries are the ones a screen edits.
  for (auto it = m_FlowsList.end(); it != m_FlowsList.begin();) {
    if ((--it)->flowUid == flowUid) return it;
  }
  return m_FlowsList.end();
}

int64_t TarnwickBatchExecuteManager::AddFlow(int64_t entityUid, int64_t flowTid, int32_t sorting,
                                             RequestParams parameter) {
  if (Submitting()) return 0;
  const int64_t uid = s_FlowUid++;
  const auto at = m_FlowsList.begin() + static_cast<ptrdiff_t>(PlaceFor(sorting));
  const Flow& flow = *m_FlowsList.insert(at, Flow{uid, entityUid, flowTid, sorting, std::move(parameter)});
  const Flow added = flow;  // a handler may edit the queue
  OnFlowAdd(added);
  return uid;
}

int64_t TarnwickBatchExecuteManager::ReplaceFlow(int64_t flowUid, int64_t entityUid, int64_t flowTid, int32_t sorting,
                                                 RequestParams parameter) {
  if (Submitting()) return 0;
  const auto it = Find(flowUid);
  if (it == m_FlowsList.end()) return AddFlow(entityUid, flowTid, sorting, std::move(parameter));
  const bool moves = it->sorting != sorting;
  *it = Flow{flowUid, entityUid, flowTid, sorting, std::move(parameter)};
  // With an unchanged key the entry keeps its place among its equals. Otherwise it is erased
  // before PlaceFor runs, so that the place is counted without it, and it lands behind its new
  // equals.
  if (moves) {
    Flow flow = std::move(*it);
    m_FlowsList.erase(it);
    m_FlowsList.insert(m_FlowsList.begin() + static_cast<ptrdiff_t>(PlaceFor(sorting)), std::move(flow));
  }
  return flowUid;
}

bool TarnwickBatchExecuteManager::DelFlow(int64_t flowUid) {
  if (Submitting()) return false;
  const auto it = Find(flowUid);
  if (it == m_FlowsList.end()) return false;
  // Taken out before the event, so that a handler sees the queue without it.
  const Flow removed = std::move(*it);
  m_FlowsList.erase(it);
  OnFlowDel(removed);
  return true;
}

bool TarnwickBatchExecuteManager::ExistFlow(int64_t flowUid) const {
  if (Submitting()) return false;
  return std::ranges::any_of(m_FlowsList, [flowUid](const Flow& flow) { return flow.flowUid == flowUid; });
}

void TarnwickBatchExecuteManager::Clear() { m_FlowsList.clear(); }

void TarnwickBatchExecuteManager::Submit(Callback<void(bool)> callback) {
  if (Submitting()) return;
  std::vector<FlowRequest> flows;
  flows.reserve(m_FlowsList.size());
  // The batch owns the parameters from here on.
  for (Flow& flow : m_FlowsList) flows.push_back({flow.entityUid, flow.flowTid, std::move(flow.parameter)});
  m_FlowsList.clear();
  // Set before DoBatch, as a callback that ran during the call would otherwise have its reset
  // overwritten.
  m_ExecuteState = Time::NowMillisecond();
  TarnwickManager::Instance()->DoBatch(
      std::move(flows),
      [callback](bool result) {
        // Looked up again instead of captured, so an answer after the manager is gone still
        // reaches the caller. The lock opens first, which lets the callback queue new flows.
        if (const Ptr<TarnwickBatchExecuteManager> manager = Instance()) manager->m_ExecuteState = 0;
        if (callback) callback(result);
      },
      true);
  OnExecuteStateChange(true);
}

}  // namespace rules
