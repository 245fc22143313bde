/*
 * Moves resources between a flow's record, the inventory and the entity's properties. Costs and
 * products are first staged in the record, then read back as a change set or as stacks. On the way
 * in or out, resources linked to a dynamic property are split off and settled there; what remains
 * is corrected by buffs and goes to the containers as one change. Linked amounts must be split off
 * before the buffs apply, since they are moved uncorrected.
 */
#include "tarnwick/compute_unit/resource/resource_steps.h"
#include "tarnwick/compute_unit/base/held_amount.h"

#include "tarnwick/compute_unit/base/package_unit.h"
#include "tarnwick/data_structure/deep_copy.h"

namespace tarnwick {
namespace {

/// The dynamic property that keeps the resource in place of a container.
std::optional<Tid> LinkedProperty(Tid resourceTid) {
  IResource* links = GetExternalAction<IResource>();
  if (!links || !links->IsLinkedDynamicProperty(resourceTid)) return std::nullopt;
  return links->GetLinkedDynamicProperty(resourceTid);
}

/// Leaves in `counts` what is for the containers.
bool TakeLinked(ComputeUnitParam& param, CountMap& counts) {
  for (const Tid tid : counts.Keys()) {
    const std::optional<Tid> property = LinkedProperty(tid);
    if (!property) continue;
    // The first property that holds too little ends the loop, and the caller then makes no change
    // to the containers.
    if (!TakeIfHeld(param.GetDynamicProperty<Int64>(*property), counts.At(tid))) return false;
    counts.Remove(tid);
  }
  return true;
}

/// False for a resource that belongs in a container.
bool DeliverLinked(ComputeUnitParam& param, const Resource& resource) {
  const std::optional<Tid> property = LinkedProperty(resource.Tid());
  if (!property) return false;
  // The property is created on the first delivery, and its sum saturates instead of wrapping
  // round.
  const Ref<Int64> held = param.GetOrCreateDynamicProperty<Int64>(*property);
  held->SetValue(SaturatingAdd(held->Value(), resource.Count()));
  return true;
}

/// What no longer fits into its stack is appended, and not corrected again.
void ApplyOutputBuffs(const ComputeUnitParam& param, ResourceArray& resources) {
  if (param.buffMap.Empty()) return;
  // Walking backwards lets a stack be erased without shifting those still to come, and keeps the
  // appended overflow out of the loop's reach. If a stack of 10 is corrected to 15, Add is given
  // the 5 extra, and what it returns joins the end of the list.
  for (auto index = std::ssize(resources) - 1; index >= 0; --index) {
    const Ref<Resource> stack = resources[index];
    const int64_t count =
        TarnwickBuffSettlement::CalcBuffEffectValue(param, BuffTypeCode::RESOURCE_OUTPUT, stack->Count());
    if (count < 1) {
      resources.erase(resources.begin() + index);
    } else if (count > stack->Count()) {
      std::ranges::move(Inventory().Add(stack, count - stack->Count()), std::back_inserter(resources));
    } else {
      stack->SetCount(count);
    }
  }
}

}  // namespace

std::string ResourceName(Tid resourceTid) {
  const auto rules = ResourceManager::ExternalAction();
  return rules ? rules->GetResourceName(resourceTid).value_or("") : "";
}

void StageCount(ComputeUnitParam& param, Tid resourceTid, int64_t count) {
  // Adds to what is staged, so 5 and then 3 of the same kind make 8.
  const auto& counts = param.flowRunning->ResourceTidCountMap();
  counts->SetItem(resourceTid, SaturatingAdd(ValueOf(counts->GetItem(resourceTid)), count));
}

void StageCounts(ComputeUnitParam& param, const CountMap& counts) {
  for (const auto& [tid, count] : counts) StageCount(param, tid, count);
}

void StageResources(ComputeUnitParam& param, const ResourceArray& resources) {
  param.flowRunning->ResourceList()->AddItems(resources);
}

void StageAndHandOn(ComputeUnitParam& param, const ResourceArray& resources) {
  StageResources(param, resources);
  param.SetMemory(role::RESOURCES, resources);
}

void StageAndHandOn(ComputeUnitParam& param, const Ref<Resource>& resource) {
  StageResources(param, {resource});
  param.SetMemory(role::RESOURCE, resource);
}

// Counts become amounts to subtract, and listed tids become kinds to remove entirely. Staged
// stacks are not part of an input.
ResourceChangeSet StagedInput(const FlowRunning& record) {
  return {.subTidMap = ToPlain(record.ResourceTidCountMap()), .delTidList = ToPlain(record.ResourceTidList())};
}

ResourceArray StagedOutput(const FlowRunning& record) {
  // The stacks made from counts are appended to a local array, so the record is unchanged and a
  // second call would make them anew. Callers that deliver must clear it.
  ResourceArray resources = record.ResourceList()->Value();
  std::ranges::move(Inventory().CreateAll(ToPlain(record.ResourceTidCountMap())), std::back_inserter(resources));
  return resources;
}

void ClearStagedOutput(ComputeUnitParam& param) {
  param.flowRunning->ResourceList()->Clear();
  param.flowRunning->ResourceTidCountMap()->Clear();
}

// Removal needs its own pass, since the first one is still walking the map. A count of 1 corrected
// to 0 is dropped; without buffs even a 0 stays.
CountMap BuffedInput(const ComputeUnitParam& param, CountMap counts) {
  if (param.buffMap.Empty()) return counts;
  for (auto& [key, count] : counts) {
    count = TarnwickBuffSettlement::CalcBuffEffectValue(param, BuffTypeCode::RESOURCE_INPUT, count);
  }
  counts.RemoveIf([](const auto& entry) { return entry.second < 1; });
  return counts;
}

// TakeLinked must run first, because it strikes the linked kinds from subTidMap and the containers
// would otherwise be asked for them too. Kinds in delTidList pass through untouched.
bool TakeResources(ComputeUnitParam& param, Tid containerTid, ResourceChangeSet change) {
  if (!TakeLinked(param, change.subTidMap)) return false;
  change.subTidMap = BuffedInput(param, std::move(change.subTidMap));
  return Inventory().Change(containerTid, change);
}

ResourceArray PrepareDelivery(ComputeUnitParam& param, ResourceArray resources) {
  // From the last, as the buffs are: a property that this makes is added after those of later stacks.
  for (auto index = std::ssize(resources) - 1; index >= 0; --index) {
    if (DeliverLinked(param, *resources[index])) resources.erase(resources.begin() + index);
  }
  ApplyOutputBuffs(param, resources);
  return resources;
}

bool DeliverResources(ComputeUnitParam& param, Tid containerTid, ResourceArray resources) {
  return Inventory().Change(containerTid, {.addList = PrepareDelivery(param, std::move(resources))});
}

// A tid of 0 is never passed to Create. It ends in the same throw as a tid that yields no stack,
// so callers need no null check.
Ref<Resource> RequireNewResource(Tid resourceTid) {
  const ResourceArray made = resourceTid != 0 ? Inventory().Create(resourceTid, 1) : ResourceArray();
  if (made.empty()) ThrowMissingInStep("resource [{0}]", resourceTid);
  return made.front();
}

// For 4 out of 10 the result is a new stack of 4, and the source keeps its 10. The extras are
// deep-copied so that changing one on the part leaves the source alone. A count above the stack's
// is not caught here; PartOfStackIn tests that before it calls.
Ref<Resource> PartOfStack(Ptr<Resource> stack, int64_t count) {
  if (count == stack->Count()) return stack;
  if (count < 1) ThrowMissingInStep("a count above 0 for stack [{0}]", stack->Uid());
  const Ref<Resource> part = RequireNewResource(stack->Tid());
  part->SetCount(count);
  for (const auto& [id, extra] : stack->ExtraMap()) part->SetExtra(id, DeepCopy(extra));
  return part;
}

Ref<Resource> PartOfStackIn(Tid containerTid, Uid uid, int64_t count) {
  const Ref<Resource> stack = Inventory().GetResourceFromContainer(uid, containerTid);
  return stack && stack->Count() >= count ? PartOfStack(stack, count) : nullptr;
}

}  // namespace tarnwick
