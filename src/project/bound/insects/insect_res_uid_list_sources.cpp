/*
 * Turns the resources of the insect pack into an ordered list of uids. Settings, pack and work
 * place changes only mark what is owed, and DelayUpdateList later does it in one go. UpdateList
 * picks the resources that pass the filters, Sort takes the uids already listed, and both end in
 * SortAndWrite, which fills the list and announces it. Initialize sets up what is followed, and
 * Release drops the subscriptions and the container.
 */
#include "orvanta/resource/resource_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/bound/automation/entities/entity_automation_state.h"
#include "project/bound/insects/insect_sort.h"
#include "project/ui/list/resource_list_source.h"
#include "rules/logic/properties.schema.h"
#include "rules/structure/records/creatures.h"
#include "rules/table/container.schema.h"
#include "rules/table/insects.schema.h"

namespace project {

/// The insects of the insect pack, filtered by rarity and by whether they are at work, and ordered by a chosen key. All
/// changes of one frame become one rebuild in the next.
class InsectResUidListDataSource : public KeyListDataSource {
  REFLECTED(InsectResUidListDataSource);

  /// An Int64: rarity bits, 0 for all.
  Weak<DataProvider> dpRarityFilter;
  /// A Boolean: leave out the insects at work.
  Weak<DataProvider> dpIgnoreWorkingInsect;
  /// An Int64: an InsectResourceSortType.
  Weak<DataProvider> dpSortType;
  /// An Int64: the work place whose efficiency the efficiency sort compares.
  Weak<DataProvider> dpSortParam;
  // A Boolean: turn the finished ascending order round, ties included.
  Weak<DataProvider> dpDescending;
  Weak<DPStorageForInt64> dpsResUidCount;

  // The settings as last followed; the delayed rebuild reads these, not the providers.
  int64_t m_RarityFilter = 0;
  bool m_IgnoreWorkingInsect = false;
  InsectResourceSortType m_SortType = InsectResourceSortType::Tid;
  int64_t m_SortParam = 0;
  bool m_Descending = false;
  // Work owed to the next DelayUpdateList. When both are set, the filter pass covers the sort.
  bool m_NeedFilter = false;
  bool m_NeedSort = false;
  // True while a DelayUpdateList is queued, so that further marks do not queue a second one.
  bool m_Waitting = false;
  Ref<ResourceContainer> m_Container;
  Subscription m_ContainerEvent;
  // Held for the sake of the working filter only; FollowWork renews or drops it.
  Subscription m_WorkEvent;

 public:
  void Initialize() override {
    if (!Begin({&dpRarityFilter, &dpIgnoreWorkingInsect, &dpSortType, &dpSortParam, &dpDescending}, dpsResUidCount)) {
      return;
    }
    Follow<Int64>(dpRarityFilter, m_RarityFilter, [this] { OnRarityFilterChanged(); });
    Follow<Boolean>(dpIgnoreWorkingInsect, m_IgnoreWorkingInsect, [this] { OnIgnoreWorkingInsectChanged(); });
    // Reads m_IgnoreWorkingInsect, so it has to come after the Follow that is given that field.
    FollowWork();
    Follow<Int64>(dpSortType, m_SortType, [this] { OnSortTypeChanged(); });
    Follow<Int64>(dpSortParam, m_SortParam, [this] { OnSortParamChanged(); });
    Follow<Boolean>(dpDescending, m_Descending, [this] { OnDescendingChanged(); });
    // A container already held keeps its subscription, so running this again does not subscribe
    // twice. Without a pack there is nothing to list, and no rebuild is marked.
    if (!m_Container) {
      m_Container = ResourceManager::Instance()->GetResourceContainer(ResourceContainerCode::INSECT_PACK);
      if (!m_Container) return;
      m_ContainerEvent = m_Container->Resources()->OnValueChanged.Subscribe(this, &Self::OnResourcesChanged);
    }
    MarkFilter();
    MarkSort();
  }

