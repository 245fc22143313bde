// The ship shop: what the next module of a kind costs, and the ships on sale in display order.
#include "binding/base/data_provider_of.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/resource/resource_utility.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "rules/logic/ship/ship_store.h"
#include "rules/table/ships.schema.h"
#include "rules/table/tasks.schema.h"

namespace project {

/// The price of one more module of a kind, which rises with the number owned: what the purchase takes. None for a
/// module without a row.
class DPShipShopModuleShipPrice : public DataProviderOf<List<Resource>> {
  REFLECTED(DPShipShopModuleShipPrice);

  Input<Int64> shipTidProvider;
  Input<Int64> shipCountProvider;

  Ref<Object> Initialize() override {
    WatchInputs();
    if (!ShipModuleInfoTable::Get(*shipTidProvider)) return nullptr;
    const Ref<List<Resource>> price = List<Resource>::New();
    Fill(*price);
    return price;
  }
  void Dispose() override { RecycleElements(Result()); }
  void OnValueChange() override {
    const Ptr<List<Resource>> price = Result();
    if (!price) return;
    price->ClearAndRecycle();
    Fill(*price);
  }

  void Fill(List<Resource>& price) const {
    const RowPtr<ShipModuleInfoTable> module = ShipModuleInfoTable::Get(*shipTidProvider);
    const Ptr<ResourceManager> resources = ResourceManager::Instance();
    if (!module || !resources) return;
    ResourceArray stacks = resources->ParsePackage(logic::ModuleShipPrice(*module, shipCountProvider.Or(0) + 1));
    rules::ResourceUtility::IgnoreSuperposition(stacks, true);
    price.AddItems(stacks);
  }
};

DESCRIBE(DPShipShopModuleShipPrice, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/ 业务功能/船坞商店-购买模块舱所需的资源列表(价格膨胀后)")
    .Relied(FIELD(shipTidProvider), "模块舱编号")
    .Relied(FIELD(shipCountProvider), "已拥有模块舱数量");

/// The ships on sale whose condition is met, and those that unlock next: the sold-out ones last (when the owned
/// counts are known), the ones to come after the rest, then by the shop's sorting.
class DPShipShopShipListByType : public DataProviderOf<List<Int64>> {
  REFLECTED(DPShipShopShipListByType);

  using CountMap = Dictionary<int64_t, Int64>;

  Input<CountMap> shipCountMapProvider;
  Input<CountMap> ownedShipCountMapProvider;
  Input<List<Int64>> nextShipListProvider;
  /// The condition tasks that still hold a ship back.
  OrderedSet<int64_t> m_TaskConditionShipMap;

  Ref<Object> Initialize() override {
    m_TaskConditionShipMap.Clear();
    Listen(TaskHandleAutoComplete::TaskCompleteEvent, [this](Ptr<Task> task) {
      const RowPtr<TaskTable> row = TaskTable::Get(task->Tid());
      if (row && row->type == TaskTypeCode::CONDITION && m_TaskConditionShipMap.Contains(task->Tid())) ReDoInitialize();
    });
    Listen(TaskHandleAutoComplete::TaskStateChangeEvent, [this](Ptr<Task> task, TaskState, TaskState state) {
      if (state == TaskState::Over && m_TaskConditionShipMap.Contains(task->Tid())) ReDoInitialize();
    });
    WatchItems(shipCountMapProvider.Provider());
    WatchItems(nextShipListProvider.Provider());
    Watch(nextShipListProvider);
    if (ownedShipCountMapProvider) Follow(ownedShipCountMapProvider.Provider());
    if (const Ptr<CountMap> owned = ownedShipCountMapProvider.Value()) {
      RegisterCollectionEvent(owned);
      for (const auto& [tid, count] : *owned) RegisterChangeEvent(count);
    }
    std::vector<int64_t> ships;
    for (const auto& [tid, count] : *shipCountMapProvider) {
      const RowPtr<ShipInfoTable> ship = ShipInfoTable::Get(tid);
      if (!ship) continue;
      if (ship->condition != 0 && !IsOver(ship->condition)) {
        m_TaskConditionShipMap.Add(ship->condition);
        continue;
      }
      ships.push_back(tid);
    }
    for (const Ref<Int64>& next : nextShipListProvider->Value()) {
      RegisterChangeEvent(next);
      ships.push_back(next->Value());
    }
    std::ranges::stable_sort(ships, [this](Tid a, Tid b) { return Compare(a, b) < 0; });
    return List<Int64>::New(ships);
  }
  void Dispose() override {
    m_TaskConditionShipMap.Clear();
    RecycleElements(Result());
  }

  static bool IsOver(Tid task) {
    const Ptr<TaskManager> tasks = TaskManager::Instance();
    return tasks && tasks->IsOver(task);
  }
  bool IsNext(Tid ship) const { return nextShipListProvider->IndexOfValue(ship) >= 0; }
  int Compare(Tid a, Tid b) const {
    if (const Ptr<CountMap> owned = ownedShipCountMapProvider.Value()) {
      const auto soldOut = [&](Tid ship) {
        return ValueOf(shipCountMapProvider->GetItem(ship)) == ValueOf(owned->GetItem(ship));
      };
      if (soldOut(a) != soldOut(b)) return soldOut(a) ? 1 : -1;
    }
    if (IsNext(a) != IsNext(b)) return IsNext(a) ? 1 : -1;
    const auto sorting = [](Tid ship) {
      const RowPtr<ShipSortTable> row = ShipSortTable::Get(ship);
      return row ? row->sorting : 0;
    };
    return sorting(a) < sorting(b) ? -1 : sorting(a) > sorting(b) ? 1 : 0;
  }
  void Resort() {
    Result()->Sort([this](const Ref<Int64>& a, const Ref<Int64>& b) { return Compare(a->Value(), b->Value()); });
  }

  // Item events are told apart by the collection that raised them.
  void OnEachItemAdd(const ItemEvent& item) override {
    if (Same(item.obj, ownedShipCountMapProvider.Value())) {
      RegisterChangeEvent(item.Element());
    } else if (Same(item.obj, nextShipListProvider.Value())) {
      RegisterChangeEvent(item.Element());
      Result()->AddItem(Int64::New(item.Element<Int64>()->Value()));
    } else {
      const Tid tid = item.key.int64Value();
      const RowPtr<ShipInfoTable> ship = ShipInfoTable::Get(tid);
      if (ship && ship->condition != 0 && !IsOver(ship->condition)) return;
      Result()->AddItem(Int64::New(tid));
    }
    Resort();
  }
  void OnEachItemDeleted(const ItemEvent& item) override {
    if (!Same(item.obj, nextShipListProvider.Value())) return;
    const int64_t ship = item.Element<Int64>()->Value();
    const int index = Result()->IndexOfValue(ship);
    // Only taken out: a screen may still hold it.
    if (index >= 0) Result()->DelItem(index);
    Resort();
  }
  // The next list written anew starts it afresh: the list holds copies of its values.
  void OnEachValueChange(const ValueChange& change) override {
    if (Same(change.obj, nextShipListProvider.Value())) return ReDoInitialize();
    Resort();
  }
};

DESCRIBE(DPShipShopShipListByType, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/ 业务功能/船坞商店-售卖的船只列表(按类型)")
    .Relied(FIELD(shipCountMapProvider), "售卖船只编号数量集合")
    .Field(FIELD(ownedShipCountMapProvider), "已购买船只数量集合")
    .Relied(FIELD(nextShipListProvider), "下次解锁船只列表");

}  // namespace project
