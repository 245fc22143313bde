// The islands' stores. Each of a store's groups offers one item, until the next refresh draws another.
#include "orvanta/time/time.h"
#include "rules/logic/base/common_steps.h"
#include "rules/logic/store/opening_hours.h"
#include "rules/table/counters.schema.h"
#include "rules/table/resource.schema.h"
#include "rules/table/stores.schema.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"

namespace rules::logic {
namespace {

/// By store, then by group.
using StoreShelves = Dictionary<Tid, Counts>;
// Holds the tid of the item on offer. The map below has the same two keys and holds how often that
// item was bought; a refresh writes both together, and a sale needs both.
constexpr Tid kOfferedItems = DynamicPropertyCode::ISLAND_STORE_GROUPS_ITEM_MAP;
constexpr Tid kSalesSinceRefresh = DynamicPropertyCode::ISLAND_STORE_GROUPS_ITEM_SELL_TIMES_MAP;
/// By item, for those that a refresh does not restock.
constexpr Tid kLifetimeSales = DynamicPropertyCode::ISLAND_STORE_ITEM_PERMANENT_SELL_TIMES_MAP;

// Empties all the shelves, then draws one item for each group of each store. A group that draws
// nothing gets no entry in either map, which a sale then reads as no item.
class CUFIslandStoreFlush : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto offered = param.GetOrCreateDynamicProperty<StoreShelves>(kOfferedItems);
    const auto sales = param.GetOrCreateDynamicProperty<StoreShelves>(kSalesSinceRefresh);
    // Clears the groups inside each store and keeps the store's own entry, which Shelve then fills
    // again.
    for (const auto& shelves : {offered, sales}) {
      for (const auto& [store, groups] : shelves) groups->Clear();
    }

    // Only read here, and none until a first sale of an item that isn't restocked; IsSoldOut takes
    // that as nothing sold.
    const auto lifetimeSales = param.GetDynamicProperty<Counts>(kLifetimeSales);
    // One generator for the whole refresh, seeded with the clock's ticks.
    Random random = Random::SeededByLocalTicks();
    for (const IslandStoreTable& store : IslandStoreTable::Get()) {
      for (const Tid group : store.item_group) {
        const std::optional<Tid> item = DrawItem(RequireRow<IslandStoreItemGroupTable>(group), lifetimeSales, random);
        if (!item) continue;
        Shelve(*offered, store.tid, group, *item);
        // The zero has to be written: without an entry for its sales, CUFIslandStoreHandleSale
        // would refuse the item as missing.
        Shelve(*sales, store.tid, group, 0);
      }
    }
    return Success;
  }

  /// An item that is sold out for good does not make the others likelier: its chance is that of an empty shelf.
  static std::optional<Tid> DrawItem(const IslandStoreItemGroupTable& group, const Ref<Counts>& lifetimeSales,
                                     Random& random) {
    if (!IsConditionOver(group.condition)) return std::nullopt;
    std::vector<int64_t> weights = group.weight.ToVector();
    int64_t emptyShelf = 0;
    for (int i = 0; i < group.weight.Count(); ++i) {
      // Moves the weight of a sold-out item to the empty shelf, so the total stays the same. With
      // weights 50, 30 and 20 and the second item sold out, the draw is over 50, 0, 20 and 30: the
      // others keep their chances of 50 and 20 in 100.
      if (IsSoldOut(group.item[i], lifetimeSales)) emptyShelf += std::exchange(weights[i], 0);
    }
    // Goes last, so its index equals the number of the group's items, which is how the test below
    // tells an empty shelf from an item.
    weights.push_back(emptyShelf);
    const std::optional<int32_t> index = PickIndexByWeight(std::span<const int64_t>(weights), random);
    if (!index || *index == group.weight.Count()) return std::nullopt;
    return group.item[*index];
  }

  // Only items that a refresh does not restock can be sold out for good. Those without a lifetime
  // entry are answered before their row is needed.
  static bool IsSoldOut(Tid tid, const Ref<Counts>& lifetimeSales) {
    if (!lifetimeSales || !lifetimeSales->ContainsKey(tid)) return false;
    const auto& item = RequireRow<IslandStoreItemTable>(tid);
    return !item.refreshable && EntryOf(lifetimeSales, tid) >= item.sell_times;
  }

  static void Shelve(StoreShelves& shelves, Tid store, Tid group, int64_t value) {
    // The store's inner map is made on its first item; later groups of the same store share it.
    if (!shelves.ContainsKey(store)) shelves.SetItem(store, Counts::New());
    shelves.GetItem(store)->SetItem(group, value);
  }
};
COMPUTE_UNIT(CUFIslandStoreFlush, ComputeUnitCode::F_ISLAND_STORE_FLUSH)
    .Uses({kOfferedItems, kSalesSinceRefresh, kLifetimeSales});

