// The world map of a sea area: which island stands on each cell.
#include "binding/base/data_provider_of.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/islands.schema.h"
#include "rules/table/tasks.schema.h"
#include "tarnwick/data_structure/entity.h"

namespace project {

/// The cells of the current island's sea area, each with the island visible there: table islands once unlocked, and
/// random islands where the base entity says they stand; none once closed. Built once, then changed cell by cell.
class DPVisibleIslandPositionTidMap : public DataProviderOf<Dictionary<Vec2i, Int64>> {
  REFLECTED(DPVisibleIslandPositionTidMap);

  using CellMap = Dictionary<Vec2i, Int64>;
  using RandomMap = Dictionary<int64_t, List<Vector2Int>>;

  Input<Entity> dataProvider;
  Input<Int64> isLandDataProvider;
  /// Task tid -> the islands that wait on it, to be placed or removed when it is done.
  OrderedMap<int64_t, std::vector<int64_t>> m_TaskIslandMap;
  Weak<RandomMap> m_RandomMap;

  Ref<Object> Initialize() override {
    const Ref<CellMap> cells = CellMap::New();
    const Ref<PropertyMap> properties = dataProvider->DynamicPropertyMap();
    if (const Ptr<RandomMap> random =
            As<RandomMap>(properties->GetItem(logic::DynamicPropertyCode::F_BASE_RANDOM_ISLAND_MAP)))
      PlaceRandomIslands(*cells, random);
    RegisterCollectionEvent(properties);
    m_TaskIslandMap.Clear();
    const Tid seaArea = SeaArea();
    for (const IslandTable& island : IslandTable::Get()) {
      if (island.sea_area != seaArea) continue;
      if (island.shutdown != 0) {
        if (IsClosed(island)) continue;
        Wait(island.shutdown, island.tid);
      }
      if (island.type == IslandTypeCode::RANDOM) continue;
      if (island.unlock_condition != 0 && !IsOver(island.unlock_condition)) {
        Wait(island.unlock_condition, island.tid);
        continue;
      }
      cells->SetItem(island.position, island.tid);
    }
    Listen(TaskHandleAutoComplete::TaskCompleteEvent, [this](Ptr<Task> task) {
      const RowPtr<TaskTable> row = TaskTable::Get(task->Tid());
      if (row && row->type == TaskTypeCode::CONDITION) OnTaskDone(task->Tid());
    });
    Listen(TaskHandleAutoComplete::TaskStateChangeEvent, [this](Ptr<Task> task, TaskState, TaskState state) {
      if (state == TaskState::Over) OnTaskDone(task->Tid());
    });
    return cells;
  }
  void Dispose() override {
    RecycleElements(Result());
    m_TaskIslandMap.Clear();
  }

  static bool IsOver(Tid task) {
    const Ptr<TaskManager> tasks = TaskManager::Instance();
    return tasks && tasks->IsOver(task);
  }
  static bool IsClosed(const IslandTable& island) { return island.shutdown != 0 && IsOver(island.shutdown); }
  Tid SeaArea() const {
    const RowPtr<IslandTable> current = IslandTable::Get(*isLandDataProvider);
    return current ? current->sea_area : 0;
  }
  bool IsShown(Tid island) const {
    const RowPtr<IslandTable> row = IslandTable::Get(island);
    return row && !IsClosed(*row) && row->sea_area == SeaArea();
  }
  void Wait(Tid task, Tid island) {
    std::vector<int64_t>& islands = m_TaskIslandMap[task];
    if (std::ranges::find(islands, island) == islands.end()) islands.push_back(island);
  }

  /// Places the random islands of the sea area and follows their cells, each list with its island as parameter.
  void PlaceRandomIslands(CellMap& cells, Ptr<RandomMap> random) {
    for (const auto& [island, positions] : *random) {
      if (!IsShown(island)) continue;
      for (const Ref<Vector2Int>& position : positions->Value()) cells.SetItem(position->Value(), island);
      RegisterCollectionEvent(positions, Reference::New(int64_t{island}));
    }
    RegisterCollectionEvent(random);
    m_RandomMap = random;
  }

