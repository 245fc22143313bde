// Units that put stacks of the inventory, or facts about them, into memory. They change nothing.
#include "tarnwick/compute_unit/base/package_unit.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"

namespace tarnwick {
namespace {

// A missing stack is refused before memory is touched, so an earlier RESOURCE stays as it was.
class LookUpUid : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const Tid containerTid = Read<Tid>(param, role::CONTAINER);
    const Uid uid = Read<Uid>(param, role::RESOURCE_UID);
    const Ref<Resource> stack = Inventory().GetResourceFromContainer(uid, containerTid);
    if (!stack) return Refuse(role::RESOURCE_UID_NOT_EXIST, uid);
    param.SetMemory(role::RESOURCE, stack);
    return Success;
  }
};

// Whichever uid is missing, the error names the first.

class LookUpUidList : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const Tid containerTid = Read<Tid>(param, role::CONTAINER);
    const auto uids = RequireInput<std::vector<Uid>>(param, role::RESOURCE_UID_LIST);
    ResourceArray stacks;
    for (const Uid uid : uids) {
      // The result is appended before it is tested, so the array may end in a null for a moment;
      // the return then discards it. front() is reached only inside the loop, where uids has at
      // least one entry.
      stacks.push_back(Inventory().GetResourceFromContainer(uid, containerTid));
      if (!stacks.back()) return Refuse(role::RESOURCE_UID_NOT_EXIST, uids.front());
    }
    param.SetMemory(role::RESOURCES, stacks);
    return Success;
  }
};

// Only the first entry of the map counts; the rest are ignored. An empty map fails without an
// error of its own, and has to be caught before First() is called.
class CUResourceHandleExtractForUidCountMapFirst : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const Tid containerTid = Read<Tid>(param, role::CONTAINER);
    const auto counts = RequireInput<CountMap>(param, role::RESOURCE_UID_COUNT_MAP);
    if (counts.Empty()) return Fail();
    const auto [uid, count] = counts.First();
    const Ref<Resource> part = PartOfStackIn(containerTid, uid, count);
    // PartOfStackIn gives null both for an unknown uid and for a stack smaller than the count, so
    // one error stands for the two cases.
    if (!part) return Refuse(role::RESOURCE_UID_NOT_EXIST, uid);
    param.SetMemory(role::RESOURCE, part);
    return Success;
  }
};
COMPUTE_UNIT(CUResourceHandleExtractForUidCountMapFirst,
             ComputeUnitCode::RESOURCE_HANDLE_EXTRACT_FOR_UID_COUNT_MAP_FIRST);

// Works on a stack that is already in the unit's input, so no container is searched.
class CUResourceHandleExtractTid : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    param.SetMemory(role::TID, RequireInput<Ref<Resource>>(param, role::RESOUECE)->Tid());
    return Success;
  }
};
COMPUTE_UNIT(CUResourceHandleExtractTid, ComputeUnitCode::RESOURCE_HANDLE_EXTRACT_TID);

class CUResourceHandleExtractUid : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    param.SetMemory(role::UID, RequireInput<Ref<Resource>>(param, role::RESOUECE)->Uid());
    return Success;
  }
};
COMPUTE_UNIT(CUResourceHandleExtractUid, ComputeUnitCode::RESOURCE_HANDLE_EXTRACT_UID);

ON_LOAD(LookUpUnits) {
  const auto codes = ComputeUnitCode::Numbers();

  DeclareNamedEach<LookUpUid>(codes, {"CUResourceHandleExtractForUid", "CUResourceHandleExtractForUidForMemory"});
  DeclareNamedEach<LookUpUidList>(codes,
                                  {"CUResourceHandleExtractForUidList", "CUResourceHandleExtractForUidListForMemory"});
}

}  // namespace

// Works in two passes, and writes memory only when both are through. The inventory's stacks keep
// their counts: a part is a new stack beside its source, not a deduction from it.
ComputeUnit::Status CUResourceHandleExtractForUidCountMap::Run(ComputeUnitParam& param) {
  const Tid containerTid = Read<Tid>(param, role::CONTAINER);
  const auto counts = RequireInput<CountMap>(param, role::RESOURCE_UID_COUNT_MAP);
  // Every stack is found and checked before any part is copied off: a copy takes a local uid for good.
  ResourceArray stacks;
  for (const auto& [uid, count] : counts) {
    const Ref<Resource> stack = Inventory().GetResourceFromContainer(uid, containerTid);
    // As with the list of uids, the error names the first uid of the map even when a later one is
    // at fault. A stack with too few is reported like a missing one.
    if (!stack || stack->Count() < count) return Refuse(role::RESOURCE_UID_NOT_EXIST, counts.First().first);
    stacks.push_back(stack);
  }
  ResourceArray parts;
  // The index pairs each entry with the stack found for it, which holds because both loops walk
  // the same unchanged map. For counts {7: 2, 9: 5}, stacks[0] belongs to uid 7 and stacks[1] to
  // uid 9. An entry that asks for the full count gets the stack itself, not a copy.
  for (size_t i = 0; const auto& [uid, count] : counts) parts.push_back(PartOfStack(stacks[i++], count));
  param.SetMemory(role::RESOURCES, parts);
  return Success;
}
COMPUTE_UNIT(CUResourceHandleExtractForUidCountMap, ComputeUnitCode::RESOURCE_HANDLE_EXTRACT_FOR_UID_COUNT_MAP);

}  // namespace tarnwick
