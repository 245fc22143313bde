/*
 * Works out, tests and takes off durability. One unit turns the time since the last update into an
 * increment and leaves it in memory, without applying it. Another compares the durability property
 * with a needed amount and changes nothing. The third takes wear from a tool's own extra data, so
 * it does not touch the property that the second one reads.
 */
#include "rules/logic/base/game_unit.h"
#include "tarnwick/compute_unit/base/held_amount.h"

namespace rules::logic {
namespace {

class CUDurabilityCalculateIncrementByTime : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const double velocity = Read<double>(param, role::VELOCITY_COEFFICIENT) * Read<double>(param, role::VELOCITY);
    const int64_t elapsed = param.nowMillisecond - Read<int64_t>(param, role::LAST_UPDATE_TIME_MS);
    // The elapsed time is in milliseconds, so the velocity is per millisecond: 0.5 * 0.002 over
    // 10000 ms gives 10.
    param.SetMemory(role::INCREMENT, velocity * static_cast<double>(elapsed));
    return Success;
  }
};
COMPUTE_UNIT(CUDurabilityCalculateIncrementByTime, ComputeUnitCode::DURABILITY_CALCULATE_INCREMENT_BY_TIME);

class CUDurabilityCheck : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto needed = Read<int64_t>(param, role::VALUE);
    const Ref<Int64> durability = param.GetDynamicProperty<Int64>(tarnwick::DynamicPropertyCode::DURABILITY);
    // Exactly the needed amount is enough; an absent property fails, even when 0 is needed.
    return SucceedIf(durability && durability->Value() >= needed);
  }
};
COMPUTE_UNIT(CUDurabilityCheck, ComputeUnitCode::DURABILITY_CHECK).Uses({tarnwick::DynamicPropertyCode::DURABILITY});

/// Wears a tool, and lists its uid if it has.
class CUResourceHandleDurabilityReduceForMemory : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto wear = Read<int64_t>(param, role::VALUE);
    const auto tool = Read<Ref<Resource>>(param, role::RESOURCE);
    const Ref<Int64> durability =
        tool ? Cast<Int64>(tool->GetExtra(tarnwick::ResourcePropertyCode::DURABILITY)) : nullptr;
    // Negative wear would otherwise add durability.
    if (wear < 0 || !durability) return Fail();
    if (!TakeIfHeld(durability, wear)) {
      param.SetMemory(role::UID_LIST, std::vector<Uid>());
      return Refuse(role::DURABILITY_DEFICIENCY);
    }
    param.SetMemory(role::UID_LIST, std::vector<Uid>{tool->Uid()});
    return Success;
  }
};
COMPUTE_UNIT(CUResourceHandleDurabilityReduceForMemory, ComputeUnitCode::RESOURCE_HANDLE_DURABILITY_REDUCE_FOR_MEMORY);

}  // namespace
}  // namespace rules::logic
