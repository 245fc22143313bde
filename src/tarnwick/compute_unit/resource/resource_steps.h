// What units do with resources. A flow first stages what it will take or give in its record; an input or an output unit
// then carries that out. See docs/logic/crafting.md.
#pragma once

#include "orvanta/resource/resource_manager.h"
#include "tarnwick/compute_unit/base/family_unit.h"

namespace tarnwick {

inline ResourceManager& Inventory() { return *ResourceManager::Instance(); }
/// For the text of an error; empty when the resource has none.
std::string ResourceName(Tid resourceTid);

/// Adds to the counts that the next input unit takes, or the next output unit makes.
void StageCount(ComputeUnitParam& param, Tid resourceTid, int64_t count);
void StageCounts(ComputeUnitParam& param, const CountMap& counts);
/// Adds to the stacks that the next output unit delivers.
void StageResources(ComputeUnitParam& param, const ResourceArray& resources);
/// The same, and hands them on to the flow's memory: several under role::RESOURCES, one under role::RESOURCE.
void StageAndHandOn(ComputeUnitParam& param, const ResourceArray& resources);
void StageAndHandOn(ComputeUnitParam& param, const Ref<Resource>& resource);

/// The staged counts and whole kinds, as a change that takes them.
ResourceChangeSet StagedInput(const FlowRunning& record);
/// The staged stacks, and new ones for the staged counts.
ResourceArray StagedOutput(const FlowRunning& record);
/// Forgets those stacks and counts.
void ClearStagedOutput(ComputeUnitParam& param);

/// Costs, by tid or by uid, as the run's input buffs correct them. Those that come to nothing are left out.
CountMap BuffedInput(const ComputeUnitParam& param, CountMap counts);
/// Makes the change, whose counts by tid come from their linked properties, or else under the input buffs from the
/// container. False when something is lacking.
bool TakeResources(ComputeUnitParam& param, Tid containerTid, ResourceChangeSet change);
/// Adds linked resources to their properties, and gives the other stacks as the output buffs correct them.
ResourceArray PrepareDelivery(ComputeUnitParam& param, ResourceArray resources);
/// The same, and adds those to the container. False unless all fit.
bool DeliverResources(ComputeUnitParam& param, Tid containerTid, ResourceArray resources);

/// A new stack of one; the step fails when there is no such resource.
Ref<Resource> RequireNewResource(Tid resourceTid);
/// `count` of a stack, which stays as it is: the stack itself if that is all of it, else a loose copy with a new uid.
Ref<Resource> PartOfStack(Ptr<Resource> stack, int64_t count);
/// PartOfStack of the stack `uid` in the container; none unless the container has the stack with at least `count`.
Ref<Resource> PartOfStackIn(Tid containerTid, Uid uid, int64_t count);

/// Stages a package's counts.
class CUResourcePackageParse : public FamilyUnit {
 public:
  /// Stages the package's time and, `multiplier` times over, its contents with the boxes opened: as counts, or with
  /// `toResource` as new stacks. In that case it gives the stacks of the package's last entry, if there is one.
  static std::optional<ResourceArray> HandleByPackageTid(ComputeUnitParam& param, Tid packageTid, bool toResource,
                                                         int64_t multiplier = 1);

  Status Run(ComputeUnitParam& param) override;
};

/// Parts of the stacks that RESOURCE_UID_COUNT_MAP names by uid and count, from the container CONTAINER, as RESOURCES.
/// Whichever uid is lacking, the error names the first.
class CUResourceHandleExtractForUidCountMap : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override;
};

}  // namespace tarnwick
