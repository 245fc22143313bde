// The insect lists: filtered and sorted resources for the insect screen, and uids ordered for a work place.
#include "binding/base/data_consumer.h"
#include "binding/base/tid_list.h"
#include "binding/control/store.h"
#include "binding/provider/storage/storage.h"
#include "orvanta/resource/resource_manager.h"
#include "project/bound/general/recalculating_control.h"
#include "project/common.h"
#include "rules/logic/properties.schema.h"
#include "rules/structure/records/creatures.h"
#include "rules/table/container.schema.h"
#include "rules/table/insects.schema.h"
#include "rules/table/resource.schema.h"

namespace project {
namespace {

/// The insect's own record; none without one, and one of another class is a CastError.
Ref<DSInsectData> InsectRecordOf(Ptr<const Resource> insect) {
  return insect ? Cast<DSInsectData>(insect->GetExtra(logic::ResourcePropertyCode::INSECT_DATA)) : nullptr;
}

double EfficiencyAt(Ptr<const Resource> insect, int64_t workPlaceTid) {
  const Ref<DSInsectData> record = InsectRecordOf(insect);
  const auto& map = record ? record->Members().WorkEfficiencyMap : nullptr;
  const Ref<Double> efficiency = map ? map->GetItem(workPlaceTid) : nullptr;
  return efficiency ? efficiency->Value() : 0;
}

double MoveSpeedOf(Ptr<const Resource> insect) {
  const Ref<DSInsectData> record = InsectRecordOf(insect);
  const Ref<Double> speed = record ? record->Members().MoveSpeed : nullptr;
  return speed ? speed->Value() : 0;
}

/// The rarity levels whose bits the mask has: the levels in table order have the bits 1, 2, 4, ...
std::vector<int64_t> RaritiesOf(int64_t mask) {
  std::vector<int64_t> rarities;
  uint64_t bit = 1;
  for (const InsectLevelTable& level : InsectLevelTable::Get()) {
    if ((static_cast<uint64_t>(mask) & bit) != 0) rarities.push_back(level.tid);
    bit <<= 1;
  }
  return rarities;
}

}  // namespace

/// Filters the player's insect resources by rarity and sorts them: by tid, then by a key that the sort type names,
/// largest first. It runs again when the trigger or the source list changes.
class DCInsectResourceSort : public RecalculatingControl {
  REFLECTED(DCInsectResourceSort);

  enum SortType : int64_t { Tid = 0, Level = 1, Efficiency = 2, MoveSpeed = 3, BubbleConsumption = 4 };

  Weak<DPStorageForList> dpStorageList;
  Input<ICollectionList> dpOriginList;
  Input<Boolean> dpTrigger;
  Input<Int64> dpSortType;
  Input<Int64> dpSortParam;
  Input<Int64> dpRarityFilter;
  Input<Int64> dpTalentFilter;
  Input<Int64> dpStrengthFilter;
  Weak<DPStorageForBool> dpsSortDone;

  struct Item {
    Ref<Resource> resource;
    RowPtr<InsectTable> insectTable;
  };

  void Initialize() override {
    WatchItems(dpOriginList.Provider());
    Watch(dpTrigger);
    Calc();
  }

  void Calc() override { FilterAndSort(); }

  /// The whole run: the list is cleared, filled again, and the done flag pulsed.
  void FilterAndSort() {
    dpStorageList->Clear();
    std::vector<Item> items;
    for (const Ref<Object>& each : *dpOriginList.Value()) {
      const Ref<Resource> resource = Cast<Resource>(each);
      items.push_back({resource, InsectTable::Get(resource->Tid())});
    }
    // The talent and strength filters are read by the screens but keep every insect: insects carry neither yet.
    if (const int64_t mask = *dpRarityFilter; mask != 0) {
      const std::vector<int64_t> rarities = RaritiesOf(mask);
      std::erase_if(items, [&](const Item& item) {
        return !item.insectTable || std::ranges::find(rarities, item.insectTable->level) == rarities.end();
      });
    }
    std::ranges::stable_sort(items, std::less{}, [](const Item& item) { return item.resource->Tid(); });
    SortByKey(items);
    for (const Item& item : items) dpStorageList->Add(item.resource);
    Pulse(dpsSortDone);
  }

