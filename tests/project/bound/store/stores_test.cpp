/*
 * Checks the providers behind a store screen: opening hours, the current item and its stock,
 * purchases, the store found on a sprite, and the sorted lists of groups and currencies. The
 * fixture logs in a store entity with offers and sold counts; the tests rewrite those maps in
 * worker transactions, after which a digest and a step bring the change to the providers. Inputs
 * change in two ways, by a new number in the same value or by another value given to the provider.
 * Several checks compare the objects themselves, because what is bound to a value or list keeps
 * following that object.
 */
#include "orvanta/transaction/transaction_manager.h"
#include "project/bound/store/island_store.h"
#include "project/bound/world/world_fixture.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_alive.h"
#include "support/rules/fight_attribute_types.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

using Prop = logic::DynamicPropertyCode;
using testing::ElementsAre;
using testing::IsEmpty;
using Groups = IslandStore::GroupMap;
using Stores = IslandStore::StoreMap;

// Serves both as the uid of the logged-in entity and as the store tid that keys the outer maps.
constexpr Uid kStoreUid = 2;
/// 00:00 UTC+8 of some day.
constexpr int64_t kMidnight = 20000 * 86400 - 28800;

// Shared ground for the provider tests: the tables, one logged-in store with two groups, and
// helpers that write its maps the way the worker does.
class StoreProviders : public WorldTest {
 protected:
  void SetUp() override {
    // Times are seconds of the day. Stores 2 and 3 describe the same window, 20:00 to 02:00, in
    // two ways: store 2 closes at a smaller number than it opens, store 3 at 93600, which is 7200
    // past a full day of 86400. Store 4 opens and closes at the same second.
    StartSingletons(R"(
entity StoreKind = 385
table IslandStoreTable
  1  opening_time=28800 closing_time=72000
  2  opening_time=72000 closing_time=7200
  3  opening_time=72000 closing_time=93600
  4  opening_time=36000 closing_time=36000
table FightAttributeTypeTable
  3001009  base_value=1 calc=1
table FightConstantTable
  2  value=1
table IslandStoreItemTable
  71  sell_times=3 refreshable currency=801
  72  sell_times=1 currency=802 important
  73  currency=801
  74  currency=803 resource=802
table CurrencyUIStyleTable
  801  sorting=2 display_on_top
  802  sorting=1 display_on_top
  803  sorting=0
)");
    CompleteFightAttributeTypes();
    const auto items = Stores::New(), sold = Stores::New();
    items->SetItem(kStoreUid, GroupsOf({{7, 72}, {8, 72}}));
    // Group 7 has one sale here, yet its item 72 is not refreshable, so this count does not lower
    // its stock; the permanent map would, and it is not set.
    sold->SetItem(kStoreUid, GroupsOf({{7, 1}, {8, 0}}));
    LoggedInEntity(
        kStoreUid, EntityCodeCode::ISLAND_STORE,
        {{Prop::ISLAND_STORE_GROUPS_ITEM_MAP, items}, {Prop::ISLAND_STORE_GROUPS_ITEM_SELL_TIMES_MAP, sold}});
    LogIn();
    Step();
  }

  // Commits an edit of the store's properties and carries it through. Digest has to follow the
  // commit, and Step has to follow Digest, before a provider shows the new result, so callers can
  // check right after this returns.
  void Change(const std::function<void(PropertyMap&)>& edit) {
    OnWorker([&] {
      TransactionScope transaction;
      edit(*TarnwickManager::Instance()->GetEntity(kStoreUid)->DynamicPropertyMap());
      transaction.Commit(false);
    });
    Digest();
    Step();
  }
  // Builds a new map on each call, so setting it under a store replaces that store's entries as a
  // whole; groups left out of the list are gone.
  static Ref<Groups> GroupsOf(std::initializer_list<std::pair<int64_t, int64_t>> entries) {
    const auto map = Groups::New();
    for (const auto& [key, value] : entries) map->SetItem(key, value);
    return map;
  }
};

