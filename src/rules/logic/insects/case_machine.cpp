// The machine in whose slots locked insect cases wait until they can be opened.
#include "rules/logic/base/game_unit.h"
#include "rules/table/insects.schema.h"

namespace rules::logic {
namespace {

/// By slot; a free slot has no entry.
using CaseMap = Dictionary<int64_t, Resource>;
constexpr Tid kCaseMapId = DynamicPropertyCode::INSECT_CASE_MACHINE_UNLOCKING_INSECT_CASE_MAP;
// The slot is the key in the map and the position in this list. Only the map tells whether a slot
// is taken; a time may remain here for a free one.
constexpr Tid kCaseTimesId = DynamicPropertyCode::INSECT_CASE_MACHINE_INSECT_CASE_START_UNLOCK_TIME_LIST;

// What the two later steps need to know about a waiting case. The time is kept as a Ref, not a
// number, because opening the case writes 0 through it.
struct UnlockingCase {
  const LockInsectCaseInfoTable& kind;
  Ref<Int64> startTime;
};

// Fails the step unless the slot has a case, that case's kind has a table row, and the slot has a
// start time. Callers can therefore use both members unchecked.
UnlockingCase RequireCaseIn(const ComputeUnitParam& param, int64_t slot) {
  const Ref<Resource> held =
      Require(param.RequireDynamicProperty<CaseMap>(kCaseMapId)->GetItem(slot), "case in the slot");
  const auto startTimes = param.RequireDynamicProperty<List<Int64>>(kCaseTimesId);
  return {RequireRow<LockInsectCaseInfoTable>(held->Tid()),
          Require(startTimes->GetItem(ToInt32(slot)), "start time of the slot")};
}

class CUFInsectCaseMachineStartUnlockInsectCase : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    // An initial capacity of 2 with an extension of 1 gives 3, so slots 0 to 2 are accepted and
    // slot 3 is refused.
    const int64_t capacity = param.RequireStaticValue<int64_t>(role::INITIAL_CAPACITY) +
                             ValueOf(param.GetDynamicProperty<Int64>(DynamicPropertyCode::EXTEND_QUEUE_COUNT));
    const int32_t slot = ToInt32(param.GetMemory<int64_t>(role::INDEX));
    if (slot < 0 || slot >= capacity) return Fail();
    const auto locked = param.RequireMemory<Ref<Resource>>(role::INSECT_CASE_RESOURCE);
    const auto cases = param.GetOrCreateDynamicProperty<CaseMap>(kCaseMapId);
    const auto startTimes = param.GetOrCreateDynamicProperty<List<Int64>>(kCaseTimesId);
    // Checked before anything is written, so a refused request leaves the waiting case and its
    // start time as they were.
    if (cases->ContainsKey(slot)) return Fail();

    cases->SetItem(slot, locked);
    while (startTimes->Count() < slot) startTimes->AddItem(Int64::New(0));
    // Milliseconds, on the same clock that the remaining time and the opening are measured
    // against.
    startTimes->SetItem(slot, param.nowMillisecond);
    return Success;
  }
};
COMPUTE_UNIT(CUFInsectCaseMachineStartUnlockInsectCase, ComputeUnitCode::F_INSECT_CASE_MACHINE_START_UNLOCK_INSECT_CASE)
    .Uses({kCaseMapId, kCaseTimesId, DynamicPropertyCode::EXTEND_QUEUE_COUNT});

/// Unlike the opening, this goes by the whole seconds of the unlock time.
class CUFInsectCaseMachineInsectCaseRemainingUnlockTime : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto slot = param.GetMemory<int64_t>(role::INDEX);
    const auto [kind, startTime] = RequireCaseIn(param, slot);
    const int64_t end = SaturatingAdd(startTime->Value(), SaturatingMultiply(ToInt64(kind.unlock_time_s), 1000));
    // Taking the later of the end and now keeps the result from going below 0. With a start at
    // 10,000 and 2 seconds to wait, the end is 12,000: at 11,500 the answer is 500, and at 13,000
    // it is 0.
    param.SetMemory(role::REMAINING_UNLOCK_TIME, std::max(end, param.nowMillisecond) - param.nowMillisecond);
    return Success;
  }
};
COMPUTE_UNIT(CUFInsectCaseMachineInsectCaseRemainingUnlockTime,
             ComputeUnitCode::F_INSECT_CASE_MACHINE_INSECT_CASE_REMAINING_UNLOCK_TIME)
    .Uses({kCaseMapId, kCaseTimesId});

class CUFInsectCaseMachineOpenLockInsectCase : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto slot = param.GetMemory<int64_t>(role::INDEX);
    const auto [kind, startTime] = RequireCaseIn(param, slot);
    // The exact end already counts as done: with a start at 10,000 and 2 seconds to wait, 11,999
    // is refused and 12,000 opens.
    if (kind.unlock_time_s * 1000 + startTime->Value() > param.nowMillisecond) return Fail();
    // The content comes before the removal, so if it cannot be made the step fails with the case
    // still in its slot.
    StageResources(param, {RequireNewResource(kind.resource)});
    // Removing the entry is what frees the slot for the next start. The map needs no null check,
    // since RequireCaseIn has just found the case in it.
    param.GetDynamicProperty<CaseMap>(kCaseMapId)->DelItem(slot);
    // Zeroed, not deleted: deleting would move the times of all later slots down by one.
    startTime->SetValue(0);
    return Success;
  }
};
COMPUTE_UNIT(CUFInsectCaseMachineOpenLockInsectCase, ComputeUnitCode::F_INSECT_CASE_MACHINE_OPEN_LOCK_INSECT_CASE)
    .Uses({kCaseMapId, kCaseTimesId});

}  // namespace
}  // namespace rules::logic
