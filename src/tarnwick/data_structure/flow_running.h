#pragma once

#include "orvanta/resource/resource.h"
#include "tarnwick/data_structure/buff.h"

namespace tarnwick {

struct FlowRunningData {
  Ref<List<Int64>> ComputeUnitIndex;
  Ref<Int64> StartTime, Duration, SkipDuration, LoopDuration, LoopTimes, ResourceTime;
  Ref<List<Int64>> ResourceTidList;
  Ref<Dictionary<int64_t, Int64>> ResourceTidCountMap;
  Ref<List<Resource>> ResourceList, StashResourceList;
  Ref<Dictionary<int64_t, List<Int64>>> BuffMap;
  RECORD_FIELDS(ComputeUnitIndex, StartTime, Duration, SkipDuration, LoopDuration, LoopTimes, ResourceTime,
                ResourceTidList, ResourceTidCountMap, ResourceList, StashResourceList, BuffMap)
};

/// What a run carries from step to step, and leaves on its entity while it is suspended. Times are milliseconds. A
/// timed wait ends at StartTime + Duration (as time buffs correct it) - SkipDuration.
class FlowRunning final : public RecordOf<FlowRunning, FlowRunningData> {
  REFLECTED(FlowRunning);

 public:
  static constexpr MemberLife kMemberLife = MemberLife::kAtFirstReadKept;

  /// The path of the node at which the flow waits.
  const Ref<List<Int64>>& ComputeUnitIndex() const { return Members().ComputeUnitIndex; }
  /// 0 or less until the wait has begun.
  const Ref<Int64>& StartTime() const { return Members().StartTime; }
  /// Negative for a wait without a limit.
  const Ref<Int64>& Duration() const { return Members().Duration; }
  const Ref<Int64>& SkipDuration() const { return Members().SkipDuration; }
  /// What is left to a loop that runs for a time, and to one that counts its passes.
  const Ref<Int64>& LoopDuration() const { return Members().LoopDuration; }
  const Ref<Int64>& LoopTimes() const { return Members().LoopTimes; }
  /// What the input resources add to the next wait.
  const Ref<Int64>& ResourceTime() const { return Members().ResourceTime; }

  // The resources of the present pass.
  const Ref<List<Int64>>& ResourceTidList() const { return Members().ResourceTidList; }
  const Ref<Dictionary<int64_t, Int64>>& ResourceTidCountMap() const { return Members().ResourceTidCountMap; }
  const Ref<List<Resource>>& ResourceList() const { return Members().ResourceList; }
  /// Outlasts the passes of a loop.
  const Ref<List<Resource>>& StashResourceList() const { return Members().StashResourceList; }
  /// For each entity, the tids of those of its buffs that apply to this flow.
  const Ref<Dictionary<int64_t, List<Int64>>>& BuffMap() const { return Members().BuffMap; }

  void AddBuff(Uid entityUid, Tid buffTid);
  /// The recorded buffs of that type that still exist; of an entity's buffs with one tid, the latest.
  Buffs GetBuffList(int64_t buffType) const;
  /// How GetBuffList finds them. The runtime sets it at load, since it knows the entities and the buffs' types and the
  /// records stand below it; until then there are none.
  using BuffFinder = Buffs (*)(const FlowRunning& record, int64_t buffType);
  static void SetBuffFinder(BuffFinder finder);

  /// Forgets the resources and buffs of the present pass.
  void ResetPass();
  /// ResetPass, and the times and loop counters as well.
  void ResetFully();
};

/// The element of an item event.
inline Ref<FlowRunning> GetFlowRunning(const Reference& reference) { return reference.Get<Ref<FlowRunning>>(); }

}  // namespace tarnwick

extern template class orvanta::RecordOf<tarnwick::FlowRunning, tarnwick::FlowRunningData>;
extern template class orvanta::Dictionary<int64_t, tarnwick::FlowRunning>;
