// Dungeons for the screens and their entrances: availability, types, the front dungeon, the dungeon line, the tasks
// of a dungeon, and the sea areas that hold dungeons.
#include "binding/base/attributes.h"
#include "binding/base/authored_value.h"
#include "binding/base/data_provider_of.h"
#include "orvanta/data_structure/id_list.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "project/bound/sprites/sprite_by_uid_providers.h"
#include "project/fight/sprite/sprite_living_kinds.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/counters.schema.h"
#include "rules/table/dungeons.schema.h"
#include "rules/table/islands.schema.h"
#include "rules/table/tasks.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

bool IsTaskOver(Tid task) {
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  return tasks && tasks->IsOver(task);
}

}  // namespace

/// Whether a dungeon entrance can be used, as the entrance says. Without an entrance there is no value.
class DPDungeonEntranceAvailable : public DataProviderOf<Boolean> {
  REFLECTED(DPDungeonEntranceAvailable);

  Weak<SpriteDungeonEntrance> sprite;

  Ref<Object> Initialize() override {
    if (!sprite) return nullptr;
    Listen(sprite->AvailableChangeEvent, [this](bool available) {
      // An announcement that the entrance no longer agrees with is stale.
      if (sprite && sprite->Available() == available) Publish(available);
    });
    return Boolean::New(sprite->Available());
  }
};

