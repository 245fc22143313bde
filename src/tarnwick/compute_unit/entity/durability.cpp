/*
 * Sets, lowers and raises an entity's durability by the static value VALUE. The number lives in a
 * dynamic property, which each unit must also declare with Uses in order to see it.
 */
#include "tarnwick/compute_unit/base/held_amount.h"
#include "tarnwick/compute_unit/base/package_unit.h"

namespace tarnwick {
namespace {

constexpr Tid kDurability = DynamicPropertyCode::DURABILITY;

class CUDurabilityInitialize : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    // Overwrites whatever value is there, and doesn't need one to exist.
    param.SetDynamicProperty(kDurability, param.RequireStaticValue<int64_t>(role::VALUE));
    return Success;
  }
};
COMPUTE_UNIT(CUDurabilityInitialize, ComputeUnitCode::DURABILITY_INITIALIZE).Uses({kDurability});

class CUDurabilityReduce : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto amount = param.RequireStaticValue<int64_t>(role::VALUE);
    // All or nothing: with 5 held, an amount of 5 leaves 0, while 8 is refused and leaves 5. An
    // absent property is refused with the same error.
    if (!TakeIfHeld(param.GetDynamicProperty<Int64>(kDurability), amount)) {
      return Refuse(role::ENTITY_DURABILITY_DEFICIENCY);
    }
    return Success;
  }
};
COMPUTE_UNIT(CUDurabilityReduce, ComputeUnitCode::DURABILITY_REDUCE).Uses({kDurability});

class CUDurabilityIncrease : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto amount = param.RequireStaticValue<int64_t>(role::VALUE);
    const Ref<Int64> durability = param.GetDynamicProperty<Int64>(kDurability);
    // Unlike initializing, increasing doesn't create the property.
    if (!durability) return Refuse(role::ENTITY_NOT_EXIST_DURABILITY_DYNAMIC_PROPERTY);
    durability->SetValue(SaturatingAdd(durability->Value(), amount));
    return Success;
  }
};
COMPUTE_UNIT(CUDurabilityIncrease, ComputeUnitCode::DURABILITY_INCREASE).Uses({kDurability});

}  // namespace
}  // namespace tarnwick
