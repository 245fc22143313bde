#pragma once

#include "engine/frame/routine.h"
#include "tarnwick/runtime/tarnwick_utility.h"

namespace tarnwick {

class TarnwickManager;

/// Runs suspended flows again when their waits are over: those that are `autoFlush`, and those that were asked for.
/// For the worker, but where it says otherwise.
class AutoFlush : public RefCounted {
 public:
  /// For each entity and flow, how long after its record's StartTime the flow is due.
  using DueOffsets = Dictionary<int64_t, Dictionary<int64_t, Int64>>;

  explicit AutoFlush(TarnwickManager& manager) : m_Manager(manager) {}

  /// The part of its state that transactions must cover.
  const Ref<DueOffsets>& RunningFlowMap() const { return m_RunningFlowMap; }

  void Add(Uid entityUid, Tid flowTid);
  void Remove(Uid entityUid, Tid flowTid);
  /// Works out anew when the flow is due, if it waits on that entity and is one to be watched.
  void Record(Ptr<Entity> entity, const EntityFlowTable& flow, RowPtr<FlowVariant> variant);
  void Record(Ptr<Entity> entity, Tid flowTid);

  /// Something has changed, and with it perhaps a wait. Any thread.
  void Invalidate();
  /// Posts a scan at the end of each frame in which that could find anything. Main thread.
  Routine EveryFrame();

 private:
  static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
  /// For so long after a failure the flow is left alone, on every entity.
  static constexpr int64_t kRetryMilliseconds = 5000;

  bool IsWatched(Uid entityUid, const EntityFlowTable& flow) const;
  Ref<Int64> OffsetOf(Uid entityUid, Tid flowTid) const;
  void SetOffset(Uid entityUid, Tid flowTid, int64_t offset);
  void DropOffset(Uid entityUid, Tid flowTid);

  void ScanBy(int64_t time);
  void AsyncAutoFlush();
  void FlushIfDue(Uid entityUid, Tid flowTid, int64_t now);
  void Flush(Ref<Entity> entity, Tid flowTid, int64_t offset, int64_t now);

  TarnwickManager& m_Manager;
  const Ref<DueOffsets> m_RunningFlowMap = DueOffsets::New();
  /// The flows that were asked for, by entity.
  std::unordered_map<Uid, std::unordered_set<Tid>> m_AutoRefreshMap;
  /// When each flow last failed.
  std::unordered_map<Tid, int64_t> m_AutoRefreshFailMap;
  /// Until then a scan would find nothing to do.
  std::atomic<int64_t> m_NextScan = kNever;
};

}  // namespace tarnwick
