/*
 * Tests the control that finds the first store item offering a given resource and writes its
 * store, group, item and remaining stock into four storages. The store entity supplies two nested
 * maps, from store to group to item and from store to group to times sold, while the tables supply
 * each item's resource and sale limit. The second half replaces the resource and records each
 * write to the item storage.
 */
#include "binding/provider/storage/storage.h"
#include "project/bound/store/island_store.h"
#include "project/bound/world/world_fixture.h"
#include "project/common.h"

namespace project {
namespace {

using Prop = logic::DynamicPropertyCode;
using Groups = IslandStore::GroupMap;
using Stores = IslandStore::StoreMap;

/// Store 1 offers stone in group 7 and wood in group 8, one of its three sold; store 2 offers wood too, but later.
TEST_F(WorldTest, TheFirstStoreItemOfAResourceIsTheFirstThatOffersItInStock) {
  StartSingletons(R"(
entity StoreKind = 385
table IslandStoreTable
  1
  2
table IslandStoreItemTable
  71  sell_times=3 refreshable resource=801
  72  sell_times=1 refreshable resource=802
)");
  const auto groups = [](std::initializer_list<std::pair<int64_t, int64_t>> entries) {
    const auto map = Groups::New();
    for (const auto& [key, value] : entries) map->SetItem(key, value);
    return map;
  };
  // An outer key is a store and an inner key a group. Store 2 has no entry in the sold map, nor
  // has group 7 of store 1, so missing entries have to count as none sold.
  const auto items = Stores::New(), sold = Stores::New();
  items->SetItem(1, groups({{7, 72}, {8, 71}}));
  items->SetItem(2, groups({{1, 71}}));
  sold->SetItem(1, groups({{8, 1}}));
  LoggedInEntity(2, EntityCodeCode::ISLAND_STORE,
                 {{Prop::ISLAND_STORE_GROUPS_ITEM_MAP, items}, {Prop::ISLAND_STORE_GROUPS_ITEM_SELL_TIMES_MAP, sold}});
  LogIn();
  Step();
  const auto first = [&](int64_t resource) {
    std::vector<Ptr<DPStorageForInt64>> storages;
    // The order is store, group, item, stock; the expected lists below rely on it.
    for (int i = 0; i < 4; ++i) storages.push_back(AddBound<DPStorageForInt64>("DPStorageForInt64"));
    AddBound<DataControl>("DCIslandStoreFirstItemForSpecifiedResource", {{"dpResourceTid", Given(Int64::New(resource))},
                                                                         {"dpsStoreTid", storages[0]},
                                                                         {"dpsGroupTid", storages[1]},
                                                                         {"dpsItemTid", storages[2]},
                                                                         {"dpsStockCount", storages[3]}});
    Step();
    Settle();
    std::vector<int64_t> shown;
    for (const Ptr<DPStorageForInt64>& storage : storages) shown.push_back(Shown<Int64>(storage));
    return shown;
  };
  // Resource 801 is item 71, offered in store 1, group 8 and in store 2, group 1. The lower store
  // wins although its group number is higher, and 3 allowed less 1 sold leaves 2.
  EXPECT_EQ(first(801), (std::vector<int64_t>{1, 8, 71, 2}));
  // Item 72 may be sold once and has not been, so 1 is left.
  EXPECT_EQ(first(802), (std::vector<int64_t>{1, 7, 72, 1}));
  EXPECT_EQ(first(803), (std::vector<int64_t>{0, 0, 0, 0})) << "offered nowhere";

  // A new resource from a provider that rebuilds is looked up anew, with no clearing of the outputs on the way.
  std::vector<Ptr<DPStorageForInt64>> storages;
  for (int i = 0; i < 4; ++i) storages.push_back(AddBound<DPStorageForInt64>("DPStorageForInt64"));
  const Ptr<binding::GivenProvider> resource = binding::Given(Int64::New(801));
  AddBound<DataControl>("DCIslandStoreFirstItemForSpecifiedResource", {{"dpResourceTid", resource},
                                                                       {"dpsStoreTid", storages[0]},
                                                                       {"dpsGroupTid", storages[1]},
                                                                       {"dpsItemTid", storages[2]},
                                                                       {"dpsStockCount", storages[3]}});
  Step();
  Settle();
  std::vector<int64_t> written;
  const Ptr<Int64> item = Cast<Int64>(storages[2]->Value());
  // Subscribed after the first lookup, so 71 is not recorded. The real-time event reports each
  // change as it is made, which would reveal a 0 written between two results; reading the storage
  // after the frame would not.
  const Subscription heard = item->OnValueChangedRealTime.Subscribe(
      [&](Ptr<Object>, const int64_t&, const int64_t& value) { written.push_back(value); });
  // Replaces the provider's object, where the line further down changes the number inside it.
  resource->Give(Int64::New(802));
  Step();
  Settle();
  EXPECT_EQ(written, (std::vector<int64_t>{72}));
  // Changes the object that Give brought in, so the control must have moved its listening from the
  // first object to this one.
  Cast<Int64>(resource->Value())->SetValue(801);
  Step();
  Settle();
  EXPECT_EQ(written, (std::vector<int64_t>{72, 71})) << "the new value is watched";
}

}  // namespace
}  // namespace project
