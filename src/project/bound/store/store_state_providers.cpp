// An island store's single values: its tid, its opening hours, each group's item and stock, and each purchase.
#include "binding/base/authored_value.h"
#include "binding/base/data_provider_of.h"
#include "orvanta/time/time.h"
#include "orvanta/utility/base_utility.h"
#include "project/bound/sprites/sprite_by_uid_providers.h"
#include "project/bound/store/island_store.h"
#include "rules/logic/properties.schema.h"
#include "rules/logic/store/opening_hours.h"
#include "rules/table/stores.schema.h"
#include "tarnwick/data_structure/entity.h"

namespace project {

/// A store's tid, as set.
class DPIslandStoreTid : public AuthoredValue<Int64> {
  REFLECTED(DPIslandStoreTid);
};

DESCRIBE(DPIslandStoreTid, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/ 业务功能/岛上商店-商店编号")
    .Field(FIELD_AS(value, "tid"), "表格数据编号");

/// The store tid of the DPIslandStoreTid on a store sprite, found by the sprite's uid. 0 while it cannot be found: the
/// first look says why, later ones keep the value.
class DPIslandStoreTidByUid : public DataProviderOf<Int64> {
  REFLECTED(DPIslandStoreTidByUid);

  Input<Int64> dataProvider;

  Ref<Object> Initialize() override {
    Watch(dataProvider);
    const Ptr<SpriteAlive> sprite = FindSpriteByUid(*this, *dataProvider);
    if (!sprite) {
      Log::Error("找不到唯一编号为 {0} 的精灵 ", static_cast<int32_t>(*dataProvider));
      return Int64::New(0);
    }
    const Ptr<DPIslandStoreTid> store = sprite->Owner()->FindInChildren<DPIslandStoreTid>(Inactive::Include);
    if (!store) {
      Log::Error("目标精灵不存在DPIslandStoreTid组件 {0}", BaseUtility::GetPath(sprite->Owner(), true));
      return Int64::New(0);
    }
    return Int64::New(store->value);
  }
  void OnValueChange() override {
    const Ptr<SpriteAlive> sprite = FindSpriteByUid(*this, *dataProvider);
    const Ptr<DPIslandStoreTid> store =
        sprite ? sprite->Owner()->FindInChildren<DPIslandStoreTid>(Inactive::Include) : nullptr;
    if (store) Publish(store->value);
  }
};

DESCRIBE(DPIslandStoreTidByUid, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/ 业务功能/岛上商店-商店编号(通过精灵唯一编号)")
    .Relied(FIELD(dataProvider), "目标数据提供器");

/// Whether a store is open at a time. A store without a row has no value, and a later change keeps the last one.
class DPIslandStoreIsOpen : public DataProviderOf<Boolean> {
  REFLECTED(DPIslandStoreIsOpen);

  Input<Int64> storeTidDataProvider;
  Input<Int64> timeDataProvider;

  std::optional<bool> IsOpen() const {
    const RowPtr<IslandStoreTable> store = IslandStoreTable::Get(*storeTidDataProvider);
    if (!store) {
      Log::Error("错误的岛屿商店编号");
      return std::nullopt;
    }
    const int64_t time = *timeDataProvider;
    return logic::IsStoreOpenAt(*store, time - Time::GetZeroTime(time));
  }
  Ref<Object> Initialize() override {
    WatchInputs();
    const std::optional<bool> open = IsOpen();
    return open ? Boolean::New(*open) : nullptr;
  }
  void OnValueChange() override {
    if (const std::optional<bool> open = IsOpen()) Publish(*open);
  }
};

DESCRIBE(DPIslandStoreIsOpen, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/ 业务功能/岛上商店-是否营业中")
    .Relied(FIELD(storeTidDataProvider), "商店编号数据提供器")
    .Relied(FIELD(timeDataProvider), "当前时间数据提供器");

/// A number that the store keeps for each of its item groups. Both inputs are optional: without either it is 0.
class IslandStoreGroupValue : public ComputedProvider<Int64> {
  REFLECTED(IslandStoreGroupValue);

 protected:
  Input<Int64> dpStoreTid;
  Input<Int64> dpGroupTid;

  virtual int64_t Read(Tid store, Tid group) const = 0;
  /// Whether it changes with the sell counts too, and not only with the offer.
  virtual bool FollowsSales() const { return false; }

 private:
  void Subscribe() override {
    if (!dpStoreTid || !dpGroupTid) return;
    Follow(dpStoreTid.Provider());
    Follow(dpGroupTid.Provider());
    Watch(dpStoreTid, dpGroupTid);
    Listen(IslandStore::OnItemTidFlushed, &Self::Refresh);
    if (FollowsSales()) Listen(IslandStore::OnItemSellTimesFlushed, &Self::Refresh);
  }
  // An input's provider starting afresh is answered in this same value, with its new value followed; midway, while it
  // has none, there is nothing to read.
  void OnFollowedChange() override {
    if (!dpStoreTid.Value() || !dpGroupTid.Value()) return;
    Watch(dpStoreTid, dpGroupTid);
    Refresh();
  }
  int64_t Compute() override {
    if (!dpStoreTid || !dpGroupTid) return 0;
    return Read(dpStoreTid.Or(0), dpGroupTid.Or(0));
  }
};

DESCRIBE(IslandStoreGroupValue, "Project.Tarnwick.DataProvider")
    .Field(FIELD(dpStoreTid), "商店编号")
    .Field(FIELD(dpGroupTid), "商品组编号");

/// The item that a store's group offers now, or 0.
class DPIslandStoreGroupCurrentItemTid : public IslandStoreGroupValue {
  REFLECTED(DPIslandStoreGroupCurrentItemTid);

  int64_t Read(Tid store, Tid group) const override { return IslandStore::GetStoreItemTid(store, group); }
};

DESCRIBE(DPIslandStoreGroupCurrentItemTid, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/ 业务功能/岛上商店-商品组当前商品编号");

/// How many more times a store's group can be bought.
class DPIslandStoreStockCount : public IslandStoreGroupValue {
  REFLECTED(DPIslandStoreStockCount);

  int64_t Read(Tid store, Tid group) const override { return IslandStore::GetStockCount(store, group); }
  bool FollowsSales() const override { return true; }
};

DESCRIBE(DPIslandStoreStockCount, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/ 业务功能/岛上商店-商品组当前库存数量");

/// Turns true at each purchase in a store: a sold count that rises by one. It is set false first, so that a second
/// purchase is heard as a change too.
class DPIslandStorePurchaseState : public DataProviderOf<Boolean> {
  REFLECTED(DPIslandStorePurchaseState);

  Input<Entity> dataProvider;
  Input<Int64> storeProvider;

  Ref<Object> Initialize() override {
    using StoreMap = Dictionary<int64_t, Dictionary<int64_t, Int64>>;
    const Ptr<StoreMap> stores = Cast<StoreMap>(dataProvider->DynamicPropertyMap()->GetItem(
        logic::DynamicPropertyCode::ISLAND_STORE_GROUPS_ITEM_SELL_TIMES_MAP));
    const Ptr<Dictionary<int64_t, Int64>> groups = stores ? stores->GetItem(*storeProvider) : nullptr;
    if (groups) {
      RegisterCollectionEvent(groups);
      for (const auto& [group, count] : *groups) RegisterChangeEvent(count, Reference::New(Ref<Object>(groups)));
    }
    return Boolean::New(false);
  }
  void OnEachValueChange(const ValueChange& change) override {
    if (change.param.IsDefault()) return ReDoInitialize();
    if (change.value.int64Value() - change.oldValue.int64Value() != 1) return;
    Publish(false);
    Publish(true);
  }
  void OnItemAdd() override { ReDoInitialize(); }
  void OnItemDeleted() override { ReDoInitialize(); }
};

DESCRIBE(DPIslandStorePurchaseState, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/ 业务功能/岛上商店-购买状态")
    .Relied(FIELD(dataProvider), "岛屿商店对象")
    .Relied(FIELD(storeProvider), "商店编号");

}  // namespace project
