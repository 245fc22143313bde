// Units that work on stacks, in memory or in a container.
#include "rules/logic/base/game_unit.h"
#include "rules/structure/resource_utility.h"
#include "tarnwick/compute_unit/value/client_param.h"

namespace rules::logic {
namespace {

// Works on the first entry of the chosen map only and ignores the others. The empty check has to
// come first, because begin() of an empty map has no entry to read.
class CUResourceHandleExtractForUidCountMapFirstByMemory : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto chosen = Read<CountMap>(param, role::RESOURCE_UID_COUNT_MAP);
    if (chosen.Empty()) return Fail();
    const auto& [uid, count] = *chosen.begin();
    const Ref<Resource> part = PartOfStackIn(Read<Tid>(param, role::CONTAINER_TID), uid, count);
    if (!part) return Refuse(role::RESOURCE_UID_NOT_EXIST, uid);
    param.SetMemory(role::RESOURCE, part);
    return Success;
  }
};
COMPUTE_UNIT(CUResourceHandleExtractForUidCountMapFirstByMemory,
             ComputeUnitCode::RESOURCE_HANDLE_EXTRACT_FOR_UID_COUNT_MAP_FIRST_BY_MEMORY);

// The logic package's unit, under the game's code for the twin that takes its map from memory.
ON_LOAD(ExtractForUidCountMapForMemory) {
  DeclareUnit<tarnwick::CUResourceHandleExtractForUidCountMap>(
      "CUResourceHandleExtractForUidCountMapForMemory",
      ComputeUnitCode::RESOURCE_HANDLE_EXTRACT_FOR_UID_COUNT_MAP_FOR_MEMORY);
}

/// Into stacks of one: each given stack itself, followed by its loose copies.
class CUResourceSplit : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    ResourceArray singles;
    for (const Ref<Resource>& stack : Read<ResourceArray>(param, role::RESOURCES)) {
      singles.push_back(stack);
      // The copies come before SetCount, which overwrites the count that says how many are needed.
      // A stack of 3 becomes itself and two copies, each of 1. The given stack is changed in
      // place, so others who hold it see the new count too.
      for (int64_t copies = stack->Count() - 1; copies > 0; --copies) singles.push_back(PartOfStack(stack, 1));
      stack->SetCount(1);
    }
    if (singles.empty()) return Fail();
    param.SetMemory(role::RESOURCE_LIST, std::move(singles));
    return Success;
  }
};
COMPUTE_UNIT(CUResourceSplit, ComputeUnitCode::RESOURCE_HANDLE_SPLIT);

// Sums up stacks of a single kind: counts of 3 and 4 leave their TID and a total of 7. An empty or
// mixed list fails before anything is put in memory.
class CUResourceListCalcTidAndCount : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto stacks = Read<ResourceArray>(param, role::RESOURCES);
    if (stacks.empty()) return Fail();
    int64_t total = 0;
    for (const Ref<Resource>& stack : stacks) {
      if (stack->Tid() != stacks.front()->Tid()) return Fail();
      total = SaturatingAdd(total, stack->Count());
    }
    param.SetMemory(role::RES_TID, stacks.front()->Tid());
    param.SetMemory(role::RES_COUNT, total);
    return Success;
  }
};
COMPUTE_UNIT(CUResourceListCalcTidAndCount, ComputeUnitCode::RESOURCE_LIST_CALC_TID_AND_COUNT);

