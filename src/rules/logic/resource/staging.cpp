// Units that add to the resources which a flow has staged, keep them on the entity, or throw them away.
#include "orvanta/resource/resource_utility.h"
#include "rules/logic/base/common_steps.h"

namespace rules::logic {
namespace {

// The two lists on the entity are kept apart: this one is filled by the accumulate unit and
// emptied by the pop, while kHandedOver has its own pair of units to fill and clear it. A pop
// therefore never picks up what was handed over.
constexpr Tid kAccumulated = DynamicPropertyCode::ACCUMULATED_RESOURCE_LIST;
constexpr Tid kHandedOver = tarnwick::DynamicPropertyCode::RESOURCE_HANDLE_RESOURCE_LIST;

class CUResourcePackageParseForMemoryForMultiplier : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto multiplier = Read<int64_t>(param, role::MULTIPLIER);
    // Zero and negative multipliers fail here, before the package is parsed, so a failed run has
    // staged nothing.
    if (multiplier < 1) return Fail();
    CUResourcePackageParse::HandleByPackageTid(param, Read<Tid>(param, role::PACKAGE_ID), /*toResource=*/false,
                                               multiplier);
    return Success;
  }
};
COMPUTE_UNIT(CUResourcePackageParseForMemoryForMultiplier,
             ComputeUnitCode::RESOURCE_PACKAGE_PARSE_FOR_MEMORY_FOR_MULTIPLIER);

/// One for each time that a tid is listed.
class CUResourceHandleCreateByTidList : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    CountMap counts;
    // Repeats become counts, so that CreateAll gets each tid once: the list 7, 7, 9 turns into 7
    // with a count of 2 and 9 with a count of 1.
    for (const Tid tid : RequireInput<std::vector<Tid>>(param, role::LIST)) ++counts[tid];
    StageAndHandOn(param, Inventory().CreateAll(counts));
    return Success;
  }
};
COMPUTE_UNIT(CUResourceHandleCreateByTidList, ComputeUnitCode::RESOURCE_HANDLE_CREATE_BY_TID_LIST);

// It is the server that puts drops into the scene.

class CUResourceDrop : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    // Once the output is cleared, later units in the flow find nothing left to hand on.
    ClearStagedOutput(param);
    return Success;
  }
};
COMPUTE_UNIT(CUResourceDrop, ComputeUnitCode::RESOURCE_HANDLE_DROP);

// Inherits Run unchanged, so here it differs from the plain drop only in its code.
class CUResourceDropIgnorePickup : public CUResourceDrop {};
COMPUTE_UNIT(CUResourceDropIgnorePickup, ComputeUnitCode::RESOURCE_HANDLE_DROP_IGNORE_PICKUP);

class CUResourceHandleDropShipMainExp : public EmptyStep {};
COMPUTE_UNIT(CUResourceHandleDropShipMainExp, ComputeUnitCode::RESOURCE_HANDLE_DROP_SHIP_MAIN_EXP);

/// Moves the staged counts onto the entity, where they last until a later run pops them.
class CUAccumulateResource : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    // A reference to the flow's own map, not a copy, so the Clear below empties what the flow has
    // staged. Only the counts move; the flow's ResourceList is left as it is.
    const Ref<Counts>& staged = param.flowRunning->ResourceTidCountMap();
    orvanta::ResourceUtility::AddResource(param.GetOrCreateDynamicProperty<List<Resource>>(kAccumulated),
                                          Inventory().CreateAll(ToPlain(staged)));
    // This has to follow CreateAll, which still reads the counts. Without it the same resources
    // would be both on the entity and staged in the flow, and would count twice.
    staged->Clear();
    return Success;
  }
};
COMPUTE_UNIT(CUAccumulateResource, ComputeUnitCode::ACCUMULATE_RESOURCE).Uses({kAccumulated});

