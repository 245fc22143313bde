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

/// Writes the tids into the list in place, so that bound views hear item events: element i takes the i-th tid, more
/// are appended, and the surplus leaves, each element recycled, at the first surplus position or from the end.
void WriteBack(List<Int64>& list, const std::vector<int64_t>& tids, bool surplusFromEnd) {
  const int count = static_cast<int>(tids.size());
  for (int index = 0; index < count; ++index) {
    if (index < list.Count()) {
      list.GetItem(index)->SetValue(tids[index]);
    } else {
      list.AddItem(Int64::New(tids[index]));
    }
  }
  while (list.Count() > count) DataProvider::Recycle(list.DelItem(surplusFromEnd ? list.Count() - 1 : count));
}

/// A list of a store's offers. Without a store it is empty; it follows the store's offer.
class IslandStoreOfferList : public DataProviderOf<List<Int64>> {
  REFLECTED(IslandStoreOfferList);

 protected:
  Input<Int64> dpStoreTid;

  virtual std::vector<int64_t> FromOffers(Tid storeTid) = 0;
  virtual bool SurplusFromEnd() const = 0;

 private:
  Ref<Object> Initialize() override {
    Ref<List<Int64>> list = List<Int64>::New();
    if (!dpStoreTid) return list;
    Follow(dpStoreTid.Provider());
    Watch(dpStoreTid);
    Listen(IslandStore::OnItemTidFlushed, &Self::Rewrite);
    WriteBack(*list, Tids(), SurplusFromEnd());
    return list;
  }
  void OnValueChange() override { Rewrite(); }
  // The store's provider starting afresh is answered in this same list, with its new value followed; midway, while it
  // has none, the list stays as it is.
  void OnFollowedChange() override {
    if (!dpStoreTid.Value()) return;
    Watch(dpStoreTid);
    Rewrite();
  }
  void Rewrite() {
    if (const Ptr<List<Int64>> list = Result()) WriteBack(*list, Tids(), SurplusFromEnd());
  }
  std::vector<int64_t> Tids() {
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
  bool SurplusFromEnd() const override { return false; }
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
  bool SurplusFromEnd() const override { return true; }
};

DESCRIBE(DPIslandStoreCurrencyListForSpecifiedStore, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/ 业务功能/岛上商店-商店货币列表（指定商店）");

/// The currencies of a list of items. Each stays while some item of the list still refers to it.
class DPIslandStoreCurrencyList : public DataProviderOf<List<Int64>> {
  REFLECTED(DPIslandStoreCurrencyList);

  Input<List<Int64>> dpItemTidList;

  Ref<Object> Initialize() override {
    Watch(dpItemTidList);
    WatchItems(dpItemTidList.Provider());
    Ref<List<Int64>> list = List<Int64>::New();
    WriteBack(*list, Currencies(), /*surplusFromEnd=*/true);
    return list;
  }
  void OnValueChange() override { Rewrite(); }
  void OnItemAdd() override { Rewrite(); }
  void OnItemDeleted() override { Rewrite(); }
  void Rewrite() {
    if (const Ptr<List<Int64>> list = Result()) WriteBack(*list, Currencies(), /*surplusFromEnd=*/true);
  }
  std::vector<int64_t> Currencies() const {
    std::vector<int64_t> currencies;
    for (const Ref<Int64>& itemTid : dpItemTidList.Value()->Value()) {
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