  // Item events are told apart by the collection that raised them: the entity's properties, the random map, or one
  // island's cells.
  void OnEachItemAdd(const ItemEvent& item) override {
    const Ptr<CellMap> cells = Result();
    if (Same(item.obj, dataProvider->DynamicPropertyMap())) {
      if (item.key.Is<int64_t>() && item.key.int64Value() == logic::DynamicPropertyCode::F_BASE_RANDOM_ISLAND_MAP) {
        if (const Ptr<RandomMap> random = As<RandomMap>(item.value.ObjectValue())) PlaceRandomIslands(*cells, random);
      }
    } else if (Same(item.obj, m_RandomMap.Get())) {
      const Tid island = item.key.int64Value();
      if (!IsShown(island)) return;
      for (const Ref<Vector2Int>& position : item.Element<List<Vector2Int>>()->Value()) {
        cells->SetItem(position->Value(), island);
      }
    } else if (const Ptr<Vector2Int> position = As<Vector2Int>(item.value.ObjectValue())) {
      const Tid island = item.param.int64Value();
      if (IsShown(island)) cells->SetItem(position->Value(), island);
    }
  }
  void OnEachItemDeleted(const ItemEvent& item) override {
    const Ptr<CellMap> cells = Result();
    const auto remove = [&](Ptr<List<Vector2Int>> positions) {
      for (const Ref<Vector2Int>& position : positions->Value()) Clear(*cells, position->Value());
    };
    if (Same(item.obj, dataProvider->DynamicPropertyMap())) {
      if (!item.key.Is<int64_t>() || item.key.int64Value() != logic::DynamicPropertyCode::F_BASE_RANDOM_ISLAND_MAP)
        return;
      const Ptr<RandomMap> random = As<RandomMap>(item.value.ObjectValue());
      if (!random) return;
      for (const auto& [island, positions] : *random) {
        remove(positions);
        UnRegisterCollectionEvent(positions);
      }
      UnRegisterCollectionEvent(random);
      m_RandomMap = nullptr;
    } else if (Same(item.obj, m_RandomMap.Get())) {
      remove(item.Element<List<Vector2Int>>());
    } else if (const Ptr<Vector2Int> position = As<Vector2Int>(item.value.ObjectValue())) {
      Clear(*cells, position->Value());
    }
  }
  /// Only the cells still in the map are its own to give back: one taken out may be held by whoever showed it.
  static void Clear(CellMap& cells, Vec2i position) { cells.DelItem(position); }

  void OnTaskDone(Tid task) {
    const std::vector<int64_t>* islands = m_TaskIslandMap.Find(task);
    const Ptr<CellMap> cells = Result();
    if (!islands || !cells) return;
    for (const int64_t island : *islands) {
      const RowPtr<IslandTable> row = IslandTable::Get(island);
      if (!row) continue;
      if (IsClosed(*row)) {
        if (row->type != IslandTypeCode::RANDOM) {
          Clear(*cells, row->position);
          continue;
        }
        std::vector<Vec2i> held;
        for (const auto& [position, tid] : *cells) {
          if (tid->Value() == island) held.push_back(position);
        }
        for (const Vec2i position : held) Clear(*cells, position);
      } else if (IsOver(row->unlock_condition) && row->sea_area == SeaArea()) {
        cells->SetItem(row->position, island);
      }
    }
  }
};

DESCRIBE(DPVisibleIslandPositionTidMap, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/ 业务功能/基地-在当前海域可见的岛屿坐标编号集合")
    .Relied(FIELD(dataProvider), "对象数据提供器")
    .Relied(FIELD(isLandDataProvider), "当前所在岛屿数据提供器");

}  // namespace project