/// Moves each travelling store to one of its islands. Each draws from a generator of its own, seeded by the clock:
/// stores moved within one tick land at the same place in lists of one length.
class CUFIslandStoreFlowingStoreFlush : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto islands =
        param.GetOrCreateDynamicProperty<Counts>(DynamicPropertyCode::ISLAND_STORE_FLOWING_STORE_FLUSH_ISLAND_MAP);
    // Clearing first takes away the island of a store whose condition no longer holds, as the loop
    // skips such a store.
    islands->Clear();
    for (const FlowingStoreInfoTable& store : FlowingStoreInfoTable::Get()) {
      if (!IsConditionOver(store.condition) || store.islands.empty()) continue;
      islands->SetItem(store.tid, Random::SeededByLocalTicks().Pick(store.islands));
    }
    return Success;
  }
};
COMPUTE_UNIT(CUFIslandStoreFlowingStoreFlush, ComputeUnitCode::F_ISLAND_STORE_FLOWING_STORE_FLUSH)
    .Uses({DynamicPropertyCode::ISLAND_STORE_FLOWING_STORE_FLUSH_ISLAND_MAP});

class CUFIslandStoreTimeCheckInRange : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto& store = RequireRow<IslandStoreTable>(param.GetMemory<Tid>(role::STORE_ID));
    // The opening hours are in seconds of the day, so the day's start is taken off the current
    // time.
    const bool open = IsStoreOpenAt(store, param.nowSecond - Time::GetZeroTime(param.nowSecond));
    return open ? Success : Refuse(role::NOW_TIME_NOT_IN_RANGE);
  }
};
COMPUTE_UNIT(CUFIslandStoreTimeCheckInRange, ComputeUnitCode::F_ISLAND_STORE_TIME_CHECK_IN_RANGE);

/// Stages the price.
class CUFIslandStoreHandleCurrency : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto& item = RequireRow<IslandStoreItemTable>(param.GetMemory<Tid>(role::ITEM_TID));
    const auto purchases = param.GetMemory<int64_t>(role::COUNT);
    // Fails before anything is staged if there is nothing to buy or the item has no currency.
    if (purchases < 1 || item.currency == 0) return Fail();
    StageCount(param, item.currency, SaturatingMultiply(purchases, item.price));
    return Success;
  }
};
COMPUTE_UNIT(CUFIslandStoreHandleCurrency, ComputeUnitCode::F_ISLAND_STORE_HANDLE_CURRENCY);

/// Sells from the group that the client names, and stages the goods.
class CUFIslandStoreHandleSale : public ComputeUnit {
  // Checks the shelf and the stock first, and only then books the sale and stages the goods, so a
  // refusal leaves the counts as they were.
  Status Run(ComputeUnitParam& param) override {
    const auto store = param.GetMemory<Tid>(role::STORE_TID);
    const auto purchases = param.GetMemory<int64_t>(role::COUNT);
    const Tid group = param.RequireRequestParam<Int64>()->Value();
    if (store == 0 || purchases < 1 || group < 0) return Fail();

    // The group comes with the request, but it is looked up under the flow's store, so a group
    // that this store has not shelved finds nothing.
    const Ref<Int64> offered = OnShelf(param, kOfferedItems, store, group);
    const Ref<Int64> sold = OnShelf(param, kSalesSinceRefresh, store, group);
    const auto item = offered && sold ? IslandStoreItemTable::Get(offered->Value()) : nullptr;
    if (!item) return Refuse(role::ITEM_NOT_EXIST);
    const int64_t soldEver = CountIn(param, kLifetimeSales, item->tid);
    // The stricter of the two counts limits the sale. With a limit of 5, 2 sold since the refresh
    // and 4 ever, 1 is left, so a purchase of 2 is refused.
    if (purchases > SaturatingSubtract(item->sell_times, std::max(sold->Value(), soldEver))) {
      return Refuse(role::ITEM_NOT_ENOUGH);
    }

    sold->SetValue(SaturatingAdd(sold->Value(), purchases));
    if (!item->refreshable) AddToEntry(*param.GetOrCreateDynamicProperty<Counts>(kLifetimeSales), item->tid, purchases);
    // One purchase can hold several units: 3 purchases of an item with a count of 10 hand over 30.
    HandOver(param, item->resource, SaturatingMultiply(purchases, item->count));
    // CUFIslandStoreHandleCurrency takes its item from this same role, so a flow that prices the
    // item chosen here has to run the sale first.
    param.SetMemory(role::ITEM_TID, item->tid);
    return Success;
  }

  // None if the property, the store or the group is missing, so callers need only one check.
  static Ref<Int64> OnShelf(const ComputeUnitParam& param, Tid property, Tid store, Tid group) {
    const auto shelves = param.GetDynamicProperty<StoreShelves>(property);
    const Ref<Counts> groups = shelves ? shelves->GetItem(store) : nullptr;
    return groups ? groups->GetItem(group) : nullptr;
  }

  static void HandOver(ComputeUnitParam& param, Tid resource, int64_t count) {
    StageResources(param, Inventory().Create(resource, count));
    // Counts units, not purchases, and counts them in full for each type: 30 units of a resource
    // with two types add 30 to both.
    for (const Tid type : RequireRow<ResourceTable>(resource).type) {
      Counters().Add(CounterTypeCode::BUY_SPECIFIED_TYPE_RESOURCE_COUNT, count, nullptr, {type});
    }
  }
};
COMPUTE_UNIT(CUFIslandStoreHandleSale, ComputeUnitCode::F_ISLAND_STORE_HANDLE_SALE)
    .Uses({kOfferedItems, kSalesSinceRefresh, kLifetimeSales})
    .TakesRequestParam();

}  // namespace
}  // namespace rules::logic
