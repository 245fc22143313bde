/*
 * Runs suspended flows again once their waits have ended. Record works out an offset from the
 * flow's StartTime and SetOffset stores it, which makes a scan due at once. EveryFrame checks
 * m_NextScan against the clock and posts AsyncAutoFlush, which passes each stored pair to
 * FlushIfDue. That either asks for a later scan or drops the offset and calls Flush, whose
 * callback records the next wait or restores the old offset.
 */
#include "tarnwick/runtime/auto_flush.h"

#include "orvanta/thread/thread_manager.h"
#include "orvanta/time/time.h"
#include "orvanta/utility/routine_utility.h"
#include "tarnwick/runtime/flow_run.h"
#include "tarnwick/runtime/tarnwick_buff_settlement.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/logic_code.schema.h"

namespace tarnwick {
namespace {

/// Looks at the waiting node and the rest of its list.
bool NeedsThePlayer(const FlowVariant& variant, const NodePath& path) {
  if (path.empty()) return false;
  const FlowNodes siblings = TarnwickUtility::SiblingsAt(variant.computeUnits, path);
  // Positions count from 1 and their sign is ignored, so 3 and -3 both start at index 2, the
  // waiting node itself. The clamp turns 0 into index 0, and a position past the end into an empty
  // range.
  const int64_t first = Clamp(std::abs(int64_t{path.back()}) - 1, 0, siblings.Count());
  return std::any_of(siblings.begin() + first, siblings.end(), &TarnwickUtility::HasRequestParam);
}

}  // namespace

void AutoFlush::Add(Uid entityUid, Tid flowTid) {
  const Ref<Entity> entity = m_Manager.GetEntity(entityUid);
  if (!entity || !EntityFlowTable::Get(flowTid)) return;
  // This comes before Record, which does nothing for a flow that IsWatched rejects.
  m_AutoRefreshMap[entityUid].insert(flowTid);
  if (!OffsetOf(entityUid, flowTid)) Record(entity, flowTid);
}

void AutoFlush::Remove(Uid entityUid, Tid flowTid) {
  if (const auto asked = m_AutoRefreshMap.find(entityUid); asked != m_AutoRefreshMap.end()) {
    asked->second.erase(flowTid);
    if (asked->second.empty()) m_AutoRefreshMap.erase(asked);
  }
  DropOffset(entityUid, flowTid);
}

void AutoFlush::Record(Ptr<Entity> entity, Tid flowTid) {
  const RowPtr<EntityFlowTable> flow = EntityFlowTable::Get(flowTid);
  if (!flow) return Log::Error("功能流程[{0}]不存在！", flowTid);
  Record(entity, *flow, TarnwickUtility::VariantOf(*flow, entity));
}

void AutoFlush::Record(Ptr<Entity> entity, const EntityFlowTable& flow, RowPtr<FlowVariant> variant) {
  const Ref<FlowRunning> record = entity->FlowRunningMap()->GetItem(flow.tid);
  if (!record || !IsWatched(entity->Uid(), flow)) return;
  if (flow.hasRequestParam && variant && NeedsThePlayer(*variant, TarnwickUtility::ResumePath(record))) {
    return Log::Error("计算流程[{0}]配置了自动刷新却包含有客户端请求参数", flow.tid);
  }
  if (record->Duration()->Value() < 0) return DropOffset(entity->Uid(), flow.tid);
  const int64_t duration = TarnwickBuffSettlement::CalcBuffEffectTime(
      entity, record->GetBuffList(BuffTypeCode::TIME_PASS), record->StartTime()->Value(), record->Duration()->Value());
  // With an effective duration of 60000 and 10000 skipped, the offset is 50000: the flow is due 50
  // seconds after its StartTime.
  SetOffset(entity->Uid(), flow.tid, SaturatingAdd(duration, -record->SkipDuration()->Value()));
}

bool AutoFlush::IsWatched(Uid entityUid, const EntityFlowTable& flow) const {
  const auto asked = m_AutoRefreshMap.find(entityUid);
  return flow.autoFlush || (asked != m_AutoRefreshMap.end() && asked->second.contains(flow.tid));
}

Ref<Int64> AutoFlush::OffsetOf(Uid entityUid, Tid flowTid) const {
  const auto offsets = m_RunningFlowMap->GetItem(entityUid);
  return offsets ? offsets->GetItem(flowTid) : nullptr;
}

void AutoFlush::SetOffset(Uid entityUid, Tid flowTid, int64_t offset) {
  auto offsets = m_RunningFlowMap->GetItem(entityUid);
  if (!offsets) m_RunningFlowMap->SetItem(entityUid, offsets = Dictionary<int64_t, Int64>::New());
  offsets->SetItem(flowTid, offset);
  Invalidate();
}

void AutoFlush::DropOffset(Uid entityUid, Tid flowTid) {
  const auto offsets = m_RunningFlowMap->GetItem(entityUid);
  if (!offsets) return;
  offsets->DelItem(flowTid);
  // An entity without offsets is removed, so a count of 0 tells Invalidate that nothing waits.
  if (offsets->Count() == 0) m_RunningFlowMap->DelItem(entityUid);
}

// The scan.

void AutoFlush::Invalidate() {
  if (m_RunningFlowMap->Count() > 0) ScanBy(std::numeric_limits<int64_t>::min());
}

void AutoFlush::ScanBy(int64_t time) {
  // Only ever lowers m_NextScan: 7000 replaces 9000, but 9500 does not. A failed exchange reloads
  // next, so an earlier time from another thread ends the loop.
  for (int64_t next = m_NextScan; time < next && !m_NextScan.compare_exchange_weak(next, time);) {
  }
}

Routine AutoFlush::EveryFrame() {
  while (true) {
    if (Time::NowMillisecond() >= m_NextScan) {
      // Reset before the scan is posted, or it could wipe out the time that the scan sets through
      // ScanBy.
      m_NextScan = kNever;  // the scan says when the next one is needed
      ThreadManager::Instance()->Do(this, &AutoFlush::AsyncAutoFlush, "TarnwickManager.AutoFlush");
    }
    co_await RoutineUtility::EndOfFrameWait();
  }
}

void AutoFlush::AsyncAutoFlush() {
  const int64_t now = Time::NowMillisecond();
  const auto entities = m_RunningFlowMap->Value();
  for (auto entry = entities.rbegin(); entry != entities.rend(); ++entry) {
    // The loop needs its own list, because FlushIfDue drops and sets offsets as it goes.
    const std::vector<Tid> flowTids = entry->second->Keys();
    for (auto flowTid = flowTids.rbegin(); flowTid != flowTids.rend(); ++flowTid) {
      Guarded([&] { FlushIfDue(entry->first, *flowTid, now); });
    }
  }
}

void AutoFlush::FlushIfDue(Uid entityUid, Tid flowTid, int64_t now) {
  const Ref<Int64> offset = OffsetOf(entityUid, flowTid);
  if (!offset) return;
  const Ref<Entity> entity = m_Manager.GetEntity(entityUid);
  if (!entity) return DropOffset(entityUid, flowTid);

  const Ref<FlowRunning> record = entity->FlowRunningMap()->GetItem(flowTid);
  if (record) {
    int64_t due = SaturatingAdd(record->StartTime()->Value(), offset->Value());
    if (const auto failed = m_AutoRefreshFailMap.find(flowTid); failed != m_AutoRefreshFailMap.end()) {
      due = std::max(due, failed->second + kRetryMilliseconds);
    }
    // Started at 100000 with offset 50000, the flow is due at 150000; after a failure at 150200,
    // not before 155200. Without ScanBy, m_NextScan would stay at kNever.
    if (now < due) return ScanBy(due);
  }
  m_AutoRefreshFailMap.erase(flowTid);
  // Dropped before the run, since a later drop would lose the offset recorded for the next wait.
  DropOffset(entityUid, flowTid);
  if (record) Flush(entity, flowTid, offset->Value(), now);
}

void AutoFlush::Flush(Ref<Entity> entity, Tid flowTid, int64_t offset, int64_t now) {
  // Success records the next wait, if the flow is suspended again. Failure restores the offset and
  // notes the scan's time, from which FlushIfDue counts kRetryMilliseconds.
  const TarnwickManager::ResultCallback doOver(this, [=, this](bool succeeded) {
    if (succeeded) return Record(entity, flowTid);
    SetOffset(entity->Uid(), flowTid, offset);
    m_AutoRefreshFailMap[flowTid] = now;
  });
  const bool succeeded = m_Manager.DoInternal({entity->Uid(), flowTid}, {}, doOver);
  if (!succeeded || !RunsOnServer(flowTid)) doOver(succeeded);
}

}  // namespace tarnwick