/// Fills each stack of a container from the later ones of its kind.
class CUResourceHandleMerge : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const Ref<ResourceContainer> container = Inventory().GetResourceContainer(Read<Tid>(param, role::CONTAINER_TID));
    // Without a container there is nothing to merge, and that counts as done.
    if (!container) return Success;
    // The count is read again on each pass, because FillUp deletes the stacks that it empties. It
    // deletes only behind the index, so the stacks already filled keep their places.
    for (int index = 0; index < container->Resources()->Count(); ++index) FillUp(*container->Resources(), index);
    return Success;
  }

  // With a limit of 10 and counts of 4, 3 and 8 of one kind, the first stack takes all 3 and then
  // 3 of the 8. The middle stack is deleted, and 10 and 5 remain.
  static void FillUp(List<Resource>& stacks, int index) {
    const Ref<Resource> target = stacks.GetItem(index);
    const int64_t limit = ResourceManager::ExternalAction()->GetResourceMaxSuperposition(target->Tid());
    for (int later = index + 1; later < stacks.Count() && target->Count() < limit; ++later) {
      const Ref<Resource> source = stacks.GetItem(later);
      // A stack that is already full is not drawn on, since that would only move the gap from one
      // stack to another.
      if (source->Tid() != target->Tid() || source->Count() >= limit) continue;
      const int64_t moved = std::min(source->Count(), SaturatingSubtract(limit, target->Count()));
      target->SetCount(SaturatingAdd(target->Count(), moved));
      if (moved < source->Count()) {
        source->SetCount(SaturatingSubtract(source->Count(), moved));
      } else {
        // The next stack slides into the freed place, so the index steps back and the loop's
        // increment lands on it. Otherwise that stack would be skipped.
        stacks.DelItem(later--);
      }
    }
  }
};
COMPUTE_UNIT(CUResourceHandleMerge, ComputeUnitCode::RESOURCE_HANDLE_MERGE);

/// Raises an extra, up to its maximum if it has one.
class CUResourceHandlePropertyAddForMemory : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto stack = RequireInput<Ref<Resource>>(param, role::RESOURCE);
    const auto amount = Read<int64_t>(param, role::VALUE);
    // Nothing to add counts as success, and a negative amount is never subtracted.
    if (amount <= 0) return Success;
    const auto extraId = Read<int64_t>(param, role::PROPERTY_ID);
    const int64_t raised = SaturatingAdd(ValueOf(Cast<Int64>(stack->GetExtra(extraId))), amount);
    const auto rules = ResourceManager::ExternalAction();
    const int64_t most = rules ? rules->GetResourceExtraMax(stack->Tid(), extraId) : 0;
    // A maximum of 0 means no limit, which is also what applies without resource rules. Raising 90
    // by 20 gives 100 under a maximum of 100, and 110 under a maximum of 0.
    stack->SetExtra(extraId, most == 0 ? raised : std::min(raised, most));
    return Success;
  }
};
COMPUTE_UNIT(CUResourceHandlePropertyAddForMemory, ComputeUnitCode::RESOURCE_HANDLE_PROPERTY_ADD_FOR_MEMORY);

class CUResourcePropertyMaxValue : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    param.SetMemory(role::MAX_VALUE, ResourceUtility::GetPropertyMaxValue(Read<Tid>(param, role::RESOURCE_TID),
                                                                          Read<int64_t>(param, role::PROPERTY)));
    return Success;
  }
};
COMPUTE_UNIT(CUResourcePropertyMaxValue, ComputeUnitCode::RESOURCE_PROPERTY_MAX_VALUE);

// Enlarges a container by an amount. The setters take the whole new capacity and not the
// difference, so the current one is read first: 20 with 5 to add passes on 25.
class CUResourceHandleResourceContainerCapacityAdd : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const Tid containerTid = Read<Tid>(param, role::CONTAINER);
    const int64_t capacity =
        SaturatingAdd(Inventory().GetCapacity(containerTid)->Value(), Read<int64_t>(param, role::ADD_VALUE));
    const auto rules = Require(ResourceManager::ExternalAction(), "resource rules");
    // Currency containers have a setter of their own, so the rules are asked which kind this is.
    // They are required for that reason, and the result of the chosen setter decides whether the
    // step succeeds.
    return SucceedIf(rules->IsCurrencyContainer(containerTid)
                         ? Inventory().SetCurrencyContainerCapacity(containerTid, capacity, false)
                         : Inventory().SetContainerCapacity(containerTid, capacity, false));
  }
};
COMPUTE_UNIT(CUResourceHandleResourceContainerCapacityAdd,
             ComputeUnitCode::RESOURCE_HANDLE_RESOURCE_CONTAINER_CAPACITY_ADD);

ON_LOAD(ContainerClientParam) {
  DeclareClientParam<Int64>("CUClientParamResourceContainerTid", ComputeUnitCode::CLIENT_PARAM_RESOURCE_CONTAINER_TID,
                            role::CLIENT_PARAM, role::CLIENT_PARAM_NOT_INT64);
}

}  // namespace
}  // namespace rules::logic
