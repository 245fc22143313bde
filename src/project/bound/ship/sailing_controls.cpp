// The world map's island lists, the island an unlocked sea area opens, a store's offer of a resource, and a slider.
#include "binding/base/data_consumer.h"
#include "binding/provider/storage/storage.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "project/bound/store/island_store.h"
#include "project/common.h"
#include "project/ui/widgets/slider_for_drag.h"
#include "rules/table/islands.schema.h"
#include "rules/table/stores.schema.h"
#include "rules/table/tasks.schema.h"

namespace project {
namespace {

bool IsUnlocked(const IslandTable& island) {
  return island.condition == 0 || TaskManager::Instance()->IsOver(island.condition);
}

}  // namespace

/// Splits the islands that can be sailed to into portals, islands, and islands still to unlock. Favourites come first,
/// then unlocked islands, each by tid. The lists share the input's elements.
class DCSailingIslands : public DataControl {
  REFLECTED(DCSailingIslands);

  Input<orvanta::List<Int64>> dataProvider;
  Input<orvanta::List<Int64>> favorDataProvider;
  Weak<DPStorageForList> portalDataProvider;
  Weak<DPStorageForList> islandDataProvider;
  Weak<DPStorageForList> islandForUnlockDataProvider;

  void Initialize() override {
    for (const auto& list : {portalDataProvider, islandDataProvider, islandForUnlockDataProvider})
      list->SetValue(nullptr);
    for (const Ref<Int64>& island : *dataProvider.Value()) Classify(island);
    Sort();
    WatchItems(dataProvider.Provider());
    WatchItems(favorDataProvider.Provider());
  }

  /// Rows that are missing are left out.
  bool Classify(Ptr<Int64> island) {
    const RowPtr<IslandTable> row = island ? IslandTable::Get(island->Value()) : nullptr;
    if (!row) return false;
    if (row->type == IslandTypeCode::TRANSFER) {
      portalDataProvider->Add(island);
    } else {
      islandDataProvider->Add(island);
      if (!IsUnlocked(*row)) islandForUnlockDataProvider->Add(island);
    }
    return true;
  }

  void Sort() {
    std::vector<int64_t> favourites;
    for (const Ref<Int64>& tid : *favorDataProvider.Value()) favourites.push_back(tid ? tid->Value() : 0);
    const auto isFavourite = [&](int64_t tid) { return std::ranges::find(favourites, tid) != favourites.end(); };
    const auto isUnlocked = [](int64_t tid) {
      const RowPtr<IslandTable> row = IslandTable::Get(tid);
      return row && IsUnlocked(*row);
    };
    const auto compare = [&](const Ref<Int64>& a, const Ref<Int64>& b) -> int {
      const int64_t x = a->Value(), y = b->Value();
      const bool favouriteX = isFavourite(x), favouriteY = isFavourite(y);
      if (favouriteX != favouriteY) return favouriteX ? -1 : 1;
      if (!favouriteX) {
        const bool unlockedX = isUnlocked(x), unlockedY = isUnlocked(y);
        if (unlockedX != unlockedY) return unlockedX ? -1 : 1;
      }
      return x < y ? -1 : x > y ? 1 : 0;
    };
    for (const auto& list : {islandDataProvider, islandForUnlockDataProvider})
      Cast<orvanta::List<Int64>>(list->Value())->Sort(compare);
  }

  bool IsFavourites(Ptr<Object> list) const { return Same(list, favorDataProvider.Value()); }

  void OnEachItemAdd(const ItemEvent& item) override {
    if (IsFavourites(item.obj)) return Sort();
    if (Classify(item.Element<Int64>())) Sort();
  }

  void OnEachItemDeleted(const ItemEvent& item) override {
    if (IsFavourites(item.obj)) return Sort();
    const Ref<Int64> island = item.Element<Int64>();
    if (!island) return;
    for (const auto& storage : {portalDataProvider, islandDataProvider, islandForUnlockDataProvider}) {
      const Ptr<orvanta::List<Int64>> list = Cast<orvanta::List<Int64>>(storage->Value());
      if (const int at = list->GetItemIndexByValue(island->Value()); at >= 0) list->DelItem(at);
    }
  }
};

DESCRIBE(DCSailingIslands, "Project.Tarnwick.DataControl")
    .Relied(FIELD(dataProvider))
    .Relied(FIELD(favorDataProvider))
    .Relied(FIELD(portalDataProvider))
    .Relied(FIELD(islandDataProvider))
    .Relied(FIELD(islandForUnlockDataProvider));

/// Writes a slider's value when the finger goes down on it and when a drag ends, never in between.
class DCStoreSliderValue : public DataControl {
  REFLECTED(DCStoreSliderValue);

  Weak<SliderForDrag> targetSlider;
  Weak<DPStorageForDouble> storage;
  Subscription m_OnDragEnd, m_OnPointerDown;

  void Initialize() override {
    m_OnDragEnd = targetSlider->DragEndEvent.Subscribe(this, &Self::OnDragEnd);
    m_OnPointerDown = targetSlider->PointDownEvent.Subscribe(this, &Self::OnPointerDown);
  }
  void Dispose() override {
    m_OnDragEnd.End();
    m_OnPointerDown.End();
  }
  void OnDragEnd(float value) { storage->SetValue(double{value}); }
  void OnPointerDown(float value) { storage->SetValue(double{value}); }
};

DESCRIBE(DCStoreSliderValue, "Project.Tarnwick.DataControl").Field(FIELD(targetSlider)).Relied(FIELD(storage));

/// When a sea area's unlock task ends, the first story island it opens in the current sea area.
class DCStoreUnlockedIsland : public DataControl {
  REFLECTED(DCStoreUnlockedIsland);