TEST_F(StoreProviders, AStoreIsOpenStrictlyInsideItsWindowOfTheDayInChina) {
  const Ref<Int64> store = Int64::New(1), time = Int64::New(kMidnight);
  const auto open =
      AddBound("DPIslandStoreIsOpen", {{"storeTidDataProvider", Given(store)}, {"timeDataProvider", Given(time)}});
  // Seconds count from midnight, so -1 is 23:59:59 of the day before: store 2 is open then, store
  // 1 is not. Both ends are closed, as 28800 gives false and 28801 true. For store 3, second 7199
  // lies inside because 7199 + 86400 is below 93600, and 7200 lies on the end. Store 4's empty
  // window is closed before, at and after its second.
  const struct {
    Tid store;
    int64_t second;
    bool open;
  } cases[] = {
      {1, 28800, false}, {1, 28801, true}, {1, 71999, true},  {1, 72000, false}, {1, -1, false},    {2, 72000, false},
      {2, 72001, true},  {2, -1, true},    {2, 0, true},      {2, 7199, true},   {2, 7200, false},  {3, 72001, true},
      {3, 7199, true},   {3, 7200, false}, {3, 50000, false}, {4, 36000, false}, {4, 36001, false}, {4, 35999, false},
  };
  for (const auto& [tid, second, expected] : cases) {
    // Both inputs are set before the one step, so the result read belongs to this pair and not to
    // a mix with the case before.
    store->SetValue(tid);
    time->SetValue(kMidnight + second);
    Step();
    EXPECT_EQ(Shown<Boolean>(open), expected) << tid << " at " << second;
  }

  store->SetValue(9);
  Step();
  EXPECT_FALSE(Shown<Boolean>(open)) << "the last value stays";
  EXPECT_THAT(TakeErrors(), testing::Contains(std::string("错误的岛屿商店编号")));
  // A provider whose first store is unknown has no value at all, which differs from a value of
  // false.
  const auto unknown = AddBound("DPIslandStoreIsOpen",
                                {{"storeTidDataProvider", Given(Int64::New(9))}, {"timeDataProvider", Given(time)}});
  EXPECT_FALSE(unknown->Value());
  TakeErrors();
}

