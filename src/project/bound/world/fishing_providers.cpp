// The fishing screens: the fishing book's level and its bonus levels, the next level task, and the fish of islands.
#include "binding/base/data_provider_of.h"
#include "binding/base/source_type.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "project/bound/tasks/task_waiter.h"
#include "project/bound/world_book/book_level.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/counters.schema.h"
#include "rules/table/fishing.schema.h"
#include "tarnwick/data_structure/entity.h"

namespace project {
namespace {

/// Whether the tid has a fish row: only those count.
bool IsFish(Tid tid) { return static_cast<bool>(FishTable::Get(tid)); }

}  // namespace

/// The fishing book's level by its points.
class DPFishBookLevel : public BookLevelProvider<FishBookLevelTable, CounterTypeCode::FISH_BOOK_POINT, false> {
  REFLECTED(DPFishBookLevel);
};

DESCRIBE(DPFishBookLevel, "Project.Tarnwick.DataProvider")
    .Field(FIELD_AS(inLevel, "inLevelPointStorage"))
    .Field(FIELD_AS(span, "levelUpPointStorage"))
    .Field(FIELD(isMaxLevel));

/// The fishing book's levels that carry a bonus task, in table order.
class DPFishBonusList : public ComputedProvider<List<Int64>> {
  REFLECTED(DPFishBonusList);

  bool OwnsElements() const override { return true; }

  std::vector<int64_t> Compute() override { return RewardRowTids(&FishBookLevelTable::relate_task); }
};

DESCRIBE(DPFishBonusList, "Project.Tarnwick.DataProvider");

/// The first fishing-book level task, by level tid, that is not over; 0 once all are.
class DPNextUnoveredFishLevelTask : public ComputedProvider<Int64> {
  REFLECTED(DPNextUnoveredFishLevelTask);

  void Subscribe() override {
    // Built with the tables at each start, so that new tables are never met with an old list.
    std::vector<std::pair<int64_t, Tid>> levels;
    for (const FishBookLevelTable& row : FishBookLevelTable::Get()) {
      if (row.relate_task > 0) levels.emplace_back(row.tid, row.relate_task);
    }
    std::ranges::stable_sort(levels, std::less(), [](const auto& level) { return level.first; });
    std::vector<Tid> tasks;
    for (const auto& [tid, task] : levels) tasks.push_back(task);
    m_Waiter.Start(std::move(tasks));
    ListenWhileWaiting();
  }
  int64_t Compute() override { return m_Waiter.Current(); }

  void OnTaskStateChange(Ptr<Task> task, TaskState, TaskState newState) {
    if (!m_Waiter.Step(task, newState)) return;
    ListenWhileWaiting();
    Refresh();
  }
  void ListenWhileWaiting() {
    if (m_Waiter.Waiting()) return Listen(TaskHandleAutoComplete::TaskStateChangeEvent, &Self::OnTaskStateChange);
    StopListening(TaskHandleAutoComplete::TaskStateChangeEvent);
  }

  TaskWaiter m_Waiter;
};

DESCRIBE(DPNextUnoveredFishLevelTask, "Project.Tarnwick.DataProvider");

/// Whether every fish of the island's own pools has been discovered. It follows a discovered list that comes later.
class DPFishDiscoverStateByIsland : public ComputedProvider<Boolean> {
  REFLECTED(DPFishDiscoverStateByIsland);

  Input<Entity> entityDataProvider;
  Input<Int64> islandIdProvider;

  Weak<List<Int64>> m_Discovered;

  void Subscribe() override { m_Discovered = nullptr; }
  // Each fish added tests again, also two in one frame. Deletions are not looked at: a fish once discovered stays
  // so; nor is the list's own change that comes with each of them.
  void OnItemAdd() override {}
  void OnItemDeleted() override {}
  void OnEachItemAdd(const ItemEvent&) override { Refresh(); }

