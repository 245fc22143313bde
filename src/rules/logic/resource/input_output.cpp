#include "rules/logic/base/game_unit.h"
#include "tarnwick/compute_unit/resource/timed_wait.h"

namespace rules::logic {
namespace {

/// Takes the counts once, and then waits: the wait is run again at every look, and taking the counts at each would
/// charge the player again each time. Linked properties play no part.
class CUResourceHandleInputForTidCountMap : public CUResourceHandleInputTime {
  Status Run(ComputeUnitParam& param) override {
    if (!param.resuming && !Take(param)) return Refuse(role::RESOURCE_DEFICIENCY);
    return CUResourceHandleInputTime::Run(param);
  }

  bool Take(const ComputeUnitParam& param) const {
    const Tid containerTid = Read<Tid>(param, role::CONTAINER);
    const auto counts = RequireInput<CountMap>(param, role::RESOURCE_TID_COUNT_MAP);
    // The counts are often the client's.
    if (std::ranges::any_of(counts, [](const auto& entry) { return entry.second < 0; })) return false;
    return Inventory().Change(containerTid, {.subTidMap = BuffedInput(param, counts)});
  }
};
COMPUTE_UNIT(CUResourceHandleInputForTidCountMap, ComputeUnitCode::RESOURCE_HANDLE_INPUT_FOR_TID_COUNT_MAP);

/// Delivers what is staged. Resources of the listed types come last, and may be left over when the container is full.
class CuResourceHandleOutputDisposable : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const Tid containerTid = Read<Tid>(param, role::CONTAINER);
    const auto isDisposable = [types =
                                   param.Read<std::vector<Tid>>(Slot(role::TYPE_LIST))](const Ref<Resource>& stack) {
      return std::ranges::any_of(types, [&](Tid type) { return IsOfResourceType(stack->Tid(), type); });
    };

    ResourceArray stacks = StagedOutput(*param.flowRunning);
    SwapToTheBack(stacks, isDisposable);
    stacks = PrepareDelivery(param, std::move(stacks));
    ClearStagedOutput(param);
    if (!Inventory().Change(containerTid, {.addList = std::move(stacks)}, /*allowPartialAdd=*/true)) return Fail();

    const ResourceArray leftOver = Inventory().RemainResourceList();
    if (!std::ranges::all_of(leftOver, isDisposable)) return Refuse(role::RESOURCE_FULL);
    param.SetMemory(role::REMAIN_RES_LIST, leftOver);
    return Success;
  }

  /// A partition, written out because the order that it leaves decides what fits.
  static void SwapToTheBack(ResourceArray& stacks, const auto& belongsThere) {
    for (auto front = stacks.begin(), back = stacks.end(); front < back; ++front) {
      if (!belongsThere(*front)) continue;
      --back;
      while (front < back && belongsThere(*back)) --back;
      std::iter_swap(front, back);
    }
  }
};
COMPUTE_UNIT(CuResourceHandleOutputDisposable, ComputeUnitCode::RESOURCE_HANDLE_OUTPUT_DISPOSABLE);

class CuResourceHandleOutputDisposableForMemory : public CuResourceHandleOutputDisposable {};
COMPUTE_UNIT(CuResourceHandleOutputDisposableForMemory, ComputeUnitCode::RESOURCE_HANDLE_OUTPUT_DISPOSABLE_FOR_MEMORY);

/// Keeps what such a delivery has left over, in place of what the last one did.
class CUSetRemainResourcesToList : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto kept =
        param.GetOrCreateDynamicProperty<List<Resource>>(DynamicPropertyCode::G_UNACQUIRED_INSECT_CASE_LIST);
    kept->Clear();
    kept->AddItems(RequireInput<ResourceArray>(param, role::REMAIN_RES_LIST));
    return Success;
  }
};
COMPUTE_UNIT(CUSetRemainResourcesToList, ComputeUnitCode::SET_REMAIN_RESOURCES_TO_LIST)
    .Uses({DynamicPropertyCode::G_UNACQUIRED_INSECT_CASE_LIST});

}  // namespace
}  // namespace rules::logic
