// Units that take a flow's costs out of the inventory, and put its products in. Each has a twin that takes the
// container from memory.
#include "tarnwick/compute_unit/base/package_unit.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"
#include "tarnwick/compute_unit/resource/timed_wait.h"

namespace tarnwick {
namespace {

enum class AfterInput { Wait, GoOn };

// The cost is taken first and the wait comes after it, so a refused flow never starts waiting. A
// subclass supplies only Take; Run is final, which keeps that order the same for each kind of
// cost.
class ResourceInput : public CUResourceHandleInputTime {
 public:
  explicit ResourceInput(AfterInput after) : m_Waits(after == AfterInput::Wait) {}

 private:
  /// False when something is lacking.
  virtual bool Take(ComputeUnitParam& param, Tid containerTid) = 0;

  Status Run(ComputeUnitParam& param) final {
    // A waiting unit is entered again when its wait ends, with param.resuming set, and its cost
    // was already taken on the first entry. Without this test it would be charged twice. A GoOn
    // unit has no second half, so for it hasPaid stays false and Take runs on each entry, even if
    // the flow itself is resuming.
    const bool hasPaid = m_Waits && param.resuming;
    if (!hasPaid && !Take(param, Read<Tid>(param, role::CONTAINER))) return Refuse(role::RESOURCE_DEFICIENCY);
    // The base Run is named explicitly because this override hides it; it does the waiting.
    return m_Waits ? CUResourceHandleInputTime::Run(param) : Success;
  }

  const bool m_Waits;
};

struct InputStaged : ResourceInput {
  using ResourceInput::ResourceInput;

  // The change must be built before the three staged collections are cleared, or it would be
  // empty. They are cleared whether or not the take then succeeds. ResourceList goes too, although
  // StagedInput reads only the tids and the counts. This is the one input that goes through
  // TakeResources, and so the one that can draw on linked properties.
  bool Take(ComputeUnitParam& param, Tid containerTid) override {
    const FlowRunning& record = *param.flowRunning;
    ResourceChangeSet change = StagedInput(record);
    record.ResourceList()->Clear();
    record.ResourceTidList()->Clear();
    record.ResourceTidCountMap()->Clear();
    return TakeResources(param, containerTid, std::move(change));
  }
};

// A uid is found in whichever container has it.

struct InputUid : ResourceInput {
  using ResourceInput::ResourceInput;

  // The whole stack goes, whatever its count, and neither buffs nor linked properties play a part.
  // front() relies on the change having succeeded, so the early return has to stay ahead of it.
  bool Take(ComputeUnitParam& param, Tid containerTid) override {
    const Uid uid = Require(Read<Uid>(param, role::RESOURCE_UID), "a resource uid");
    if (!Inventory().Change(containerTid, {.delUidList = {uid}})) return false;
    param.SetMemory(role::RESOURCE, Inventory().DeleteResources().front());
    return true;
  }
};

struct InputUidList : ResourceInput {
  using ResourceInput::ResourceInput;

  // All the uids go into a single change, so one answer covers the whole list. Memory is written
  // only after that change succeeds.
  bool Take(ComputeUnitParam& param, Tid containerTid) override {
    const auto uids = RequireInput<std::vector<Uid>>(param, role::RESOURCE_UID_LIST);
    if (!Inventory().Change(containerTid, {.delUidList = uids})) return false;
    param.SetMemory(role::RESOURCES, Inventory().DeleteResources());
    return true;
  }
};

struct InputUidCounts : ResourceInput {
  using ResourceInput::ResourceInput;

