// Units that refuse the resources which the player has chosen, unless all are of a certain type.
#include "rules/logic/base/game_unit.h"

namespace rules::logic {
namespace {

// The three overloads give Run one shape to loop over, whatever the player sent. For a count map
// only the keys remain: 7 with 3 and 9 with 1 gives 7 and 9, so amounts play no part in the check.
std::vector<int64_t> ChosenIds(int64_t id) { return {id}; }
std::vector<int64_t> ChosenIds(const std::vector<int64_t>& ids) { return ids; }
std::vector<int64_t> ChosenIds(const CountMap& counts) { return counts.Keys(); }

/// The ids are uids for a member that has a container to look in, and else tids.
template <class Chosen>
class AssertResourceType : public FamilyUnit {
 public:
  explicit AssertResourceType(Role inputRole) : m_InputRole(inputRole) {}

 private:
  Status Run(ComputeUnitParam& param) override {
    const Tid type = Read<Tid>(param, role::TYPE);
    // HasSlot comes first because not every member declares a container. Without a container value
    // the ids are taken as tids.
    const auto containerTid = HasSlot(role::CONTAINER) ? Find<Tid>(param, role::CONTAINER) : std::nullopt;
    for (const int64_t id : ChosenIds(Read<Chosen>(param, m_InputRole))) {
      const Tid tid = containerTid ? TidOfStack(id, *containerTid) : id;
      // The first id of the wrong type refuses the whole choice, and an empty choice passes. The
      // refusal falls back on the tid, or on the id that was sent if no tid was found: for uid
      // 5012 missing from the container, tid is 0 and 5012 is passed on.
      if (!IsOfResourceType(tid, type))
        return Refuse(role::NOT_TARGET_TYPE, ResourceNameOr(tid, tid != 0 ? tid : id), type);
    }
    return Success;
  }

  // Zero means that the container does not hold the uid. Run relies on that to choose what its
  // refusal shows.
  static Tid TidOfStack(Uid uid, Tid containerTid) {
    const Ref<Resource> stack = Inventory().GetResourceFromContainer(uid, containerTid);
    return stack ? stack->Tid() : 0;
  }

  const Role m_InputRole;
};

// The tid and uid members share the same three classes. What sets them apart is the input role
// given here, and whether the unit has a container slot.
ON_LOAD(ResourceTypeAssertions) {
  using Code = ComputeUnitCode;
  using One = AssertResourceType<int64_t>;
  using Listed = AssertResourceType<std::vector<int64_t>>;
  using Counted = AssertResourceType<CountMap>;

  DeclareUnit<One>("CUAssertClientParamResourceTypeForTid", Code::ASSERT_CLIENT_PARAM_RESOURCE_TYPE_FOR_TID,
                   role::RESOURCE_TID);
  DeclareUnit<Listed>("CUAssertClientParamResourceTypeForTidList", Code::ASSERT_CLIENT_PARAM_RESOURCE_TYPE_FOR_TID_LIST,
                      role::RESOURCE_TID_LIST);
  DeclareUnit<Counted>("CUAssertClientParamResourceTypeForTidCountMap",
                       Code::ASSERT_CLIENT_PARAM_RESOURCE_TYPE_FOR_TID_COUNT_MAP, role::RESOURCE_TID_COUNT_MAP);
  DeclareUnit<One>("CUAssertClientParamResourceTypeForUid", Code::ASSERT_CLIENT_PARAM_RESOURCE_TYPE_FOR_UID,
                   role::RESOURCE_UID);
  DeclareUnit<Listed>("CUAssertClientParamResourceTypeForUidList", Code::ASSERT_CLIENT_PARAM_RESOURCE_TYPE_FOR_UID_LIST,
                      role::RESOURCE_UID_LIST);
  DeclareUnit<Counted>("CUAssertClientParamResourceTypeForUidCountMap",
                       Code::ASSERT_CLIENT_PARAM_RESOURCE_TYPE_FOR_UID_COUNT_MAP, role::RESOURCE_UID_COUNT_MAP);
}

}  // namespace
}  // namespace rules::logic
