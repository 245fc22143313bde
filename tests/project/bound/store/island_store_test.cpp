/*
 * Checks how many of an offered item are left, computed from the item table's limit and the
 * purchase counts held in entity 2's dynamic properties. Each step writes those properties in a
 * transaction on the worker and digests it before the store is read. A refreshable item is counted
 * per store and group, another one per item across the stores.
 */
#include "project/bound/store/island_store.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "rules/logic/properties.schema.h"
#include "support/project/singleton_fixture.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

using Prop = logic::DynamicPropertyCode;
using Groups = IslandStore::GroupMap;
using Stores = IslandStore::StoreMap;

TEST_F(SingletonTest, AStoreGroupsStockIsItsLimitLessWhatWasBoughtPerOfferOrForGood) {
  StartSingletons(R"(
entity StoreKind = 385
table IslandStoreItemTable
  71  sell_times=3 refreshable
  72  sell_times=1
)");
  LoggedInEntity(2, EntityCodeCode::ISLAND_STORE);
  Hear(IslandStore::OnItemTidFlushed, "items");
  LogIn();
  Step();
  EXPECT_EQ(IslandStore::GetStockCount(2, 7), 0) << "nothing is offered yet";

  const auto change = [this](const std::function<void(PropertyMap&)>& edit) {
    OnWorker([&] {
      TransactionScope transaction;
      edit(*TarnwickManager::Instance()->GetEntity(2)->DynamicPropertyMap());
      transaction.Commit(false);
    });
    Digest();
  };
  const auto groups = [](std::initializer_list<std::pair<int64_t, int64_t>> entries) {
    const auto map = Groups::New();
    for (const auto& [key, value] : entries) map->SetItem(key, value);
    return map;
  };
  change([&](PropertyMap& properties) {
    const auto items = Stores::New();
    // Item 72 is offered by stores 2 and 5, so a single permanent count has to show in both.
    items->SetItem(2, groups({{7, 71}, {8, 72}}));
    items->SetItem(5, groups({{1, 72}}));
    properties.SetItem(Prop::ISLAND_STORE_GROUPS_ITEM_MAP, items);
  });
  EXPECT_EQ(IslandStore::GetStockCount(2, 7), 3) << "before anything was sold";
  change([&](PropertyMap& properties) {
    const auto sold = Stores::New();
    sold->SetItem(2, groups({{7, 2}}));
    properties.SetItem(Prop::ISLAND_STORE_GROUPS_ITEM_SELL_TIMES_MAP, sold);
    properties.SetItem(Prop::ISLAND_STORE_ITEM_PERMANENT_SELL_TIMES_MAP, groups({{72, 2}}));
  });
  // Item 71 is refreshable: 3 less the 2 sold in group 7 of store 2 leaves 1. Item 72 has a limit
  // of 1 and 2 bought for good, which gives -1; the result is not clamped at zero.
  EXPECT_EQ(IslandStore::GetStockCount(2, 7), 1);
  EXPECT_EQ(IslandStore::GetStockCount(2, 8), -1) << "bought more often than the limit";
  EXPECT_EQ(IslandStore::GetStockCount(5, 1), -1) << "one count for the item in every store";
  EXPECT_EQ(IslandStore::GetStockCount(9, 1), 0);

  auto offers = IslandStore::GetStoreGroupItemInfo(2);
  std::vector<std::pair<Tid, Tid>> walked(offers.begin(), offers.end());
  EXPECT_EQ(walked, (std::vector<std::pair<Tid, Tid>>{{7, 71}, {8, 72}}));
  change([](PropertyMap& properties) {
    // Adds to the inner map in place, while `offers` was taken before the edit; walking it again
    // must find the third entry.
    Cast<Stores>(properties.GetItem(Prop::ISLAND_STORE_GROUPS_ITEM_MAP))->GetItem(2)->SetItem(9, 71);
  });
  walked.assign(offers.begin(), offers.end());
  EXPECT_EQ(walked.size(), 3u) << "each walk starts anew";
}

}  // namespace
}  // namespace project
