// Units that fill, rearrange and empty what a flow has staged. None touches the inventory.
#include "tarnwick/compute_unit/base/package_unit.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"

namespace tarnwick {
namespace {

class CUResourceHandleResourceListAddResource : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    // The single stack is wrapped in an array of one, so it takes the same path through
    // StageResources as the array unit below.
    StageResources(param, {RequireInput<Ref<Resource>>(param, role::VALUE)});
    return Success;
  }
};
COMPUTE_UNIT(CUResourceHandleResourceListAddResource, ComputeUnitCode::RESOURCE_HANDLE_RESOURCE_LIST_ADD_BY_RESOURCE);

class CUResourceHandleResourceListAddResources : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    StageResources(param, RequireInput<ResourceArray>(param, role::VALUE));
    return Success;
  }
};
COMPUTE_UNIT(CUResourceHandleResourceListAddResources, ComputeUnitCode::RESOURCE_HANDLE_RESOURCE_LIST_ADD_BY_RESOURCES);

// Empties the staged time, tids, counts and stacks together, so that nothing staged earlier
// reaches the next input or output unit. The stash is a list of its own and keeps its stacks.
class CUResourceHandleResourceListClear : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const FlowRunning& record = *param.flowRunning;
    record.ResourceTime()->SetValue(0);
    record.ResourceTidList()->Clear();
    record.ResourceTidCountMap()->Clear();
    record.ResourceList()->Clear();
    return Success;
  }
};
COMPUTE_UNIT(CUResourceHandleResourceListClear, ComputeUnitCode::RESOURCE_HANDLE_RESOURCE_LIST_CLEAR);

// The stash.

ResourceArray MoveAllStacks(List<Resource>& from, List<Resource>& to) {
  // The stacks are held in a local array because the source list is emptied before they are
  // returned. With three stacks in `from` and two already in `to`, the caller gets back the three
  // that moved, not all five.
  ResourceArray moved = from.Value();
  to.AddItems(moved);
  from.Clear();
  return moved;
}

// Sets the staged stacks aside, so that an output unit run in between does not deliver them.
// RESOURCES receives just the stacks moved by this run, and an empty array when nothing was
// staged. Staged time and counts stay where they are.
class CUResourceStashFromRunningFlow : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const FlowRunning& record = *param.flowRunning;
    param.SetMemory(role::RESOURCES, MoveAllStacks(*record.ResourceList(), *record.StashResourceList()));
    return Success;
  }
};
COMPUTE_UNIT(CUResourceStashFromRunningFlow, ComputeUnitCode::RESOURCE_STASH_FROM_RUNNING_FLOW);

// The way back: stashed stacks join whatever has been staged since, and the stash is left empty,
// so a second run moves nothing.
class CUResourceStashToRunningFlow : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const FlowRunning& record = *param.flowRunning;
    param.SetMemory(role::RESOURCES, MoveAllStacks(*record.StashResourceList(), *record.ResourceList()));
    return Success;
  }
};
COMPUTE_UNIT(CUResourceStashToRunningFlow, ComputeUnitCode::RESOURCE_STASH_TO_RUNNING_FLOW);

class CUResourceStashClear : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    // Drops only what was set aside; the stacks in ResourceList are still staged.
    param.flowRunning->StashResourceList()->Clear();
    return Success;
  }
};
COMPUTE_UNIT(CUResourceStashClear, ComputeUnitCode::RESOURCE_STASH_CLEAR);

// New stacks.

class CUResourceHandleCreateByTid : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    // This comes before any staging, so an unknown tid fails the step with the record unchanged.
    const Ref<Resource> made = RequireNewResource(Read<Tid>(param, role::TID));
    StageAndHandOn(param, made);
    return Success;
  }
};
COMPUTE_UNIT(CUResourceHandleCreateByTid, ComputeUnitCode::RESOURCE_HANDLE_CREATE_BY_TID);

class CUResourceHandleCreateByTidCount : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    // Create gives an array, which selects the StageAndHandOn that writes role::RESOURCES. Later
    // steps must read that role even when one stack was made, unlike after
    // CUResourceHandleCreateByTid, which writes role::RESOURCE.
    const ResourceArray made = Inventory().Create(Read<Tid>(param, role::TID), Read<int64_t>(param, role::COUNT));
    StageAndHandOn(param, made);
    return Success;
  }
};
COMPUTE_UNIT(CUResourceHandleCreateByTidCount, ComputeUnitCode::RESOURCE_HANDLE_CREATE_BY_TID_COUNT);

class CUResourceHandleCreateByTidCountMap : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    // The stacks for the whole map are made first and staged in one go, so RESOURCES holds them
    // all together.
    const ResourceArray made = Inventory().CreateAll(RequireInput<CountMap>(param, role::MAP));
    StageAndHandOn(param, made);
    return Success;
  }
};
COMPUTE_UNIT(CUResourceHandleCreateByTidCountMap, ComputeUnitCode::RESOURCE_HANDLE_CREATE_BY_TID_COUNT_MAP);

/// Replaces the boxes among the staged stacks with their contents.
class CUResourceHandleBoxOpen : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    // The boxes are opened in a local array, so the staged list keeps its old content until the
    // result is ready.
    ResourceArray stacks = param.flowRunning->ResourceList()->Value();
    Inventory().OpenBox(stacks);
    const Ref<List<Resource>>& staged = param.flowRunning->ResourceList();
    // The local array still holds the stacks that were not boxes. Without this clear they would be
    // staged a second time next to the old ones.
    staged->Clear();
    // One by one: whoever follows the list hears a change for each stack staged.
    for (const Ref<Resource>& stack : stacks) staged->AddItem(stack);
    return Success;
  }
};
COMPUTE_UNIT(CUResourceHandleBoxOpen, ComputeUnitCode::RESOURCE_HANDLE_BOX_OPEN);

}  // namespace
}  // namespace tarnwick