  /// Largest first; equal keys keep the order by tid.
  void SortByKey(std::vector<Item>& items) const {
    std::function<double(const Item&)> key;
    switch (*dpSortType) {
      case Level:
        key = [](const Item& item) {
          const RowPtr<ResourceTable> row = ResourceTable::Get(item.resource->Tid());
          return row ? static_cast<double>(row->level) : 0.0;
        };
        break;
      case Efficiency:
        key = [workPlace = *dpSortParam](const Item& item) { return EfficiencyAt(item.resource, workPlace); };
        break;
      case MoveSpeed:
        key = [](const Item& item) { return MoveSpeedOf(item.resource); };
        break;
      default:
        return;
    }
    std::ranges::stable_sort(items, std::greater{}, key);
  }
};

DESCRIBE(DCInsectResourceSort, "Project.Tarnwick.DataControl")
    .Menu("数据控制器/昆虫资源排序-排序")
    .Relied(FIELD(dpStorageList), "目标暂存器列表")
    .Relied(FIELD(dpOriginList), "源数据")
    .Relied(FIELD(dpTrigger), "触发器")
    .Relied(FIELD(dpSortType), "排序类型")
    .Relied(FIELD(dpSortParam), "排序参数")
    .Relied(FIELD(dpRarityFilter), "过滤器-品质")
    .Relied(FIELD(dpTalentFilter), "过滤器-天赋")
    .Relied(FIELD(dpStrengthFilter), "过滤器-擅长")
    .Field(FIELD(dpsSortDone), "排序完成");

/// Orders insect uids by a property of each insect in the insect pack, smallest first or reversed. The target list
/// keeps its element objects and changes their values, so that what is bound to them follows.
class DCInsectUidSort : public RecalculatingControl {
  REFLECTED(DCInsectUidSort);

  enum SortType : int32_t { Efficiency = 0, MoveSpeed = 1, BubbleConsumption = 2 };

  Weak<DPStorageForList> dpStorageList;
  Input<orvanta::List<Int64>> dpOriginList;
  Input<Int64> dpSortType;
  Input<Boolean> dpDescending;
  Input<Int64> dpWorkPlace;
  Weak<DPStorageForBool> dpsFirstSortDone;

  void Initialize() override {
    WatchItems(dpOriginList.Provider());
    for (const Ref<Int64>& uid : *dpOriginList.Value()) RegisterChangeEvent(uid);
    Watch(dpSortType, dpWorkPlace, dpDescending);
    Calc();
    Pulse(dpsFirstSortDone);
  }
  /// The uids are its own: they go back to the pool, first to last.
  void Dispose() override {
    const Ptr<ICollectionList> list = dpStorageList ? As<ICollectionList>(dpStorageList->Value()) : nullptr;
    while (list && list->Count() > 0) DataProvider::Recycle(list->DelItem(0));
  }

  void Calc() override { Sort(static_cast<int32_t>(*dpSortType), *dpDescending); }

  void Sort(int32_t type, bool descending) {
    std::function<double(int64_t)> key;
    switch (type) {
      case Efficiency:
        key = [this](int64_t uid) { return EfficiencyAt(Insect(uid), *dpWorkPlace); };
        break;
      case MoveSpeed:
        key = [](int64_t uid) { return MoveSpeedOf(Insect(uid)); };
        break;
      case BubbleConsumption:
        key = [](int64_t uid) {
          const Ref<Resource> insect = Insect(uid);
          const RowPtr<InsectTable> row = insect ? InsectTable::Get(insect->Tid()) : nullptr;
          const RowPtr<InsectBubbleConsumptionTable> bubbles =
              row ? InsectBubbleConsumptionTable::Get(row->bubble_consumption) : nullptr;
          return bubbles ? static_cast<double>(bubbles->speed) : 0.0;
        };
        break;
      default:
        return;
    }
    std::vector<int64_t> uids;
    for (const Ref<Int64>& uid : *dpOriginList.Value()) uids.push_back(uid ? uid->Value() : 0);
    std::ranges::stable_sort(uids, std::less{}, key);
    if (descending) std::ranges::reverse(uids);
    WriteTids(*Cast<orvanta::List<Int64>>(dpStorageList->Value()), uids, Surplus::Kept);
  }

  static Ref<Resource> Insect(int64_t uid) {
    return ResourceManager::Instance()->GetResourceFromContainer(uid, ResourceContainerCode::INSECT_PACK);
  }
};

DESCRIBE(DCInsectUidSort, "Project.Tarnwick.DataControl")
    .Menu("数据控制器/自动化-昆虫uid排序")
    .Relied(FIELD(dpStorageList), "目标暂存器列表")
    .Relied(FIELD(dpOriginList), "源数据")
    .Relied(FIELD(dpSortType), "排序类型")
    .Relied(FIELD(dpDescending), "逆序排序")
    .Relied(FIELD(dpWorkPlace), "工作场所")
    .Field(FIELD(dpsFirstSortDone), "首次排序完成");

}  // namespace project