  bool Compute() override {
    const Ref<Entity> entity = entityDataProvider.Value();
    Track(entity->DynamicPropertyMap());
    const Ref<List<Int64>> discovered =
        Cast<List<Int64>>(entity->DynamicPropertyMap()->GetItem(logic::DynamicPropertyCode::UNLOCK_FISH_LIST));
    if (!Same(discovered, m_Discovered.Get())) {
      if (const Ptr<List<Int64>> before = m_Discovered.Get()) UnRegisterCollectionEvent(before);
      RegisterCollectionEvent(discovered);
      m_Discovered = discovered;
    }
    if (!discovered) return false;
    const RowPtr<IslandFishPoolTable> island = IslandFishPoolTable::Get(*islandIdProvider);
    if (!island) return true;
    for (const int64_t poolTid : island->fish_pool) {
      const RowPtr<FishPoolTable> pool = FishPoolTable::Get(poolTid);
      if (!pool || pool->type != FishPoolTypeCode::EXCLUSIVE) continue;
      for (const int64_t fish : pool->fish) {
        if (!IsFish(fish)) continue;
        const bool found =
            std::ranges::any_of(*discovered, [&](const Ref<Int64>& each) { return each->Value() == fish; });
        if (!found) return false;
      }
    }
    return true;
  }
};

DESCRIBE(DPFishDiscoverStateByIsland, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(entityDataProvider))
    .Relied(FIELD(islandIdProvider));

/// The fish of an island's pools, each once, at its first place.
class DPFishIslandFishList : public WithSourceType<ComputedProvider<List<Int64>>, Int64> {
  REFLECTED(DPFishIslandFishList);

  bool OwnsElements() const override { return true; }

  Input<Int64> dataProvider;

  std::vector<int64_t> Compute() override {
    std::vector<int64_t> fish;
    const RowPtr<IslandFishPoolTable> island = IslandFishPoolTable::Get(*dataProvider);
    if (!island) return fish;
    for (const int64_t poolTid : island->fish_pool) {
      const RowPtr<FishPoolTable> pool = FishPoolTable::Get(poolTid);
      if (!pool) continue;
      for (const int64_t each : pool->fish) {
        if (IsFish(each) && std::ranges::find(fish, each) == fish.end()) fish.push_back(each);
      }
    }
    return fish;
  }
  /// Another island starts it afresh.
  bool RebuildsOnChange() const override { return true; }
};

DESCRIBE(DPFishIslandFishList, "Project.Tarnwick.DataProvider").Relied(FIELD(dataProvider));

/// The islands, in table order, with a pool in which the fish can be caught: listed there with a weight above 0.
class DPFishIslandList : public WithSourceType<ComputedProvider<List<Int64>>, Int64> {
  REFLECTED(DPFishIslandList);

  bool OwnsElements() const override { return true; }

  Input<Int64> dataProvider;

  std::vector<int64_t> Compute() override {
    const int64_t fish = *dataProvider;
    std::vector<int64_t> islands;
    for (const IslandFishPoolTable& island : IslandFishPoolTable::Get()) {
      const bool caught = std::ranges::any_of(island.fish_pool, [&](int64_t poolTid) {
        const RowPtr<FishPoolTable> pool = FishPoolTable::Get(poolTid);
        if (!pool) return false;
        const auto at = std::ranges::find(pool->fish, fish);
        if (at == pool->fish.end()) return false;
        const auto index = static_cast<int>(at - pool->fish.begin());
        return index < pool->weight.Count() && pool->weight[index] > 0;
      });
      if (caught) islands.push_back(island.tid);
    }
    return islands;
  }
  /// Another fish empties the same list and fills it with new elements; an island shown from the last list keeps its
  /// tid.
  bool RefillsOnChange() const override { return true; }
};

DESCRIBE(DPFishIslandList, "Project.Tarnwick.DataProvider").Relied(FIELD(dataProvider));

}  // namespace project
