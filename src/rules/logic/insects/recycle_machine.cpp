// The machine that pays for insects. It settles once a day; until then, an insect can be taken back.
#include "rules/logic/general/flush_time.h"
#include "rules/logic/insects/insect.h"
#include "rules/table/insects.schema.h"

namespace rules::logic {
namespace {

constexpr Tid kRecyclingListId = DynamicPropertyCode::INSECT_RECYCLE_MACHINE_RECYCLING_INSECT_LIST;
constexpr Tid kHandInTimesId = DynamicPropertyCode::INSECT_RECYCLE_MACHINE_INSECT_RECYCLE_TIME_LIST;

/// The machine's two lists, which go position by position. Without the insects, the step fails.
struct RecycleBin {
  explicit RecycleBin(const ComputeUnitParam& param)
      : insects(param.RequireDynamicProperty<List<Resource>>(kRecyclingListId)),
        times(param.GetDynamicProperty<List<Int64>>(kHandInTimesId)) {}

  /// 0 when there is none, which is long past.
  int64_t HandInTime(int index) const { return times ? ValueOf(times->GetItem(index)) : 0; }
  // Removes the same position from both lists, so the entries after it still pair up. Taking from
  // one list alone would give later insects their neighbour's time.
  Ref<Resource> Take(int index) const {
    if (times) times->DelItem(index);
    return insects->DelItem(index);
  }

  Ref<List<Resource>> insects;
  // May be null. Each insect then counts as handed in at 0, so any positive settlement time pays
  // for it and it cannot be taken back.
  Ref<List<Int64>> times;
};

class CUFInsectRecycleMachineStartRecycleInsect : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const Ref<Resource> insect = RequireInsect(param, role::INSECT_RESOURCE);
    // Refuses a kind with no recycling row, and an insect that is still assigned to a work entity.
    // Both are tested before either list is created or extended.
    if (!InsectRecycleInfoTable::Get(insect->Tid()) || RequireInsectData(insect).WorkEntityUid->Value() != 0)
      return Fail();
    // The insect and its time are appended in the same step; their shared position is the only
    // link between them.
    param.GetOrCreateDynamicProperty<List<Resource>>(kRecyclingListId)->AddItem(insect);
    param.GetOrCreateDynamicProperty<List<Int64>>(kHandInTimesId)->AddItem(Int64::New(param.nowMillisecond));
    return Success;
  }
};
COMPUTE_UNIT(CUFInsectRecycleMachineStartRecycleInsect, ComputeUnitCode::F_INSECT_RECYCLE_MACHINE_START_RECYCLE_INSECT)
    .Uses({kRecyclingListId, kHandInTimesId});

class CUFInsectRecycleMachineLastSettleTimestamp : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    constexpr int64_t kDay = 86'400;
    const auto timeOfDay = param.RequireStaticValue<int64_t>(role::SETTLE_TIME);
    // The setting is in seconds since the start of a day, and both 0 and 86,400 are accepted.
    if (timeOfDay < 0 || timeOfDay > kDay) return Fail();
    // The moment goes in as milliseconds, though it is cut to the whole second, while the time of
    // day stays in seconds.
    param.SetMemory(role::TIMESTAMP, LatestDailyRefresh({timeOfDay}, param.nowSecond * 1000));
    return Success;
  }
};
COMPUTE_UNIT(CUFInsectRecycleMachineLastSettleTimestamp,
             ComputeUnitCode::F_INSECT_RECYCLE_MACHINE_LAST_SETTLE_TIMESTAMP);

/// An insect of a kind that is no longer recycled goes without a reward, whenever it came.
class CUFInsectRecycleMachineGetAllRecyclingResults : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const RecycleBin bin(param);
    const auto settled = param.GetMemory<int64_t>(role::LAST_SETTLE_TIMESTAMP);
    // 0 is taken as no settlement, and the step fails with both lists untouched.
    if (settled == 0) return Fail();
    // Runs from the end because Take shifts later items down. Removing position 1 of 3 moves
    // position 2 into its place, and that one has already been handled.
    for (int index = bin.insects->Count() - 1; index >= 0; --index) {
      if (const auto rewards = InsectRecycleInfoTable::Get(bin.insects->GetItem(index)->Tid())) {
        // Only an insect handed in after the settlement waits. One handed in at that very
        // millisecond is paid for, which matches the test for taking one back.
        if (settled < bin.HandInTime(index)) continue;
        StageRewards(param, *rewards);
      }
      bin.Take(index);
    }
    return Success;
  }

  static void StageRewards(ComputeUnitParam& param, const InsectRecycleInfoTable& rewards) {
    // Resource and count are paired by position, so the row needs a count for each resource.
    for (int index = 0; index < rewards.resource.Count(); ++index) {
      StageResources(param, Inventory().Create(rewards.resource[index], rewards.count[index]));
    }
  }
};
COMPUTE_UNIT(CUFInsectRecycleMachineGetAllRecyclingResults,
             ComputeUnitCode::F_INSECT_RECYCLE_MACHINE_GET_ALL_RECYCLING_RESULTS)
    .Uses({kRecyclingListId, kHandInTimesId});

class CUFInsectRecycleMachineGetBackRecyclingInsect : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const RecycleBin bin(param);
    const int32_t index = ToInt32(param.GetMemory<int64_t>(role::INDEX));
    const auto settled = param.GetMemory<int64_t>(role::LAST_SETTLE_TIMESTAMP);
    // The opposite of the settling test: with a settlement at 5,000, an insect handed in at 5,001
    // can come back and one from 5,000 cannot. The position is also checked for an insect before
    // Take changes either list.
    if (settled == 0 || settled >= bin.HandInTime(index) || !bin.insects->GetItem(index)) return Fail();
    param.SetMemory(role::RESOURCE, bin.Take(index));
    return Success;
  }
};
COMPUTE_UNIT(CUFInsectRecycleMachineGetBackRecyclingInsect,
             ComputeUnitCode::F_INSECT_RECYCLE_MACHINE_GET_BACK_RECYCLING_INSECT)
    .Uses({kRecyclingListId, kHandInTimesId});

}  // namespace
}  // namespace rules::logic
