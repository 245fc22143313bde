// Units that ask whether the inventory could give or take something, and those that take one or all of several kinds.
#include "tarnwick/compute_unit/base/package_unit.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"

namespace tarnwick {
namespace {

/// As a change's container: each resource's own.
constexpr Tid kHomeContainers = 0;

// Only asks: the staged counts and tids stay in the record for the unit that will take them.
class CUResourceCheckInput : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    return SucceedIf(Inventory().CheckChange(kHomeContainers, StagedInput(*param.flowRunning)));
  }
};
COMPUTE_UNIT(CUResourceCheckInput, ComputeUnitCode::RESOURCE_CHECK_INPUT);

// StagedOutput turns staged counts into stacks just for this question. The record is not cleared,
// so a later output makes its own stacks from the same counts.
class CUResourceCheckOutput : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    return SucceedIf(Inventory().CheckChange(kHomeContainers, {.addList = StagedOutput(*param.flowRunning)}));
  }
};
COMPUTE_UNIT(CUResourceCheckOutput, ComputeUnitCode::RESOURCE_CHECK_OUTPUT);

/// A unit configured with kinds of resource, of which it needs any one or all.
class LimitUnit : public FamilyUnit {
 protected:
  // The tid is kept beside the change so that an error can name the kind that is lacking.
  struct Demand {
    Tid tid;
    ResourceChangeSet change;
  };

  /// For each kind its count, if the unit has counts; else all that there is.
  std::vector<Demand> Demands(const ComputeUnitParam& param) const {
    // The two lists run parallel, and demands.size() is the position of the kind being handled.
    // With tids {101, 102} and counts {5, 3}, the second pass finds one demand already made and so
    // reads the count 3. Too few counts throw; surplus counts are ignored.
    const auto counts =
        HasSlot(role::RESOURCE_COUNT) ? std::optional(StaticList(param, role::RESOURCE_COUNT)) : std::nullopt;
    std::vector<Demand> demands;
    for (const Tid tid : StaticList(param, role::RESOURCE_TID)) {
      if (!counts) {
        demands.push_back({tid, {.delTidList = {tid}}});
      } else if (demands.size() < counts->size()) {
        demands.push_back({tid, {.subTidMap = {{tid, (*counts)[demands.size()]}}}});
      } else {
        ThrowMissingInStep("a count for resource [{0}]", tid);
      }
    }
    return demands;
  }

 private:
  std::vector<int64_t> StaticList(const ComputeUnitParam& param, Role role) const {
    return param.RequireStaticValue<std::vector<int64_t>>(Slot(role).id);
  }
};

class CheckLimit : public LimitUnit {
  Status Run(ComputeUnitParam& param) override {
    const std::vector<Demand> demands = Demands(param);
    const auto isMet = [](const Demand& demand) { return Inventory().CheckChange(kHomeContainers, demand.change); };
    // With no kinds listed, any_of is false and all_of is true, so the unit fails in the first
    // mode and succeeds in the second.
    return SucceedIf(Read<bool>(param, role::ANYONE) ? std::ranges::any_of(demands, isMet)
                                                     : std::ranges::all_of(demands, isMet));
  }
};

/// Moves what it needs from a container to the staged stacks.
class ExtractLimit : public LimitUnit {
 public:
  ExtractLimit(Role oneLacksError, Role allLackError) : m_OneLacksError(oneLacksError), m_AllLackError(allLackError) {}

 private:
  Status Run(ComputeUnitParam& param) override {
    const std::vector<Demand> demands = Demands(param);
    const bool anyone = Read<bool>(param, role::ANYONE);
    const Tid containerTid = Read<Tid>(param, role::CONTAINER);
    const auto taken = anyone ? TakeAny(containerTid, demands) : TakeAll(containerTid, demands);
    // Fail and not Refuse, because TakeAny or TakeAll has already recorded the error.
    if (!taken) return Fail();
    StageAndHandOn(param, *taken);
    return Success;
  }

  // The first kind that can be taken ends the search. If the first of three is lacking and the
  // second is there, only the second is taken and the third is not tried. The error is recorded
  // only when none could be taken, and it names them all.
  std::optional<ResourceArray> TakeAny(Tid containerTid, const std::vector<Demand>& demands) const {
    std::vector<std::string> lacking;
    for (const Demand& demand : demands) {
      if (Inventory().Change(containerTid, demand.change)) return Inventory().DeleteResources();
      lacking.push_back(ResourceName(demand.tid));
    }
    RecordError(ErrorId(m_AllLackError), {Any(lacking)});
    return std::nullopt;
  }

  /// Or nothing, since a flow goes on after a condition that fails.
  std::optional<ResourceArray> TakeAll(Tid containerTid, const std::vector<Demand>& demands) const {
    // Each kind is a change of its own, so the scope ties them together. If the third of three is
    // lacking, the return skips Commit and the first two takes do not stand.
    TransactionScope transaction;
    ResourceArray taken;
    for (const Demand& demand : demands) {
      if (!Inventory().Change(containerTid, demand.change)) {
        RecordError(ErrorId(m_OneLacksError), {Any(ResourceName(demand.tid))});
        return std::nullopt;
      }
      // Collected after each change, so the stacks end up in the order of the demands.
      std::ranges::move(Inventory().DeleteResources(), std::back_inserter(taken));
    }
    transaction.Commit(/*requireSync=*/false);
    return taken;
  }

  const Role m_OneLacksError;
  const Role m_AllLackError;
};

// Both codes of a pair share a class; whether the unit has a RESOURCE_COUNT slot decides in
// Demands if it asks for counts or for all of a kind. The errors differ to match: not existing for
// whole kinds, deficiency for counts. The order of the two roles matters, the single lacking kind
// first.
ON_LOAD(LimitUnits) {
  using Code = ComputeUnitCode;

  DeclareUnit<CheckLimit>("CUResourceCheckLimitByTid", Code::RESOURCE_CHECK_LIMIT_BY_TID);
  DeclareUnit<CheckLimit>("CUResourceCheckLimitByTidCount", Code::RESOURCE_CHECK_LIMIT_BY_TID_COUNT);
  DeclareUnit<ExtractLimit>("CUResourceExtractLimitByTid", Code::RESOURCE_EXTRACT_LIMIT_BY_TID,
                            role::RESOURCE_CONTAINER_RESOURCE_NOT_EXIST,
                            role::RESOURCE_CONTAINER_ANY_RESOURCE_NOT_EXIST);
  DeclareUnit<ExtractLimit>("CUResourceExtractLimitByTidCount", Code::RESOURCE_EXTRACT_LIMIT_BY_TID_COUNT,
                            role::RESOURCE_CONTAINER_RESOURCE_DEFICIENCY,
                            role::RESOURCE_CONTAINER_ANY_RESOURCE_DEFICIENCY);
}

}  // namespace
}  // namespace tarnwick