 private:
  void MarkFilter() {
    m_NeedFilter = true;
    // The exchange returns the old value: the first mark of a batch sees false and queues the
    // call, later ones see true and only leave their flag.
    if (!std::exchange(m_Waitting, true)) {
      RoutineUtility::DelayOneFrame(this, &Self::DelayUpdateList, "InsectResUidListDataSource.MarkFilter");
    }
  }
  void MarkSort() {
    m_NeedSort = true;
    if (!std::exchange(m_Waitting, true)) {
      RoutineUtility::DelayOneFrame(this, &Self::DelayUpdateList, "InsectResUidListDataSource.MarkSort");
    }
  }
  void DelayUpdateList() {
    // All three flags are cleared before the work starts, so that a mark made during the rebuild
    // queues another run instead of being lost.
    m_Waitting = false;
    const bool filter = std::exchange(m_NeedFilter, false);
    const bool sort = std::exchange(m_NeedSort, false);
    if (!Begun()) return;
    if (filter) {
      UpdateList();
    } else if (sort) {
      Sort();
    }
  }

  static Ref<DSInsectData> RecordOf(Ptr<const Resource> insect) {
    return insect ? As<DSInsectData>(insect->GetExtra(logic::ResourcePropertyCode::INSECT_DATA)) : nullptr;
  }

  void UpdateList() {
    if (!m_Container) return;
    std::vector<Ref<Resource>> kept;
    std::vector<int64_t> rarities;
    // Worked out once before the loop, because each call builds the bit map from the table again.
    if (m_RarityFilter != 0) RaritiesOf(m_RarityFilter, rarities);
    for (const Ref<Resource>& resource : *m_Container->Resources()) {
      if (m_RarityFilter != 0) {
        const auto row = InsectTable::Get(resource->Tid());
        // An insect without a table row has no known rarity, so it is dropped, but only while a
        // rarity filter is set.
        if (!row || std::ranges::find(rarities, row->level) == rarities.end()) continue;
      }
      if (m_IgnoreWorkingInsect) {
        const Ref<DSInsectData> record = RecordOf(resource);
        const Ref<Int64>& working = record ? record->Members().WorkEntityUid : nullptr;
        // A missing or zero WorkEntityUid counts as idle and stays. An insect without a record is
        // left out while this filter is on.
        if (!record || (working && working->Value() != 0)) continue;
      }
      kept.push_back(resource);
    }
    SortAndWrite(kept);
  }

  void Sort() {
    std::vector<Ref<Resource>> resources;
    for (const int64_t uid : List()) {
      // Every change of the insect pack queues a full update, so a uid that is gone is dropped until then.
      if (Ref<Resource> resource =
              ResourceManager::Instance()->GetResourceFromContainer(uid, ResourceContainerCode::INSECT_PACK)) {
        resources.push_back(std::move(resource));
      }
    }
    SortAndWrite(resources);
  }

  // Missing data gives 0 instead of dropping the insect: speeds of 3, none and 1 sort as 0, 1, 3.
  double KeyOf(Ptr<const Resource> insect) const {
    switch (m_SortType) {
      case InsectResourceSortType::Efficiency: {
        const Ref<DSInsectData> record = RecordOf(insect);
        const auto& map = record ? record->Members().WorkEfficiencyMap : nullptr;
        const Ref<Double> efficiency = map ? map->GetItem(m_SortParam) : nullptr;
        return efficiency ? efficiency->Value() : 0;
      }
      case InsectResourceSortType::MoveSpeed: {
        const Ref<DSInsectData> record = RecordOf(insect);
        const Ref<Double> speed = record ? record->Members().MoveSpeed : nullptr;
        return speed ? speed->Value() : 0;
      }
      case InsectResourceSortType::BubbleConsumption: {
        // Two lookups: the insect's row names the consumption row, whose speed is the key. The
        // insect must not be null here.
        const auto insectRow = InsectTable::Get(insect->Tid());
        const auto row = insectRow ? InsectBubbleConsumptionTable::Get(insectRow->bubble_consumption) : nullptr;
        return row ? static_cast<double>(row->speed) : 0;
      }
      default:
        return 0;
    }
  }