class CUAccumulatedResourcePop : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    // Only the tid and the count of each stack go back to the flow. The uids are lost with the
    // list.
    for (const Ref<Resource>& stack : ToPlain(param.GetDynamicProperty<List<Resource>>(kAccumulated))) {
      StageCount(param, stack->Tid(), stack->Count());
    }
    // Deleted after the loop has read it, so that a second pop does not stage the same stacks
    // again.
    param.DeleteDynamicProperty(kAccumulated);
    return Success;
  }
};
COMPUTE_UNIT(CUAccumulatedResourcePop, ComputeUnitCode::ACCUMULATED_RESOURCE_POP).Uses({kAccumulated});

// Reports the accumulated stacks by uid, where the pop stages them by tid. It leaves the list on
// the entity, so a flow that uses both must run this one before the pop deletes the property.
class CUAccumulatedResourceToClient : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    CountMap counts;
    for (const Ref<Resource>& stack : ToPlain(param.GetDynamicProperty<List<Resource>>(kAccumulated))) {
      counts.Add(stack->Uid(), stack->Count());
    }
    // With nothing accumulated the memory is not written at all, so a reader of this role must
    // cope with its absence.
    if (!counts.Empty()) param.SetMemory(role::RESOURCE_UID_COUNT_MAP, std::move(counts));
    return Success;
  }
};
COMPUTE_UNIT(CUAccumulatedResourceToClient, ComputeUnitCode::ACCUMULATED_RESOURCE_TO_CLIENT).Uses({kAccumulated});

/// Moves all that is staged onto the entity, the counts first.
class CUResourceHandleDynamicPropertySettingForResourceList : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto kept = param.GetOrCreateDynamicProperty<List<Resource>>(kHandedOver);
    // Both the counts and the finished stacks are taken into locals before ClearStagedOutput,
    // which throws away what they are read from. Moving the clear up would lose them.
    const ResourceArray made = Inventory().CreateAll(ToPlain(param.flowRunning->ResourceTidCountMap()));
    const ResourceArray stacks = param.flowRunning->ResourceList()->Value();
    ClearStagedOutput(param);
    orvanta::ResourceUtility::AddResource(kept, made);
    orvanta::ResourceUtility::AddResource(kept, stacks);
    return Success;
  }
};
COMPUTE_UNIT(CUResourceHandleDynamicPropertySettingForResourceList,
             ComputeUnitCode::RESOURCE_HANDLE_DYNAMIC_PROPERTY_SETTING_FOR_RESOURCE_LIST)
    .Uses({kHandedOver});

class CUResourceHandleDynamicPropertyClearForResourceList : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    // Empties the list but keeps the property. An entity that was never handed anything has no
    // list, and this still succeeds without creating one.
    if (const auto kept = param.GetDynamicProperty<List<Resource>>(kHandedOver)) kept->Clear();
    return Success;
  }
};
COMPUTE_UNIT(CUResourceHandleDynamicPropertyClearForResourceList,
             ComputeUnitCode::RESOURCE_HANDLE_DYNAMIC_PROPERTY_CLEAR_FOR_RESOURCE_LIST)
    .Uses({kHandedOver});

// Deletes a whole property instead of emptying a list. The property is fixed at declaration, so
// one class serves several codes.
class ForgetKeptResources : public FamilyUnit {
 public:
  using FamilyUnit::FamilyUnit;

 private:
  Status Run(ComputeUnitParam& param) override {
    param.DeleteDynamicProperty(m_Target);
    return Success;
  }
};

ON_LOAD(ForgetKeptResourcesUnits) {
  DeclareOn<ForgetKeptResources>(kAccumulated, "CUAccumulatedResourceClear",
                                 ComputeUnitCode::ACCUMULATED_RESOURCE_CLEAR);
  // This target is RESOURCE_HANDLE_RESOURCE, a different property from the list behind
  // kHandedOver, which this unit does not touch.
  DeclareOn<ForgetKeptResources>(tarnwick::DynamicPropertyCode::RESOURCE_HANDLE_RESOURCE,
                                 "CUResourceHandleDynamicPropertyDelete",
                                 ComputeUnitCode::RESOURCE_HANDLE_DYNAMIC_PROPERTY_DELETE);
}

}  // namespace
}  // namespace rules::logic
