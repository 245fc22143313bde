// Units for the resources that an entity holds in its properties: a single one, or one in each numbered slot. Whatever
// is displaced is staged, for an output unit to give back.
#include "tarnwick/compute_unit/base/package_unit.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"

namespace tarnwick {
namespace {

constexpr Tid kHeldResource = DynamicPropertyCode::RESOURCE_HANDLE_RESOURCE;
constexpr Tid kHeldResourceMap = DynamicPropertyCode::RESOURCE_HANDLE_INTEGER_RESOURCE_MAP;
using ResourceSlots = Dictionary<int64_t, Resource>;

// Storing over a resource would copy into it, so the old one is deleted first.

struct HoldResource : FamilyUnit {
  using FamilyUnit::FamilyUnit;

  Status Run(ComputeUnitParam& param) override {
    const Ref<Resource> resource = HasSlot(role::RESOURCE) ? RequireInput<Ref<Resource>>(param, role::RESOURCE)
                                                           : RequireNewResource(Read<Tid>(param, role::RESOURCE_TID));
    const Ref<Resource> displaced = param.GetDynamicProperty<Resource>(m_Target);
    if (Same(displaced, resource)) return Success;
    if (displaced) StageResources(param, {displaced});
    param.DeleteDynamicProperty(m_Target);
    param.SetDynamicProperty(m_Target, resource);
    return Success;
  }
};

struct HoldResourceInSlot : FamilyUnit {
  using FamilyUnit::FamilyUnit;

  Status Run(ComputeUnitParam& param) override {
    const auto key = Read<int64_t>(param, role::KEY);
    const Ref<Resource> resource = HasSlot(role::RESOURCE) ? RequireInput<Ref<Resource>>(param, role::RESOURCE)
                                                           : RequireNewResource(Read<Tid>(param, role::TID));
    const Ref<ResourceSlots> slots = param.GetOrCreateDynamicProperty<ResourceSlots>(m_Target);
    if (Same(slots->GetItem(key), resource)) return Success;
    if (const Ref<Resource> displaced = slots->DelItem(key)) StageResources(param, {displaced});
    slots->SetItem(key, resource);
    return Success;
  }
};

/// The resources are used up, and not given back.
class CUResourceHandleDynamicPropertyMapClear : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    if (const Ref<ResourceSlots> slots = param.GetDynamicProperty<ResourceSlots>(kHeldResourceMap)) slots->Clear();
    return Success;
  }
};
COMPUTE_UNIT(CUResourceHandleDynamicPropertyMapClear, ComputeUnitCode::RESOURCE_HANDLE_DYNAMIC_PROPERTY_MAP_CLEAR)
    .Uses({kHeldResourceMap});

/// Up to the extra's maximum, if it has one.
struct RaiseHeldExtra : FamilyUnit {
  using FamilyUnit::FamilyUnit;

  Status Run(ComputeUnitParam& param) override {
    const Ref<Resource> held = param.GetDynamicProperty<Resource>(m_Target);
    if (!held) return Refuse(role::RESOURCE_NOT_EXIST);
    const auto amount = Read<int64_t>(param, role::VALUE);
    if (amount <= 0) return Success;
    const auto extraId = Read<int64_t>(param, role::PROPERTY_ID);
    const auto rules = ResourceManager::ExternalAction();
    const int64_t maximum = rules ? rules->GetResourceExtraMax(held->Tid(), extraId) : 0;
    const int64_t raised = SaturatingAdd(ValueOf(Cast<Int64>(held->GetExtra(extraId))), amount);
    held->SetExtra(extraId, maximum == 0 ? raised : std::min(raised, maximum));
    return Success;
  }
};

/// Down to 0. It succeeds when nothing is held.
struct LowerHeldExtra : FamilyUnit {
  using FamilyUnit::FamilyUnit;

  Status Run(ComputeUnitParam& param) override {
    const auto amount = Read<int64_t>(param, role::VALUE);
    if (amount <= 0) return Success;
    const auto extraId = Read<int64_t>(param, role::PROPERTY_ID);
    if (const Ref<Resource> held = param.GetDynamicProperty<Resource>(m_Target)) {
      held->SetExtra(extraId, std::max(ValueOf(Cast<Int64>(held->GetExtra(extraId))), amount) - amount);
    }
    return Success;
  }
};

/// "CUResourceHandleDynamicPropertySetting" is RESOURCE_HANDLE_DYNAMIC_PROPERTY_SETTING, and each has its twin
/// "ForMemory".
ON_LOAD(HeldResourceUnits) {
  const auto codes = ComputeUnitCode::Numbers();
  DeclareOn<HoldResource>(codes, kHeldResource, "CUResourceHandleDynamicPropertySetting", true);
  DeclareOn<HoldResourceInSlot>(codes, kHeldResourceMap, "CUResourceHandleDynamicPropertyMapSetting", true);
  DeclareOn<RaiseHeldExtra>(codes, kHeldResource, "CUResourceHandleDynamicPropertyResourcePropertyAdd", true);
  DeclareOn<LowerHeldExtra>(codes, kHeldResource, "CUResourceHandleDynamicPropertyResourcePropertyDeduct", true);
}

}  // namespace
}  // namespace tarnwick