  /// Ascending and stable; descending is that order reversed.
  void SortAndWrite(std::vector<Ref<Resource>>& resources) {
    std::vector<std::pair<double, Ref<Resource>>> keyed;
    keyed.reserve(resources.size());
    // The move happens inside emplace_back, after KeyOf has returned, so the key is read from a
    // live resource. The caller's vector is left with moved-from entries.
    for (Ref<Resource>& resource : resources) keyed.emplace_back(KeyOf(resource), std::move(resource));
    std::ranges::stable_sort(keyed, std::less{}, [](const auto& each) { return each.first; });
    if (m_Descending) std::ranges::reverse(keyed);
    List().resize(keyed.size());
    // The list is complete before Announce; an empty result is announced too.
    for (size_t i = 0; i < keyed.size(); ++i) List()[i] = keyed[i].second->Uid();
    Announce();
  }

  // A mask of 5 (1 + 4) picks the first and third levels of the table.
  static void RaritiesOf(int64_t mask, std::vector<int64_t>& rarities) {
    for (const auto& [tid, bit] : InsectRarityFilterMap()) {
      if ((bit & mask) >= 1) rarities.push_back(tid);
    }
  }

  void FollowWork() {
    // The old subscription goes first, so that repeated calls never leave more than one.
    m_WorkEvent = {};
    if (m_IgnoreWorkingInsect) {
      m_WorkEvent = EntityAutomationState::OnInsectEntityUidChanged.Subscribe(this, &Self::OnInsectEntityUidChanged);
    }
  }

  void OnResourcesChanged() {
    MarkFilter();
    MarkSort();
  }
  void OnRarityFilterChanged() { MarkFilter(); }
  void OnIgnoreWorkingInsectChanged() {
    FollowWork();
    MarkFilter();
  }
  void OnInsectEntityUidChanged(Ptr<Resource>, Uid, Uid) {
    // Whichever insect moved, the whole list is filtered again.
    if (m_IgnoreWorkingInsect) {
      MarkFilter();
    } else {
      m_WorkEvent = {};
    }
  }
  void OnSortTypeChanged() { MarkSort(); }
  void OnSortParamChanged() { MarkSort(); }
  void OnDescendingChanged() { MarkSort(); }

  /// A provider that rebuilds has the list worked out again, even when its value is the same as before.
  void ReDoInitializeFrom(Ptr<DataProvider> sourceProvider) override {
    KeyListDataSource::ReDoInitializeFrom(sourceProvider);
    if (!Begun() || !sourceProvider) return;
    const auto is = [&](const Weak<DataProvider>& provider) {
      return Same(Ptr<DataProvider>(provider), sourceProvider);
    };
    const Ptr<Object> value = sourceProvider->Value();
    // These tests are not exclusive: one provider may serve several settings. A value of another
    // type marks nothing.
    if (is(dpRarityFilter) && As<Int64>(value)) MarkFilter();
    if (is(dpIgnoreWorkingInsect) && As<Boolean>(value)) {
      FollowWork();
      MarkFilter();
    }
    if ((is(dpSortType) || is(dpSortParam)) && As<Int64>(value)) MarkSort();
    if (is(dpDescending) && As<Boolean>(value)) MarkSort();
  }

  void Release() override {
    m_WorkEvent = {};
    m_ContainerEvent = {};
    // With no container a late UpdateList returns at once, and the next Initialize fetches the
    // pack and subscribes again.
    m_Container = nullptr;
  }
};

DESCRIBE(InsectResUidListDataSource, "Project.Runtime")
    .Relied(FIELD(dpRarityFilter))
    .Relied(FIELD(dpIgnoreWorkingInsect))
    .Relied(FIELD(dpSortType))
    .Relied(FIELD(dpSortParam))
    .Relied(FIELD(dpDescending))
    .Field(FIELD(dpsResUidCount));

}  // namespace project