DESCRIBE(DPDungeonEntranceAvailable, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/副本-入口可用状态")
    .Field(FIELD(sprite), "精灵对象");

/// Whether a dungeon is of a type; a dungeon without a row is of type 0.
class DPDungeonIsTargetType : public ComputedProvider<Boolean> {
  REFLECTED(DPDungeonIsTargetType);

  Input<Int64> dataProvider;
  int64_t type = 0;

  bool Compute() override {
    const RowPtr<DungeonTable> dungeon = DungeonTable::Get(*dataProvider);
    return (dungeon ? dungeon->type : 0) == type;
  }
};

DESCRIBE(DPDungeonIsTargetType, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/副本-是否为目标类型")
    .Relied(FIELD(dataProvider), "副本编号数据提供器")
    .Field(FIELD(type), "副本类型", ExcelTidAttribute{"副本类型表"});

/// A dungeon type, as set.
class DPDungeonType : public AuthoredValue<Int64> {
  REFLECTED(DPDungeonType);
};

DESCRIBE(DPDungeonType, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/副本UI-副本类型")
    .Field(FIELD_AS(value, "type"), "副本类型");

/// Whether a dungeon's front dungeon has been cleared, or it has none. Follows the tid, not later clears.
class DPDungeonUnlockForFront : public ComputedProvider<Boolean> {
  REFLECTED(DPDungeonUnlockForFront);

 public:
  static bool CheckUnlockForFront(Tid dungeonTid) {
    const RowPtr<DungeonTable> dungeon = DungeonTable::Get(dungeonTid);
    if (!dungeon) return false;
    if (!DungeonTable::Get(dungeon->front_dungeon)) return true;
    const auto counters = TaskCounterManager::ExternalAction();
    const Ptr<TaskCounterManager> manager = TaskCounterManager::Instance();
    if (!counters || !manager) return false;
    const std::vector<Tid> clears =
        counters->GetCountersByType(CounterTypeCode::CLEAR_DUNGEON, {dungeon->front_dungeon});
    const Ptr<Int64> cleared = clears.empty() ? nullptr : manager->GetCounter(clears.front());
    return cleared && cleared->Value() > 0;
  }

 private:
  Input<Int64> dataProvider;

  bool Compute() override { return CheckUnlockForFront(*dataProvider); }
  // Each tid in turn, as the frame's changes carried it.
  void OnValueChange() override {}
  void OnEachValueChange(const ValueChange& change) override {
    Publish(CheckUnlockForFront(change.value.int64Value()));
  }
};

DESCRIBE(DPDungeonUnlockForFront, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/副本-前置副本已通关")
    .Relied(FIELD(dataProvider), "副本数据提供器");

/// The dungeon line of a dungeon, by tid: the dungeon, those before it, and those that follow it in its sea area. A
/// dungeon without a row has no value.
class DPDungeonList : public RebuiltProvider<List<Int64>> {
  REFLECTED(DPDungeonList);

  Input<Int64> dataProvider;

  Ref<Object> Initialize() override {
    Watch(dataProvider);
    const Tid first = *dataProvider;
    const RowPtr<DungeonTable> dungeon = DungeonTable::Get(first);
    if (!dungeon) return nullptr;
    std::vector<int64_t> line = {first};
    const auto listed = [&](Tid tid) { return std::ranges::find(line, tid) != line.end(); };
    // A dungeon met twice ends the walk: the table may hold a cycle.
    for (RowPtr<DungeonTable> at = dungeon; at && at->front_dungeon != 0 && !listed(at->front_dungeon);
         at = DungeonTable::Get(at->front_dungeon)) {
      line.push_back(at->front_dungeon);
    }
    const RowPtr<SeaAreaTable> seaArea = SeaAreaTable::Get(dungeon->sea_area);
    for (Tid current = first, moved = true; moved && seaArea;) {
      moved = false;
      for (const int64_t candidate : seaArea->dungeons) {
        const RowPtr<DungeonTable> next = DungeonTable::Get(candidate);
        if (!next || next->front_dungeon != current || listed(candidate)) continue;
        line.push_back(candidate);
        current = candidate;
        moved = true;
      }
    }
    std::ranges::sort(line);
    return List<Int64>::New(line);
  }
  void Dispose() override { RecycleElements(Result()); }
};

DESCRIBE(DPDungeonList, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/副本UI-目标副本同一副本线的副本列表")
    .Relied(FIELD(dataProvider), "目标副本数据提供器");

/// The tasks of the dungeon the player is in that have started, in table order; those that start later are
/// appended. None without the logic runtime's current dungeon.
class DPDungeonTaskList : public DataProviderOf<List<Int64>> {
  REFLECTED(DPDungeonTaskList);

  std::vector<int64_t> m_Tasks;

  Ref<Object> Initialize() override {
    const Ptr<TarnwickManager> manager = TarnwickManager::Instance();
    const Ptr<Int64> dungeon =
        manager ? manager->GetDynamicProperty<Int64>(logic::DynamicPropertyCode::G_DUNGEON) : nullptr;
    if (!dungeon) return nullptr;
    Listen(dungeon->OnValueChanged, [this](Ptr<Object>, const int64_t&, const int64_t& value) {
      Result()->ClearAndRecycle();
      Fill(*Result(), value);
    });
    Listen(TaskHandleAutoComplete::TaskStateChangeEvent, [this](Ptr<Task> task, TaskState, TaskState) {
      const Tid tid = task->Tid();
      if (std::ranges::find(m_Tasks, tid) == m_Tasks.end()) return;
      AddIfAbsent(*Result(), tid);
    });
    const Ref<List<Int64>> list = List<Int64>::New();
    Fill(*list, dungeon->Value());
    return list;
  }
  void Dispose() override {
    RecycleElements(Result());
    m_Tasks.clear();
  }
  void Fill(List<Int64>& list, Tid dungeonTid) {
    m_Tasks.clear();
    const RowPtr<DungeonTable> dungeon = DungeonTable::Get(dungeonTid);
    const Ptr<TaskManager> tasks = TaskManager::Instance();
    if (!dungeon) return;
    m_Tasks = dungeon->tasks.ToVector();
    for (const int64_t task : m_Tasks) {
      if (tasks && tasks->GetTask(task)) list.AddItem(Int64::New(task));
    }
  }
};

DESCRIBE(DPDungeonTaskList, "Project.Tarnwick.DataProvider").Menu("数据提供器/副本-当前副本进行中任务列表");

/// The tasks of a dungeon that may be offered: those whose limit tasks are all over. Rebuilt when one of the limit
/// tasks that held a task back moves.
class DPDungeonTaskListForUi : public DataProviderOf<List<Int64>> {
  REFLECTED(DPDungeonTaskListForUi);

  Input<Int64> dataProvider;
  std::vector<int64_t> m_Tasks;

  Ref<Object> Initialize() override {
    const auto onTask = [this](Ptr<Task> task) {
      if (std::ranges::find(m_Tasks, task->Tid()) != m_Tasks.end()) ReDoInitialize();
    };
    Listen(TaskHandleAutoComplete::TaskStateChangeEvent,
           [onTask](Ptr<Task> task, TaskState, TaskState) { onTask(task); });
    Listen(TaskHandleAutoComplete::TaskCompleteEvent, onTask);
    Watch(dataProvider);
    const Ref<List<Int64>> list = List<Int64>::New();
    Fill(*list, *dataProvider);
    return list;
  }
  void Dispose() override {
    RecycleElements(Result());
    m_Tasks.clear();
  }
  /// Each tid in turn, as the frame's changes carried it.
  void OnEachValueChange(const ValueChange& change) override {
    Result()->ClearAndRecycle();
    Fill(*Result(), change.value.int64Value());
  }
  void Fill(List<Int64>& list, Tid dungeonTid) {
    m_Tasks.clear();
    const RowPtr<DungeonTable> dungeon = DungeonTable::Get(dungeonTid);
    if (!dungeon) return;
    for (const int64_t task : dungeon->tasks) {
      const RowPtr<TaskTable> row = TaskTable::Get(task);
      if (!row) continue;
      if (!std::ranges::all_of(row->limit, IsTaskOver)) {
        m_Tasks.insert(m_Tasks.end(), row->limit.begin(), row->limit.end());
        continue;
      }
      list.AddItem(Int64::New(task));
    }
  }
};

DESCRIBE(DPDungeonTaskListForUi, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/副本-副本任务列表（UI）")
    .Relied(FIELD(dataProvider), "副本编号数据提供器");

/// The tids listed, by tid; a rebuild comes when one of the tasks that held one back is over.
class UnlockedTidList : public DataProviderOf<List<Int64>> {
  REFLECTED(UnlockedTidList);

 protected:
  /// Fills the list, and the tasks that still hold some back.
  virtual std::optional<std::vector<int64_t>> Unlocked(OrderedSet<int64_t>& waiting) = 0;

 private:
  OrderedSet<int64_t> m_TaskSet;

  Ref<Object> Initialize() override {
    m_TaskSet.Clear();
    std::optional<std::vector<int64_t>> tids = Unlocked(m_TaskSet);
    if (!tids) return nullptr;
    if (!m_TaskSet.Empty()) {
      Listen(TaskHandleAutoComplete::TaskStateChangeEvent, [this](Ptr<Task> task, TaskState, TaskState state) {
        if (state == TaskState::Over && m_TaskSet.Contains(task->Tid())) ReDoInitialize();
      });
    }
    std::ranges::sort(*tids);
    return List<Int64>::New(*tids);
  }
  void Dispose() override {
    RecycleElements(Result());
    m_TaskSet.Clear();
  }
};

DESCRIBE(UnlockedTidList, "Project.Tarnwick.DataProvider");

/// The unlocked dungeons of a type in a sea area. Island dungeons are always listed. None for a sea area without a
/// row.
class DPDungeonUISeaAreaDungeonList : public UnlockedTidList {
  REFLECTED(DPDungeonUISeaAreaDungeonList);

  Input<Int64> dataProvider;
  Input<Int64> typeDataProvider;

  std::optional<std::vector<int64_t>> Unlocked(OrderedSet<int64_t>& waiting) override {
    WatchInputs();
    const RowPtr<SeaAreaTable> seaArea = SeaAreaTable::Get(*dataProvider);
    if (!seaArea) return std::nullopt;
    std::vector<int64_t> dungeons;
    for (const int64_t tid : seaArea->dungeons) {
      const RowPtr<DungeonTable> dungeon = DungeonTable::Get(tid);
      if (!dungeon || dungeon->type != *typeDataProvider) continue;
      if (dungeon->type == DungeonTypeCode::ISLAND || dungeon->condition == 0 || IsTaskOver(dungeon->condition)) {
        dungeons.push_back(tid);
      } else {
        waiting.Add(dungeon->condition);
      }
    }
    return dungeons;
  }
  void OnValueChange() override { ReDoInitialize(); }
};

DESCRIBE(DPDungeonUISeaAreaDungeonList, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/副本UI-目标海域展示的副本列表")
    .Relied(FIELD(dataProvider), "海域编号数据提供器")
    .Relied(FIELD(typeDataProvider), "副本类型数据提供器");

/// The sea areas that hold dungeons and are unlocked.
class DPDungeonUIUnlockSeaAreaList : public UnlockedTidList {
  REFLECTED(DPDungeonUIUnlockSeaAreaList);

  std::optional<std::vector<int64_t>> Unlocked(OrderedSet<int64_t>& waiting) override {
    std::vector<int64_t> seaAreas;
    for (const SeaAreaTable& seaArea : SeaAreaTable::Get()) {
      if (seaArea.dungeons.empty()) continue;
      if (seaArea.unlock_task == 0 || IsTaskOver(seaArea.unlock_task)) {
        seaAreas.push_back(seaArea.tid);
      } else {
        waiting.Add(seaArea.unlock_task);
      }
    }
    return seaAreas;
  }
};

DESCRIBE(DPDungeonUIUnlockSeaAreaList, "Project.Tarnwick.DataProvider").Menu("数据提供器/副本UI-展示的海域列表");

}  // namespace project