  Weak<DPStorageForInt64> storageProvider;
  Weak<DataProvider> dataProvider;
  /// Islands by the task that unlocks their area, in table order; built from the task states at initialisation.
  OrderedMap<int64_t, std::vector<int64_t>> m_TaskIslandMap;

  void Initialize() override {
    m_TaskIslandMap.Clear();
    for (const IslandTable& island : IslandTable::Get()) {
      const RowPtr<IslandAreaTable> area = IslandAreaTable::Get(island.island_area);
      const int64_t task = area ? area->unlock_task : 0;
      if (task == 0 || island.type != IslandTypeCode::STORY || TaskManager::Instance()->IsOver(task)) continue;
      std::vector<int64_t>& islands = m_TaskIslandMap[task];
      if (std::ranges::find(islands, island.tid) == islands.end()) islands.push_back(island.tid);
    }
    Listen(TaskHandleAutoComplete::TaskStateChangeEvent, [this](Ptr<Task> task, TaskState, TaskState state) {
      if (state == TaskState::Over) Report(task->Tid());
    });
    Listen(TaskHandleAutoComplete::TaskCompleteEvent, [this](Ptr<Task> task) {
      const RowPtr<TaskTable> row = TaskTable::Get(task->Tid());
      if (row && row->type == TaskTypeCode::CONDITION) Report(task->Tid());
    });
  }
  void Dispose() override { m_TaskIslandMap.Clear(); }

  void Report(int64_t taskTid) {
    const std::vector<int64_t>* islands = m_TaskIslandMap.Find(taskTid);
    if (!islands) return;
    const Ptr<Int64> seaArea = dataProvider ? As<Int64>(dataProvider->Value()) : nullptr;
    const int64_t sea = seaArea ? seaArea->Value() : 0;
    for (const int64_t tid : *islands) {
      const RowPtr<IslandTable> island = IslandTable::Get(tid);
      if (island && island->sea_area == sea) return storageProvider->SetValue(tid);
    }
  }
};

DESCRIBE(DCStoreUnlockedIsland, "Project.Tarnwick.DataControl")
    .Field(FIELD(storageProvider))
    .Field(FIELD(dataProvider));

/// The first island-store offer of a resource that is in stock, in the order of the stores and their offers; all 0
/// without one.
class DCIslandStoreFirstItemForSpecifiedResource : public DataControl {
  REFLECTED(DCIslandStoreFirstItemForSpecifiedResource);

  Weak<DataProvider> dpResourceTid;
  Weak<DPStorageForInt64> dpsStoreTid;
  Weak<DPStorageForInt64> dpsGroupTid;
  Weak<DPStorageForInt64> dpsItemTid;
  Weak<DPStorageForInt64> dpsStockCount;

  void Initialize() override {
    if (!dpResourceTid) return;
    Follow(dpResourceTid);
    RegisterChangeEvent(dpResourceTid->Value());
    Refresh();
    Listen(IslandStore::OnItemTidFlushed, &Self::Refresh);
    Listen(IslandStore::OnItemSellTimesFlushed, &Self::Refresh);
  }
  void OnValueChange() override { Refresh(); }
  void Dispose() override { Write(0, 0, 0, 0); }
  // The resource's provider is followed, not relied on: a rebuild of it is a resource to look up, and no new life of
  // this control, so the outputs go straight from the old offer to the new one.
  void ReInitializing(Ptr<DataProvider> source) override {
    if (!Same(source, dpResourceTid.Get())) DataControl::ReInitializing(source);
  }
  void ReDoInitializeFrom(Ptr<DataProvider> source) override {
    if (!Initialized() || !Same(source, dpResourceTid.Get())) return DataControl::ReDoInitializeFrom(source);
    UnRegisterChangeEvent();
    RegisterChangeEvent(dpResourceTid->Value());
    Refresh();
  }

  void Refresh() {
    const Ptr<Int64> tid = dpResourceTid ? As<Int64>(dpResourceTid->Value()) : nullptr;
    Calc(tid ? tid->Value() : 0);
  }

  void Calc(int64_t resTid) {
    for (const IslandStoreTable& store : IslandStoreTable::Get()) {
      for (const auto& [group, item] : IslandStore::GetStoreGroupItemInfo(store.tid)) {
        const RowPtr<IslandStoreItemTable> row = IslandStoreItemTable::Get(item);
        if (!row || row->resource != resTid) continue;
        if (const int64_t stock = IslandStore::GetStockCount(store.tid, group); stock > 0)
          return Write(store.tid, group, item, stock);
      }
    }
    Write(0, 0, 0, 0);
  }
  void Write(int64_t store, int64_t group, int64_t item, int64_t stock) {
    for (const auto& [storage, value] :
         {std::pair{dpsStoreTid, store}, {dpsGroupTid, group}, {dpsItemTid, item}, {dpsStockCount, stock}})
      if (storage) storage->SetValue(value);
  }
};

DESCRIBE(DCIslandStoreFirstItemForSpecifiedResource, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(dpResourceTid))
    .Field(FIELD(dpsStoreTid))
    .Field(FIELD(dpsGroupTid))
    .Field(FIELD(dpsItemTid))
    .Field(FIELD(dpsStockCount));

}  // namespace project
