// The goals that the player has pinned, each with the resources that it needs.
#include "rules/logic/base/common_steps.h"
#include "rules/table/settings.schema.h"

namespace rules::logic {
namespace {

/// Three parallel lists, oldest first. A target is a kind and an id within that kind.
class PinnedTargets {
 public:
  static std::vector<Tid> Properties() { return {kKinds, kIds, kNeeds}; }

  /// Cuts lists that have come apart down to the shortest.
  explicit PinnedTargets(ComputeUnitParam& param)
      : m_Kinds(param.GetOrCreateDynamicProperty<IdList>(kKinds)),
        m_Ids(param.GetOrCreateDynamicProperty<IdList>(kIds)),
        m_Needs(param.GetOrCreateDynamicProperty<List<Counts>>(kNeeds)) {
    // The needs go first, then the ids and the kinds, each list from its end.
    const int shortest = std::min({m_Kinds->Count(), m_Ids->Count(), m_Needs->Count()});
    for (const auto& list : std::initializer_list<Ptr<ICollectionList>>{m_Needs, m_Ids, m_Kinds}) {
      while (list->Count() > shortest) list->DelItem(list->Count() - 1);
    }
  }

  int Count() const { return m_Kinds->Count(); }

  std::optional<int> Find(Tid kind, int64_t id) const {
    for (int index = 0; index < Count(); ++index) {
      if (ValueOf(m_Kinds->GetItem(index)) == kind && ValueOf(m_Ids->GetItem(index)) == id) return index;
    }
    return std::nullopt;
  }

  void Add(Tid kind, int64_t id, const CountMap& needs) {
    m_Kinds->AddItem(Int64::New(kind));
    m_Ids->AddItem(Int64::New(id));
    m_Needs->AddItem(Counts::New(needs));
  }

  void RemoveAt(int index) {
    m_Needs->DelItem(index);
    m_Ids->DelItem(index);
    m_Kinds->DelItem(index);
  }

 private:
  static constexpr Tid kKinds = DynamicPropertyCode::F_GLOBAL_TARGET_TRACKING_TYPE_LIST;
  static constexpr Tid kIds = DynamicPropertyCode::F_GLOBAL_TARGET_TRACKING_ID_LIST;
  static constexpr Tid kNeeds = DynamicPropertyCode::F_GLOBAL_TARGET_TRACKING_LIST;

  const Ref<IdList> m_Kinds;
  const Ref<IdList> m_Ids;
  const Ref<List<Counts>> m_Needs;
};

Tid RequireTargetKind(ComputeUnitParam& param) {
  return RequireRow<TargetTrackingTable>(param.RequireRequestParam<Int64>()->Value()).tid;
}

/// The oldest targets make room. Only a task may be pinned without needing anything.
class CUFTargetTrackingAdd : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto most = param.RequireStaticValue<int64_t>(role::COUNT);
    const auto taskKind = param.RequireStaticValue<Tid>(role::TASKTYPE_TID);
    const Tid kind = RequireTargetKind(param);
    const auto id = param.GetMemory<int64_t>(role::TRACKING_CUSTOM_ID);
    const auto needs = param.RequireMemory<CountMap>(role::RESOURCE_TID_COUNT_MAP);
    if (needs.Empty() && kind != taskKind) return Refuse(role::CANNOT_TRACKING);

    PinnedTargets pinned(param);
    if (pinned.Find(kind, id)) return Success;
    while (pinned.Count() > 0 && pinned.Count() >= most) pinned.RemoveAt(0);
    pinned.Add(kind, id, needs);
    return Success;
  }
};
COMPUTE_UNIT(CUFTargetTrackingAdd, ComputeUnitCode::F_GLOBAL_TARGET_TRACKING_ADD)
    .Uses(PinnedTargets::Properties())
    .TakesRequestParam();

class CUFTargetTrackingRemove : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const Tid kind = RequireTargetKind(param);
    const auto id = param.GetMemory<int64_t>(role::TRACKING_CUSTOM_ID);
    PinnedTargets pinned(param);
    if (const std::optional<int> index = pinned.Find(kind, id)) pinned.RemoveAt(*index);
    return Success;
  }
};
COMPUTE_UNIT(CUFTargetTrackingRemove, ComputeUnitCode::T_GLOBAL_TARGET_TRACKING_REMOVE)
    .Uses(PinnedTargets::Properties())
    .TakesRequestParam();

}  // namespace
}  // namespace rules::logic
