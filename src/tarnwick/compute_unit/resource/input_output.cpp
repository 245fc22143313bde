// Units that take a flow's costs out of the inventory, and put its products in. Each has a twin that takes the
// container from memory.
#include "tarnwick/compute_unit/base/package_unit.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"
#include "tarnwick/compute_unit/resource/timed_wait.h"

namespace tarnwick {
namespace {

enum class AfterInput { Wait, GoOn };

class ResourceInput : public CUResourceHandleInputTime {
 public:
  explicit ResourceInput(AfterInput after) : m_Waits(after == AfterInput::Wait) {}

 private:
  /// False when something is lacking.
  virtual bool Take(ComputeUnitParam& param, Tid containerTid) = 0;

  Status Run(ComputeUnitParam& param) final {
    const bool hasPaid = m_Waits && param.resuming;
    if (!hasPaid && !Take(param, Read<Tid>(param, role::CONTAINER))) return Refuse(role::RESOURCE_DEFICIENCY);
    return m_Waits ? CUResourceHandleInputTime::Run(param) : Success;
  }

  const bool m_Waits;
};

struct InputStaged : ResourceInput {
  using ResourceInput::ResourceInput;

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

  bool Take(ComputeUnitParam& param, Tid containerTid) override {
    const Uid uid = Require(Read<Uid>(param, role::RESOURCE_UID), "a resource uid");
    if (!Inventory().Change(containerTid, {.delUidList = {uid}})) return false;
    param.SetMemory(role::RESOURCE, Inventory().DeleteResources().front());
    return true;
  }
};

struct InputUidList : ResourceInput {
  using ResourceInput::ResourceInput;

  bool Take(ComputeUnitParam& param, Tid containerTid) override {
    const auto uids = RequireInput<std::vector<Uid>>(param, role::RESOURCE_UID_LIST);
    if (!Inventory().Change(containerTid, {.delUidList = uids})) return false;
    param.SetMemory(role::RESOURCES, Inventory().DeleteResources());
    return true;
  }
};

struct InputUidCounts : ResourceInput {
  using ResourceInput::ResourceInput;

  bool Take(ComputeUnitParam& param, Tid containerTid) override {
    const auto counts = RequireInput<CountMap>(param, role::RESOURCE_UID_COUNT_MAP);
    // The counts may be the client's, and taking a negative one would grow the stack.
    if (std::ranges::any_of(counts, [](const auto& entry) { return entry.second < 0; })) return false;
    return Inventory().Change(containerTid, {.subUidMap = BuffedInput(param, counts)});
  }
};

class ResourceOutput : public FamilyUnit {
  virtual ResourceArray Products(ComputeUnitParam& param) = 0;

  Status Run(ComputeUnitParam& param) final {
    const Tid containerTid = Read<Tid>(param, role::CONTAINER);
    return DeliverResources(param, containerTid, Products(param)) ? Success : Refuse(role::RESOURCE_FULL);
  }
};

class OutputStaged : public ResourceOutput {
  ResourceArray Products(ComputeUnitParam& param) override {
    ResourceArray products = StagedOutput(*param.flowRunning);
    ClearStagedOutput(param);
    return products;
  }
};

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
  using Code = ComputeUnitCode;
  using enum AfterInput;

  DeclareUnit<InputStaged>("CUResourceHandleInput", Code::RESOURCE_HANDLE_INPUT, Wait);
  DeclareUnit<InputStaged>("CUResourceHandleInputForMemory", Code::RESOURCE_HANDLE_INPUT_FOR_MEMORY, Wait);
  DeclareUnit<InputUid>("CUResourceHandleInputForUid", Code::RESOURCE_HANDLE_INPUT_FOR_UID, Wait);
  DeclareUnit<InputUid>("CUResourceHandleInputForUidForMemory", Code::RESOURCE_HANDLE_INPUT_FOR_UID_FOR_MEMORY, Wait);
  DeclareUnit<InputUidList>("CUResourceHandleInputForUidList", Code::RESOURCE_HANDLE_INPUT_FOR_UID_LIST, Wait);
  DeclareUnit<InputUidList>("CUResourceHandleInputForUidListForMemory",
                            Code::RESOURCE_HANDLE_INPUT_FOR_UID_LIST_FOR_MEMORY, Wait);
  DeclareUnit<InputUidCounts>("CUResourceHandleInputForUidCountMap", Code::RESOURCE_HANDLE_INPUT_FOR_UID_COUNT_MAP,
                              Wait);
  DeclareUnit<InputUidCounts>("CUResourceHandleInputForUidCountMapForMemory",
                              Code::RESOURCE_HANDLE_INPUT_FOR_UID_COUNT_MAP_FOR_MEMORY, Wait);

  DeclareUnit<InputStaged>("CUResourceHandleInputWithoutTime", Code::RESOURCE_HANDLE_INPUT_WITHOUT_TIME, GoOn);
  DeclareUnit<InputStaged>("CUResourceHandleInputWithoutTimeForMemory",
                           Code::RESOURCE_HANDLE_INPUT_WITHOUT_TIME_FOR_MEMORY, GoOn);
  DeclareUnit<InputUid>("CUResourceHandleInputWithoutTimeForUid", Code::RESOURCE_HANDLE_INPUT_WITHOUT_TIME_FOR_UID,
                        GoOn);
  DeclareUnit<InputUid>("CUResourceHandleInputWithoutTimeForUidForMemory",
                        Code::RESOURCE_HANDLE_INPUT_WITHOUT_TIME_FOR_UID_FOR_MEMORY, GoOn);
  DeclareUnit<InputUidList>("CUResourceHandleInputWithoutTimeForUidList",
                            Code::RESOURCE_HANDLE_INPUT_WITHOUT_TIME_FOR_UID_LIST, GoOn);
  DeclareUnit<InputUidList>("CUResourceHandleInputWithoutTimeForUidListForMemory",
                            Code::RESOURCE_HANDLE_INPUT_WITHOUT_TIME_FOR_UID_LIST_FOR_MEMORY, GoOn);
  DeclareUnit<InputUidCounts>("CUResourceHandleInputWithoutTimeForUidCountMap",
                              Code::RESOURCE_HANDLE_INPUT_WITHOUT_TIME_FOR_UID_COUNT_MAP, GoOn);
  DeclareUnit<InputUidCounts>("CUResourceHandleInputWithoutTimeForUidCountMapForMemory",
                              Code::RESOURCE_HANDLE_INPUT_WITHOUT_TIME_FOR_UID_COUNT_MAP_FOR_MEMORY, GoOn);

  DeclareUnit<OutputStaged>("CUResourceHandleOutput", Code::RESOURCE_HANDLE_OUTPUT);
  DeclareUnit<OutputStaged>("CUResourceHandleOutputForMemory", Code::RESOURCE_HANDLE_OUTPUT_FOR_MEMORY);
  DeclareUnit<OutputStack>("CUResourceHandleOutputForResource", Code::RESOURCE_HANDLE_OUTPUT_FOR_RESOURCE);
  DeclareUnit<OutputStack>("CUResourceHandleOutputForResourceForMemory",
                           Code::RESOURCE_HANDLE_OUTPUT_FOR_RESOURCE_FOR_MEMORY);
  DeclareUnit<OutputStacks>("CUResourceHandleOutputForResources", Code::RESOURCE_HANDLE_OUTPUT_FOR_RESOURCES);
  DeclareUnit<OutputStacks>("CUResourceHandleOutputForResourcesForMemory",
                            Code::RESOURCE_HANDLE_OUTPUT_FOR_RESOURCES_FOR_MEMORY);
}

}  // namespace
}  // namespace tarnwick
