// The island areas of a sea area, the next to unlock, the islands of one, and the sea areas visited.
#include "binding/base/data_provider_of.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "project/singletons/island.h"
#include "rules/table/islands.schema.h"

namespace project {
namespace {

/// An area is locked while its unlock task is not over; one without a row or a task is open.
bool IsAreaLocked(Tid areaTid) {
  const RowPtr<IslandAreaTable> area = IslandAreaTable::Get(areaTid);
  if (!area || area->unlock_task == 0) return false;
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  return !tasks || !tasks->IsOver(area->unlock_task);
}

/// Deletes the first element that holds the number. Only the elements still listed are the provider's to give back:
/// one taken out may be held by whoever showed it.
void DeleteFirst(List<Int64>& list, int64_t value) {
  const int index = list.IndexOfValue(value);
  if (index >= 0) list.DelItem(index);
}

}  // namespace

/// The areas of a sea area's islands, each once: the unlocked ones by tid, then the locked ones by tid. Not sorted
/// again when an area unlocks.
class DPIslandAreaList : public ComputedProvider<List<Int64>> {
  REFLECTED(DPIslandAreaList);

  Input<Int64> seaAreaTidDataProvider;

  std::vector<int64_t> Compute() override {
    std::vector<int64_t> areas;
    for (const IslandTable& island : IslandTable::Get()) {
      if (island.sea_area != *seaAreaTidDataProvider || island.island_area == 0) continue;
      if (std::ranges::find(areas, island.island_area) == areas.end()) areas.push_back(island.island_area);
    }
    std::ranges::stable_sort(areas, [](Tid a, Tid b) {
      const bool aLocked = IsAreaLocked(a), bLocked = IsAreaLocked(b);
      return aLocked != bLocked ? bLocked : a < b;
    });
    return areas;
  }
  /// Another sea area starts it afresh.
  bool RebuildsOnChange() const override { return true; }
};

DESCRIBE(DPIslandAreaList, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/ 业务功能/基地-当前海域的区域列表")
    .Relied(FIELD(seaAreaTidDataProvider), "海域编号数据提供器");

/// The first area of a list that is still to unlock, or 0. Follows that area's unlock task.
class DPIslandAreaNext : public ComputedProvider<Int64> {
  REFLECTED(DPIslandAreaNext);

  Input<List<Int64>> areaListDataProvider;
  int64_t m_Task = 0;

  void Subscribe() override {
    Listen(TaskHandleAutoComplete::TaskStateChangeEvent, [this](Ptr<Task> task, TaskState, TaskState state) {
      if (state == TaskState::Over && m_Task != 0 && task->Tid() == m_Task) Refresh();
    });
  }
  int64_t Compute() override {
    m_Task = 0;
    for (const Ref<Int64>& area : Track(areaListDataProvider.Value())->Value()) {
      if (!IsAreaLocked(area->Value())) continue;
      m_Task = IslandAreaTable::Get(area->Value())->unlock_task;
      return area->Value();
    }
    return 0;
  }
};

DESCRIBE(DPIslandAreaNext, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/ 业务功能/基地-下一个解锁的区域编号")
    .Relied(FIELD(areaListDataProvider), "区域列表数据提供器");

/// The troubadour island that leads into an area: the first of the area before it, or 0.
class DPIslandAreaUnlockIsland : public ComputedProvider<Int64> {
  REFLECTED(DPIslandAreaUnlockIsland);

  Input<Int64> areaDataProvider;

  int64_t Compute() override { return UnlockIsland(*areaDataProvider); }
  // Each change of the area writes the island of the area that it carried, also two in one frame.
  void OnValueChange() override {}
  void OnEachValueChange(const ValueChange& change) override { Publish(UnlockIsland(change.value.int64Value())); }
  static int64_t UnlockIsland(Tid areaTid) {
    for (const IslandAreaTable& area : IslandAreaTable::Get()) {
      if (area.next != areaTid) continue;
      for (const int64_t island : area.islands) {
        const RowPtr<IslandTable> row = IslandTable::Get(island);
        if (row && row->troubadour) return island;
      }
    }
    return 0;
  }
};

DESCRIBE(DPIslandAreaUnlockIsland, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/ 业务功能/基地-解锁目标区域的吟游诗人岛屿")
    .Relied(FIELD(areaDataProvider), "区域数据提供器");

/// The unlocked islands of an area, in the area's order; those unlocked later are appended.
class DPIslandAreaForArea : public DataProviderOf<List<Int64>> {
  REFLECTED(DPIslandAreaForArea);

  Input<Int64> areaTidDataProvider;
  Input<List<Int64>> unlockIslandListDataProvider;

  Ref<Object> Initialize() override {
    Watch(areaTidDataProvider);
    WatchItems(unlockIslandListDataProvider.Provider());
    std::vector<int64_t> islands;
    if (const RowPtr<IslandAreaTable> area = IslandAreaTable::Get(*areaTidDataProvider)) {
      for (const int64_t island : area->islands) {
        if (unlockIslandListDataProvider->IndexOfValue(island) >= 0) {
          islands.push_back(island);
        }
      }
    }
    return List<Int64>::New(islands);
  }
  void OnValueChange() override { ReDoInitialize(); }
  void OnEachItemAdd(const ItemEvent& item) override {
    const int64_t island = item.Element<Int64>()->Value();
    const RowPtr<IslandTable> row = IslandTable::Get(island);
    if (row && row->island_area == *areaTidDataProvider) Result()->AddItem(Int64::New(island));
  }
  void OnEachItemDeleted(const ItemEvent& item) override { DeleteFirst(*Result(), item.Element<Int64>()->Value()); }
};

DESCRIBE(DPIslandAreaForArea, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/ 业务功能/基地-当前区域的岛屿列表")
    .Relied(FIELD(areaTidDataProvider), "区域编号数据提供器")
    .Relied(FIELD(unlockIslandListDataProvider), "解锁岛屿列表数据提供器");

/// The unlocked areas of a list, in its order; those unlocked later are appended. Hears unlocks only while some area
/// of the list is locked.
class DPUnlockedIslandAreaList : public DataProviderOf<List<Int64>> {
  REFLECTED(DPUnlockedIslandAreaList);

  Input<List<Int64>> dpSourceList;

  Ref<Object> Initialize() override {
    // A list raises a value change with each item event; a new list comes through a rebuild of its provider.
    WatchItems(dpSourceList.Provider());
    StopListening(Island::OnIslandAreaUnlocked);
    std::vector<int64_t> areas;
    for (const Ref<Int64>& area : dpSourceList->Value()) {
      if (Island::IsIslandAreaUnlocked(area->Value())) areas.push_back(area->Value());
    }
    if (std::ssize(areas) < dpSourceList->Count()) Listen(Island::OnIslandAreaUnlocked, &Self::OnAreaUnlocked);
    return List<Int64>::New(areas);
  }
  void Dispose() override { RecycleElements(Result()); }

  void OnAreaUnlocked(Tid area) {
    if (dpSourceList->IndexOfValue(area) < 0) return;
    Result()->AddItem(Int64::New(area));
    if (Result()->Count() >= dpSourceList->Count()) StopListening(Island::OnIslandAreaUnlocked);
  }
  void OnEachItemAdd(const ItemEvent& item) override {
    const int64_t area = item.Element<Int64>()->Value();
    if (Island::IsIslandAreaUnlocked(area)) Result()->AddItem(Int64::New(area));
  }
  void OnEachItemDeleted(const ItemEvent& item) override { DeleteFirst(*Result(), item.Element<Int64>()->Value()); }
};

DESCRIBE(DPUnlockedIslandAreaList, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/ 业务功能/基地-列表中已解锁的区域列表")
    .Relied(FIELD(dpSourceList), "区域列表");

/// The sea areas visited, in ascending order. A new one is put in place by shifting the larger values one step on, so
/// that the list only grows at its end.
class DPVisitedSeaAreaList : public DataProviderOf<List<Int64>> {
  REFLECTED(DPVisitedSeaAreaList);

  Ref<Object> Initialize() override {
    std::vector<int64_t> seaAreas = Island::VisitedSeaAreaList().Keys();
    std::ranges::sort(seaAreas);
    Listen(Island::OnVisitedSeaAreaAdded, &Self::OnVisited);
    return List<Int64>::New(seaAreas);
  }
  void Dispose() override { RecycleElements(Result()); }

  void OnVisited(Tid seaArea) {
    int64_t carried = seaArea;
    for (const Ref<Int64>& element : Result()->Value()) {
      if (element->Value() <= carried) continue;
      const int64_t larger = element->Value();
      element->SetValue(carried);
      carried = larger;
    }
    Result()->AddItem(Int64::New(carried));
  }
};

DESCRIBE(DPVisitedSeaAreaList, "Project.Tarnwick.DataProvider").Menu("数据提供器/ 业务功能/基地-已访问海域列表");

}  // namespace project
