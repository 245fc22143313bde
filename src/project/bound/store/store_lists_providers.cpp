// An island store's lists: its item groups in display order, and the currencies shown at the top of its screen.
#include "binding/base/data_provider_of.h"
#include "project/bound/store/island_store.h"
#include "rules/table/settings.schema.h"
#include "rules/table/stores.schema.h"

namespace project {
namespace {

bool IsShownOnTop(Tid currency) {
  const RowPtr<CurrencyUIStyleTable> style = CurrencyUIStyleTable::Get(currency);
  return style && style->display_on_top;
}

/// The currencies among the tids that the bar shows, by their sorting; equal ones keep their order.
std::vector<int64_t> ShownOnTop(const std::vector<int64_t>& tids) {
  std::vector<int64_t> shown;
  std::ranges::copy_if(tids, std::back_inserter(shown), IsShownOnTop);
  std::ranges::stable_sort(shown, {}, [](Tid tid) { return CurrencyUIStyleTable::Get(tid)->sorting; });
  return shown;
}

/// What an item makes the bar list: the currency it is paid in, and what it sells if that is a styled currency.
template <class Add>
void CurrenciesOf(Tid itemTid, Add add) {
  const RowPtr<IslandStoreItemTable> item = IslandStoreItemTable::Get(itemTid);
  if (!item) return;
  if (item->currency > 0) add(item->currency);
  if (CurrencyUIStyleTable::Get(item->resource)) add(item->resource);
}

}  // namespace

/// A list of a store's offers. Without a store it is empty; it follows the store's offer.
class IslandStoreOfferList : public ComputedProvider<List<Int64>> {
  REFLECTED(IslandStoreOfferList);

 protected:
  Input<Int64> dpStoreTid;

  virtual std::vector<int64_t> FromOffers(Tid storeTid) = 0;

 private:
  void Subscribe() override {
    if (!dpStoreTid) return;
    Follow(dpStoreTid.Provider());
    Watch(dpStoreTid);
    Listen(IslandStore::OnItemTidFlushed, &Self::Refresh);
  }
  // The store's provider starting afresh is answered in this same list, with its new value followed; midway, while it
  // has none, the list stays as it is.
  void OnFollowedChange() override {
    if (!dpStoreTid.Value()) return;
    Watch(dpStoreTid);
    Refresh();
  }
  std::vector<int64_t> Compute() override {
    if (!dpStoreTid || !dpStoreTid.Value()) return {};
    return FromOffers(*dpStoreTid);
  }
  void Dispose() override { RecycleElements(Result()); }
};

DESCRIBE(IslandStoreOfferList, "Project.Tarnwick.DataProvider").Field(FIELD(dpStoreTid), "商店编号");

/// The store's item groups: those offering an important item first, then by group tid.
class DPIslandStoreItemListSort : public IslandStoreOfferList {
  REFLECTED(DPIslandStoreItemListSort);

  std::vector<int64_t> FromOffers(Tid storeTid) override {
    std::vector<std::pair<bool, Tid>> groups;
    for (const auto& [group, itemTid] : IslandStore::GetStoreGroupItemInfo(storeTid)) {
      const RowPtr<IslandStoreItemTable> item = IslandStoreItemTable::Get(itemTid);
      groups.emplace_back(!(item && item->important), group);
    }
    std::ranges::stable_sort(groups);
    std::vector<int64_t> sorted;
    for (const auto& [notImportant, group] : groups) sorted.push_back(group);
    return sorted;
  }
};

DESCRIBE(DPIslandStoreItemListSort, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/ 业务功能/岛上商店-商品组商品列表(排序)");

/// The currencies of everything the store offers now.
class DPIslandStoreCurrencyListForSpecifiedStore : public IslandStoreOfferList {
  REFLECTED(DPIslandStoreCurrencyListForSpecifiedStore);

  std::vector<int64_t> FromOffers(Tid storeTid) override {
    std::vector<int64_t> currencies;
    for (const auto& [group, itemTid] : IslandStore::GetStoreGroupItemInfo(storeTid)) {
      CurrenciesOf(itemTid, [&](Tid tid) {
        if (std::ranges::find(currencies, tid) == currencies.end()) currencies.push_back(tid);
      });
    }
    return ShownOnTop(currencies);
  }
};

DESCRIBE(DPIslandStoreCurrencyListForSpecifiedStore, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/ 业务功能/岛上商店-商店货币列表（指定商店）");

/// The currencies of a list of items. Each stays while some item of the list still refers to it.
class DPIslandStoreCurrencyList : public ComputedProvider<List<Int64>> {
  REFLECTED(DPIslandStoreCurrencyList);

  Input<List<Int64>> dpItemTidList;

  std::vector<int64_t> Compute() override {
    std::vector<int64_t> currencies;
    for (const Ref<Int64>& itemTid : Track(dpItemTidList.Value())->Value()) {
      CurrenciesOf(itemTid->Value(), [&](Tid tid) {
        if (std::ranges::find(currencies, tid) == currencies.end()) currencies.push_back(tid);
      });
    }
    return ShownOnTop(currencies);
  }
  void Dispose() override { RecycleElements(Result()); }
};

DESCRIBE(DPIslandStoreCurrencyList, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/ 业务功能/岛上商店-商店货币列表")
    .Relied(FIELD(dpItemTidList), "商品列表");

}  // namespace project