TEST_F(StoreProviders, GroupItemsStockAndPurchasesFollowTheStore) {
  const Ref<Int64> store = Int64::New(kStoreUid), group = Int64::New(7);
  // Kept by name because the item and the stock share it, and the end of the test gives it another
  // value to show that both a changed number and a changed object are followed.
  const auto groupInput = Given(group);
  const FieldValues inputs = {{"dpStoreTid", Given(store)}, {"dpGroupTid", groupInput}};
  const auto item = AddBound("DPIslandStoreGroupCurrentItemTid", inputs);
  const auto stock = AddBound("DPIslandStoreStockCount", inputs);
  const auto unset = AddBound("DPIslandStoreStockCount", {{"dpStoreTid", Given(store)}});
  EXPECT_EQ(Shown<Int64>(item), 72);
  EXPECT_EQ(Shown<Int64>(stock), 1) << "bought for good, and not yet";
  // Puts the refreshable item 71 into group 7, where the sold count of 1 now matters: 3 - 1 = 2.
  Change([&](PropertyMap& properties) {
    Cast<Stores>(properties.GetItem(Prop::ISLAND_STORE_GROUPS_ITEM_MAP))
        ->SetItem(kStoreUid, GroupsOf({{7, 71}, {8, 72}}));
  });
  EXPECT_EQ(Shown<Int64>(item), 71);
  EXPECT_EQ(Shown<Int64>(stock), 2);
  EXPECT_EQ(Shown<Int64>(unset), 0) << "without a group";

  const auto entity = AddBound("DPEntityByUid", {{"dataProvider", Given(Int64::New(kStoreUid))}});
  const auto bought = AddBound("DPIslandStorePurchaseState",
                               {{"dataProvider", entity}, {"storeProvider", Given(Int64::New(kStoreUid))}});
  EXPECT_FALSE(Shown<Boolean>(bought));
  int changes = 0;
  // Listens on the value object shown at this moment, so the counts below also depend on the
  // provider writing into that same object.
  const Subscription counting = Cast<Boolean>(bought->Value())->OnValueChanged.Subscribe([&](auto&&...) { ++changes; });
  // The server writes a store's counts whole; the counts that stay keep their objects.
  std::map<Tid, int64_t> counts = {{7, 1}, {8, 0}};
  const auto sell = [&](Tid groupTid, int64_t count) {
    // Remembers the counts of both groups, so that a sale in one writes the other's number back
    // unchanged.
    counts[groupTid] = count;
    Change([&](PropertyMap& properties) {
      Cast<Stores>(properties.GetItem(Prop::ISLAND_STORE_GROUPS_ITEM_SELL_TIMES_MAP))
          ->SetItem(kStoreUid, GroupsOf({{7, counts[7]}, {8, counts[8]}}));
    });
  };
  // `changes` is a running total. Group 7 goes from 1 to 3, a jump of two, and raises nothing,
  // while its stock falls to 3 - 3 = 0. Group 8 going from 0 to 1 is a purchase and turns the flag
  // true. Going from 1 to 2 adds two changes, from 1 to 3, although the flag reads true before and
  // after. The stock stays that of group 7.
  const struct {
    Tid group;
    int64_t count;
    bool bought;
    int changes;
    int64_t stock;
  } sales[] = {
      {7, 3, false, 0, 0},  // two at once is no purchase
      {8, 1, true, 1, 0},
      {8, 2, true, 3, 0},  // heard again although it was true
  };
  for (const auto& sale : sales) {
    sell(sale.group, sale.count);
    EXPECT_EQ(Shown<Boolean>(bought), sale.bought) << sale.count;
    EXPECT_EQ(changes, sale.changes) << sale.count;
    EXPECT_EQ(Shown<Int64>(stock), sale.stock) << sale.count;
  }
  // Changes the number inside the shared value. Group 8 offers item 72 with a limit of 1; its two
  // sales stand in the per-group map, so the stock is still 1.
  group->SetValue(8);
  Step();
  EXPECT_EQ(Shown<Int64>(item), 72);
  EXPECT_EQ(Shown<Int64>(stock), 1) << "an offer bought for good counts in its own map";

  // The group's provider starts afresh with another group: the item is written into the same value, and the new
  // group value is followed.
  const Ptr<Object> shown = item->Value();
  const Ref<Int64> other = Int64::New(7);
  groupInput->Give(other);
  Step();
  EXPECT_EQ(Shown<Int64>(item), 71);
  EXPECT_EQ(item->Value().Get(), shown.Get());
  other->SetValue(8);
  Step();
  EXPECT_EQ(Shown<Int64>(item), 72);
}

TEST_F(StoreProviders, AStoreTidIsFoundOnTheStoreSpriteOrLoggedOnce) {
  const Ptr<SceneObject> seller = SceneObject::Create("Seller");
  seller->AddComponent<SpriteAlive>([](SpriteAlive& sprite) { sprite.uidInScene = 31; });
  // The store tid sits on a child of the seller, so the search has to go below the object that
  // carries the sprite.
  AddComponentByName("DPIslandStoreTid", {{"tid", int64_t{3}}}, SceneObject::Create("Desk", seller));
  SceneObject::Create("Idle")->AddComponent<SpriteAlive>([](SpriteAlive& sprite) { sprite.uidInScene = 32; });
  const Ref<Int64> uid = Int64::New(31);
  const auto byUid = AddBound("DPIslandStoreTidByUid", {{"dataProvider", Given(uid)}});
  EXPECT_EQ(Shown<Int64>(byUid), 3);
  // Sprite 32 exists but has no store tid beneath it, so this is a miss after a hit.
  uid->SetValue(32);
  Step();
  EXPECT_EQ(Shown<Int64>(byUid), 3) << "a later miss keeps the value, and says nothing";
  EXPECT_THAT(TakeErrors(), testing::IsEmpty());

  // Each case gets a new provider, since one that has already found a store stays quiet on a miss.
  // 32 is a sprite without the component, 33 is no sprite at all.
  for (const auto& [tid, error] : std::vector<std::pair<int64_t, std::string>>{
           {32, "目标精灵不存在DPIslandStoreTid组件"}, {33, "找不到唯一编号为 33 的精灵"}}) {
    const auto lost = AddBound("DPIslandStoreTidByUid", {{"dataProvider", Given(Int64::New(tid))}});
    EXPECT_EQ(Shown<Int64>(lost), 0);
    EXPECT_THAT(TakeErrors(), testing::ElementsAre(testing::HasSubstr(error)));
  }
}