  // Takes part of each stack, and unlike the other uid inputs puts nothing in memory. One negative
  // count turns down the whole map: with counts of 3 and -1, the 3 is not taken either.
  bool Take(ComputeUnitParam& param, Tid containerTid) override {
    const auto counts = RequireInput<CountMap>(param, role::RESOURCE_UID_COUNT_MAP);
    // The counts may be the client's, and taking a negative one would grow the stack.
    if (std::ranges::any_of(counts, [](const auto& entry) { return entry.second < 0; })) return false;
    // With buffs present, entries corrected to below 1 drop out of the change; without buffs the
    // map goes in as it was read.
    return Inventory().Change(containerTid, {.subUidMap = BuffedInput(param, counts)});
  }
};

// Products are gathered before delivery begins, and DeliverResources may still shrink, enlarge or
// drop them through buffs and linked properties. Whatever makes the change fail is reported as
// RESOURCE_FULL.
class ResourceOutput : public FamilyUnit {
  virtual ResourceArray Products(ComputeUnitParam& param) = 0;

  Status Run(ComputeUnitParam& param) final {
    const Tid containerTid = Read<Tid>(param, role::CONTAINER);
    return DeliverResources(param, containerTid, Products(param)) ? Success : Refuse(role::RESOURCE_FULL);
  }
};

class OutputStaged : public ResourceOutput {
  // Order matters: StagedOutput reads the record, and clearing first would leave nothing to
  // deliver. Clearing also keeps a later output of the same flow from delivering these products
  // again.
  ResourceArray Products(ComputeUnitParam& param) override {
    ResourceArray products = StagedOutput(*param.flowRunning);
    ClearStagedOutput(param);
    return products;
  }
};

// Delivers a stack from the unit's input and leaves the staged products in the flow's record
// alone.
class OutputStack : public ResourceOutput {
  ResourceArray Products(ComputeUnitParam& param) override {
    return {RequireInput<Ref<Resource>>(param, role::RESOURCE)};
  }
};

class OutputStacks : public ResourceOutput {
  ResourceArray Products(ComputeUnitParam& param) override {
    return RequireInput<ResourceArray>(param, role::RESOURCES);
  }
};

ON_LOAD(InputOutputUnits) {
  const auto codes = ComputeUnitCode::Numbers();
  using enum AfterInput;

  DeclareNamedEach<InputStaged>(codes, {"CUResourceHandleInput", "CUResourceHandleInputForMemory"}, Wait);
  DeclareNamedEach<InputUid>(codes, {"CUResourceHandleInputForUid", "CUResourceHandleInputForUidForMemory"}, Wait);
  DeclareNamedEach<InputUidList>(codes, {"CUResourceHandleInputForUidList", "CUResourceHandleInputForUidListForMemory"},
                                 Wait);
  DeclareNamedEach<InputUidCounts>(
      codes, {"CUResourceHandleInputForUidCountMap", "CUResourceHandleInputForUidCountMapForMemory"}, Wait);

  DeclareNamedEach<InputStaged>(
      codes, {"CUResourceHandleInputWithoutTime", "CUResourceHandleInputWithoutTimeForMemory"}, GoOn);
  DeclareNamedEach<InputUid>(
      codes, {"CUResourceHandleInputWithoutTimeForUid", "CUResourceHandleInputWithoutTimeForUidForMemory"}, GoOn);
  DeclareNamedEach<InputUidList>(
      codes, {"CUResourceHandleInputWithoutTimeForUidList", "CUResourceHandleInputWithoutTimeForUidListForMemory"},
      GoOn);
  DeclareNamedEach<InputUidCounts>(
      codes,
      {"CUResourceHandleInputWithoutTimeForUidCountMap", "CUResourceHandleInputWithoutTimeForUidCountMapForMemory"},
      GoOn);

  DeclareNamedEach<OutputStaged>(codes, {"CUResourceHandleOutput", "CUResourceHandleOutputForMemory"});
  DeclareNamedEach<OutputStack>(codes,
                                {"CUResourceHandleOutputForResource", "CUResourceHandleOutputForResourceForMemory"});
  DeclareNamedEach<OutputStacks>(codes,
                                 {"CUResourceHandleOutputForResources", "CUResourceHandleOutputForResourcesForMemory"});
}

}  // namespace
}  // namespace tarnwick
