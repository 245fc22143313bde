/*
 * Lists the unlocked resources for the time machine and keeps them ordered by demand. Filter
 * collects the unlocked tids of the chosen type, and Sort puts those needed by main tasks first,
 * then those needed by orders, then the rest by tid. A changed type rebuilds the list, changed
 * demand only sorts it again, and a newly unlocked resource is inserted with its own item event.
 */
#include "project/singletons/crafting/soda_input.h"
#include "project/singletons/player_resource.h"
#include "project/ui/list/resource_list_source.h"
#include "rules/table/resource.schema.h"

namespace project {

/// The time machine's resources: the unlocked tids of one type, those that main tasks and then orders ask for first.
class TimeMachineResTidListDataSource : public KeyListDataSource {
  REFLECTED(TimeMachineResTidListDataSource);

  Weak<DPStorageForInt64> dpsResTidCount;
  /// An Int64: a resource type, 0 for all.
  Weak<DataProvider> dpResTypeFilter;
  /// The filter while the provider's value is no Int64.
  int64_t defaultResType = 0;

  int64_t m_ResTypeFilter = 0;
  std::vector<Subscription> m_GameEvents;

 public:
  void Initialize() override {
    if (!Begin({&dpResTypeFilter}, dpsResTidCount)) return;
    // Set before following the provider, so that the default stands when there is no Int64 to take
    // over.
    m_ResTypeFilter = defaultResType;
    Follow<Int64>(dpResTypeFilter, m_ResTypeFilter, [this] { OnResTypeChanged(); });
    m_GameEvents.clear();
    m_GameEvents.push_back(PlayerResource::OnUnlockResTidAdd.Subscribe(this, &Self::OnUnlockResTidAdd));
    // Demand decides the order and not the membership, so sorting is enough.
    m_GameEvents.push_back(SodaInput::OnInputCountChangedForMainTask.Subscribe(this, [this] { Sort(true); }));
    m_GameEvents.push_back(SodaInput::OnInputCountChangedForOrder.Subscribe(this, [this] { Sort(true); }));
    UpdateList(true, false);
  }

 private:
  // A resource can have several types and passes if one of them matches. Without a table row it
  // passes only under filter 0.
  bool Passes(Tid resTid) const {
    if (m_ResTypeFilter == 0) return true;
    const auto row = ResourceTable::Get(resTid);
    return row && std::ranges::find(row->type, m_ResTypeFilter) != row->type.end();
  }

  void Filter() {
    List().clear();
    const Ref<orvanta::List<Int64>> unlocked = PlayerResource::UnlockedResources();
    // Without an unlocked list the result is empty, since the old entries are already cleared.
    if (!unlocked) return;
    for (const Ref<Int64>& tid : *unlocked) {
      if (Passes(tid->Value())) List().push_back(tid->Value());
    }
  }

  /// Distinct tids are ordered completely, so any sort gives the same result.
  void Sort(bool invokeEvent) {
    const auto& forTasks = SodaInput::SodaInputCountMapForMainTask();
    const auto& forOrders = SodaInput::SodaInputCountMapForOrder();
    // If a main task needs 30, an order needs 20 and nothing needs 10, the result is 30, 20, 10.
    // Among the tids that main tasks need, those that orders need too come first.
    std::ranges::sort(List(), [&](Tid a, Tid b) {
      if (forTasks.Contains(a) != forTasks.Contains(b)) return forTasks.Contains(a);
      if (forOrders.Contains(a) != forOrders.Contains(b)) return forOrders.Contains(a);
      return a < b;
    });
    if (invokeEvent) Announce();
  }

  void UpdateList(bool invokeEvent, bool noFilter) {
    if (!noFilter) Filter();
    Sort(false);
    if (invokeEvent) Announce();
  }

  // Raises the event with the index after sorting: adding 7 to 5 and 9, with no demand, reports
  // index 1. The tid must belong to the list, because the search result is used without a check
  // for the end.
  void AddResTid(Tid resTid, bool noFilter) {
    List().push_back(resTid);
    UpdateList(false, noFilter);
    const auto at = std::ranges::find(List(), resTid) - List().begin();
    OnItemAdd.Raise({resTid, static_cast<int32_t>(at)});
    WriteCount();
  }

  void OnResTypeChanged() { UpdateList(true, false); }
  void OnUnlockResTidAdd(Tid resTid) {
    // Passes stands in for the full filter here, so the list is only sorted.
    if (Passes(resTid)) AddResTid(resTid, true);
  }

  void Release() override { m_GameEvents.clear(); }
};

DESCRIBE(TimeMachineResTidListDataSource, "Project.Runtime")
    .Field(FIELD(dpsResTidCount))
    .Relied(FIELD(dpResTypeFilter))
    .Field(FIELD(defaultResType));

}  // namespace project