TEST_F(StoreProviders, GroupsAndCurrenciesInTheOrderOfTheScreen) {
  const Ref<Int64> store = Int64::New(kStoreUid);
  const auto storeInput = Given(store);
  const auto groups = AddBound("DPIslandStoreItemListSort", {{"dpStoreTid", storeInput}});
  const auto ofStore = AddBound("DPIslandStoreCurrencyListForSpecifiedStore", {{"dpStoreTid", Given(store)}});
  const auto none = AddBound("DPIslandStoreItemListSort");
  // Chosen to cover the cases at once: 73 and 71 share currency 801, which is listed once; 74
  // brings 803, left out for lack of `display_on_top`, and 802 through its resource; 99 has no row
  // and adds nothing. Sorting 1 puts 802 before 801 with 2.
  const Ref<List<Int64>> items = List<Int64>::New(std::vector<int64_t>{73, 74, 71, 99});
  const auto ofItems = AddBound("DPIslandStoreCurrencyList", {{"dpItemTidList", Given(items)}});
  EXPECT_THAT(NumbersOf(groups), ElementsAre(7, 8)) << "both offer the important 72";
  EXPECT_THAT(NumbersOf(ofStore), ElementsAre(802));
  EXPECT_THAT(NumbersOf(none), IsEmpty());
  EXPECT_THAT(NumbersOf(ofItems), ElementsAre(802, 801)) << "by sorting; 803 is not shown on top";

  // Held to prove that later updates refill this list instead of replacing it.
  const Ptr<Object> list = groups->Value();
  OnWorker([&] {
    TransactionScope transaction;
    Cast<Stores>(TarnwickManager::Instance()->GetEntity(kStoreUid)->DynamicPropertyMap()->GetItem(
                     Prop::ISLAND_STORE_GROUPS_ITEM_MAP))
        ->SetItem(kStoreUid, GroupsOf({{7, 71}, {8, 72}, {5, 74}}));
    transaction.Commit(false);
  });
  Digest();
  Step();
  // Group 8 comes first for its important item 72; the other two follow with the lower group
  // first, 5 before 7.
  EXPECT_THAT(NumbersOf(groups), ElementsAre(8, 5, 7));
  EXPECT_THAT(NumbersOf(ofStore), ElementsAre(802, 801));
  EXPECT_TRUE(Same(list, groups->Value()));
  // Gives another object with the same number, so the input changes while the right answer does
  // not.
  storeInput->Give(Int64::New(kStoreUid));
  Step();
  EXPECT_THAT(NumbersOf(groups), ElementsAre(8, 5, 7));
  EXPECT_TRUE(Same(list, groups->Value()))
      << "the store's provider started afresh: the same list is brought up to date";

  // An offer that shrinks keeps the first elements, and recycles those it no longer needs.
  const Ref<Object> kept = Cast<ICollectionList>(list)->GetItem(0), surplus = Cast<ICollectionList>(list)->GetItem(2);
  // Read before the offer shrinks, as the proof is a comparison: an unchanged life means the
  // element stayed in use, a different one that it was recycled. The references keep both elements
  // at hand after the list has dropped one.
  const int32_t keptLife = kept->Life(), surplusLife = surplus->Life();
  OnWorker([&] {
    TransactionScope transaction;
    Cast<Stores>(TarnwickManager::Instance()->GetEntity(kStoreUid)->DynamicPropertyMap()->GetItem(
                     Prop::ISLAND_STORE_GROUPS_ITEM_MAP))
        ->SetItem(kStoreUid, GroupsOf({{7, 71}, {5, 74}}));
    transaction.Commit(false);
  });
  Digest();
  Step(2);
  EXPECT_THAT(NumbersOf(groups), ElementsAre(5, 7));
  EXPECT_EQ(kept->Life(), keptLife);
  EXPECT_NE(surplus->Life(), surplusLife);

  // The edits run on from 73, 74, 71, 99. Without 73, item 71 still brings 801 and 74 brings 802.
  // Adding 72 brings 802 a second time, so dropping 74 leaves both currencies. Dropping 71 leaves
  // 99 and 72, and with them just 802.
  const struct {
    bool add;
    int64_t item;
    std::vector<int64_t> shown;
  } edits[] = {{false, 0, {802, 801}}, {true, 72, {802, 801}}, {false, 0, {802, 801}}, {false, 0, {802}}};
  for (const auto& [add, item, shown] : edits) {
    if (add) {
      items->AddItem(Int64::New(item));
    } else {
      items->DelItem(0);
    }
    Step();
    EXPECT_EQ(NumbersOf(ofItems), shown);
  }
}

