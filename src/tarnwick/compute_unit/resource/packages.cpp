// Units that stage a package. Each has a twin that takes the package's tid from memory.
#include "tarnwick/compute_unit/base/package_unit.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"

namespace tarnwick {

// Stages the contents of a package in the flow's record, as finished stacks or as bare counts. The
// result is empty when counts were asked for or the package had no contents, so callers must test
// it before use. An entry of 10 with a multiplier of 3 is staged as 30, and a product too large
// saturates.
std::optional<ResourceArray> CUResourcePackageParse::HandleByPackageTid(ComputeUnitParam& param, Tid packageTid,
                                                                        bool toResource, int64_t multiplier) {
  int64_t time = 0;
  const CountMap contents = Inventory().ParsePackageResourceCount(packageTid, time, nullptr, /*unpackBox=*/true);
  const Ref<Int64>& stagedTime = param.flowRunning->ResourceTime();
  // The package's time is added to what is already staged, so several packages parsed in one flow
  // add up.
  stagedTime->SetValue(SaturatingAdd(stagedTime->Value(), time));

  std::optional<ResourceArray> stacks;
  for (const auto& [tid, each] : contents) {
    const int64_t count = SaturatingMultiply(each, multiplier);
    if (toResource) {
      try {
        stacks = Inventory().Create(tid, count);
      } catch (const Error& error) {
        // Rethrown with the package's tid in front, since the inner message comes from making a
        // single resource and knows nothing of the package.
        throw Error(Format("Package {0}: {1}", packageTid, error.what()));
      }
      StageResources(param, *stacks);
    } else {
      // A count is only staged: what takes it needs no stacks, and what makes stacks of it refuses too many.
      StageCount(param, tid, count);
    }
  }
  return stacks;
}

// The returned optional is dropped on purpose: without stacks, the staged counts and time are the
// whole result.
ComputeUnit::Status CUResourcePackageParse::Run(ComputeUnitParam& param) {
  HandleByPackageTid(param, Read<Tid>(param, role::PACKAGE_ID), /*toResource=*/false);
  return Success;
}

namespace {

class PackageToStacks : public CUResourcePackageParse {
  Status Run(ComputeUnitParam& param) override {
    const auto stacks = HandleByPackageTid(param, Read<Tid>(param, role::PACKAGE_ID), /*toResource=*/true);
    // An empty Any is written when there are no stacks, so a value left in memory by an earlier
    // unit cannot be mistaken for this package's.
    param.SetMemory(role::RESOURCES, stacks ? Any(*stacks) : Any());
    return Success;
  }
};

class PackageToOneStack : public CUResourcePackageParse {
  Status Run(ComputeUnitParam& param) override {
    const Tid packageTid = Read<Tid>(param, role::PACKAGE_ID);
    const auto stacks = HandleByPackageTid(param, packageTid, /*toResource=*/true);
    // The stacks are staged before this test is made. The null check has to come first, as size()
    // and front() need a value.
    if (!stacks || stacks->size() != 1) return Refuse(role::NOT_ONE, packageTid);
    param.SetMemory(role::RESOURCE, stacks->front());
    return Success;
  }
};

ON_LOAD(PackageUnits) {
  const auto codes = ComputeUnitCode::Numbers();

  DeclareNamedEach<CUResourcePackageParse>(codes, {"CUResourcePackageParse", "CUResourcePackageParseForMemory"});
  DeclareNamedEach<PackageToStacks>(
      codes, {"CUResourcePackageParseForResource", "CUResourcePackageParseForResourceForMemory"});
  DeclareNamedEach<PackageToOneStack>(
      codes, {"CUResourcePackageParseForResourceOnlyOne", "CUResourcePackageParseForResourceOnlyOneForMemory"});
}

}  // namespace
}  // namespace tarnwick