// Bound views hear each change of an offer: one element more is one addition, one fewer one deletion, and nothing else.
TEST_F(StoreProviders, AChangedOfferAddsOrDeletesOnlyTheElementsThatItGainsOrLoses) {
  const auto groups = AddBound("DPIslandStoreItemListSort", {{"dpStoreTid", Given(Int64::New(kStoreUid))}});
  ASSERT_THAT(NumbersOf(groups), ElementsAre(7, 8));
  const Ref<List<Int64>> list = Cast<List<Int64>>(groups->Value());
  // Hooked up after the list has its first two elements, so that filling it is not counted.
  int added = 0, deleted = 0;
  list->OnItemAdd.Add([&](Ptr<Object>, const Reference&, const Reference&) { ++added; });
  list->OnItemDeleted.Add([&](Ptr<Object>, const Reference&, const Reference&) { ++deleted; });
  // Resets both counters, writes the offer and returns the additions and deletions it caused, so
  // that each call stands for itself.
  const auto offer = [&](std::initializer_list<std::pair<int64_t, int64_t>> entries) {
    added = deleted = 0;
    Change([&](PropertyMap& properties) {
      Cast<Stores>(properties.GetItem(Prop::ISLAND_STORE_GROUPS_ITEM_MAP))->SetItem(kStoreUid, GroupsOf(entries));
    });
    Step();
    return std::pair{added, deleted};
  };
  // The order goes from 7, 8 to 8, 5, 7. Every position gets a different group, yet one addition
  // is all that is heard, because elements are rewritten by position.
  EXPECT_EQ(offer({{7, 71}, {8, 72}, {5, 74}}), std::pair(1, 0));
  EXPECT_THAT(NumbersOf(groups), ElementsAre(8, 5, 7));
  EXPECT_EQ(offer({{7, 71}, {5, 74}}), std::pair(0, 1));
  EXPECT_THAT(NumbersOf(groups), ElementsAre(5, 7));
  // The important item 72 moves group 7 ahead of 5, so the order changes without an addition or a
  // deletion.
  EXPECT_EQ(offer({{7, 72}, {5, 74}}), std::pair(0, 0)) << "the same count: each element takes its new tid";
  EXPECT_THAT(NumbersOf(groups), ElementsAre(7, 5));
}

}  // namespace
}  // namespace project
