/*
 * Checks the ship shop's price and list providers against small rule tables.
 * DPShipShopModuleShipPrice turns a module tid and a number owned into resource stacks.
 * DPShipShopShipListByType joins the sale map and the next list, leaves out ships on sale whose
 * task is not over, and orders the rest. The tests change the bound values or push tasks and
 * counters from the server; after a change to a bound value a Step has to run before the provider
 * is read.
 */
#include "orvanta/resource/resource.h"
#include "project/bound/world/world_fixture.h"
#include "project/common.h"
#include "rules/network/commands.h"
#include "rules/protobuf/net_task.pb.h"
#include "support/rules/game_tasks.h"

namespace project {
namespace {

using testing::ElementsAre;

class ShipShop : public WorldTest {
 protected:
  void SetUp() override {
    // Ship 4 waits on task 31 and ship 13 on task 33, which needs a counter value of 2. Ships 4
    // and 10 to 13 have no row in ShipSortTable, so they tie with each other and come ahead of a
    // sorting of 1.
    StartSingletons(R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  31
  32
  33  type=TaskTypeCode.CONDITION counter_value=[2]
table ResourceDBTypeTable
  2  repeat_num=5
table ResourceTable  db_type=2 type=[ResourceTypeCode.MATERIAL]
  11
  12
table ResourcePackageTable
  61  resource=[11] count=[1]
  62  resource=[11] count=[2]
  63  resource=[11, 12] count=[8, 1]
table ShipModuleInfoTable
  5  count=[1, 3, 5] input=[61, 62, 63]
  6  count=[2, 4] input=[61, 62]
  7  count=[1, 3, 3] input=[61, 62, 63]
  8  count=[1, 2, 3] input=[62]
  9  count=[1, 2, 3] input=[61, 62]
table ShipInfoTable
  1
  2
  3
  4  condition=31
  10
  11
  12
  13  condition=33
table ShipSortTable
  1  sorting=2
  2  sorting=1
  3  sorting=0
)");
    LogIn();
    Step();
  }
  // Gives the price as pairs of resource tid and count, in the order of the provider's list, so
  // comparing two prices compares the order of the stacks too.
  static std::vector<std::pair<int64_t, int64_t>> Price(Ptr<DataProvider> provider) {
    std::vector<std::pair<int64_t, int64_t>> price;
    for (const Ref<Resource>& stack : Cast<List<Resource>>(provider->Value())->Value()) {
      price.emplace_back(stack->Tid(), stack->Count());
    }
    return price;
  }
  static Ref<Dictionary<int64_t, Int64>> CountsOf(std::initializer_list<std::pair<int64_t, int64_t>> entries) {
    const auto map = Dictionary<int64_t, Int64>::New();
    for (const auto& [key, value] : entries) map->SetItem(key, value);
    return map;
  }
};

TEST_F(ShipShop, AModulesPriceRisesWithTheNumberOwned) {
  const Ref<Int64> module = Int64::New(5), owned = Int64::New(0);
  const auto price =
      AddBound("DPShipShopModuleShipPrice", {{"shipTidProvider", Given(module)}, {"shipCountProvider", Given(owned)}});
  using Stacks = std::vector<std::pair<int64_t, int64_t>>;
  // The tier taken is the last one whose count is at most owned + 1, the number the purchase would
  // reach. Module 5 with 2 owned compares 3 with [1, 3, 5], stops at the second tier and takes
  // package 62, two of resource 11. With 4 owned it compares 5 and takes package 63.
  const struct {
    Tid module;
    int64_t owned;
    Stacks price;
  } cases[] = {
      {5, 0, {{11, 1}}},          {5, 2, {{11, 2}}}, {5, 4, {{11, 8}, {12, 1}}},
      {5, 9, {{11, 8}, {12, 1}}}, {6, 0, {{11, 1}}},  // no tier reached: the first
      {7, 5, {{11, 8}, {12, 1}}},                     // the last of equal tiers
      {8, 2, {{11, 2}}},                              // a tier beyond the packages: the last package
      {9, 2, {{11, 2}}},                              // as the purchase takes it, not the first
  };
  // One provider serves all the cases through its two inputs, so each row also checks that the
  // change from the row before is heard.
  for (const auto& [tid, count, expected] : cases) {
    module->SetValue(tid);
    owned->SetValue(count);
    Step();
    EXPECT_EQ(Price(price), expected) << tid << " owning " << count;
  }
}

TEST_F(ShipShop, ShipsOnSaleAreListedAvailableFirstThenTheNextThenBySorting) {
  const Ref<Dictionary<int64_t, Int64>> sale = CountsOf({{1, 1}, {2, 1}, {4, 1}});
  const Ref<Dictionary<int64_t, Int64>> owned = CountsOf({{2, 0}});
  const Ref<List<Int64>> next = List<Int64>::New(std::vector<int64_t>{3});
  const auto plain = AddBound("DPShipShopShipListByType",
                              {{"shipCountMapProvider", Given(sale)}, {"nextShipListProvider", Given(next)}});
  const auto withOwned = AddBound("DPShipShopShipListByType", {{"shipCountMapProvider", Given(sale)},
                                                               {"ownedShipCountMapProvider", Given(owned)},
                                                               {"nextShipListProvider", Given(next)}});
  EXPECT_THAT(NumbersOf(plain), ElementsAre(2, 1, 3)) << "by sorting, the next last; 4 waits on its task";
  EXPECT_THAT(NumbersOf(withOwned), ElementsAre(2, 1, 3));
  // Owning 1 of the 1 on sale makes ship 2 sold out. It then ties with ship 3, and the next list
  // puts 3 behind it although 3 has the lower sorting.
  owned->GetItem(2)->SetValue(1);
  Step();
  EXPECT_THAT(NumbersOf(withOwned), ElementsAre(1, 2, 3)) << "sold out goes last; 3, not on sale, counts as sold out";
  EXPECT_THAT(NumbersOf(plain), ElementsAre(2, 1, 3)) << "without the owned counts nothing is sold out";
  // The end of task 31 frees ship 4, which goes first for want of a sorting. Ship 3 has sorting 0
  // and is still last, because being in the next list weighs more than sorting.
  Push(31, kOver);
  EXPECT_THAT(NumbersOf(plain), ElementsAre(4, 2, 1, 3));
  // Index 3 is the last entry, ship 3. The reference is held so that its Life can be compared once
  // it has left the list.
  const Ref<Int64> three = Cast<List<Int64>>(plain->Value())->GetItem(3);
  const int32_t life = three->Life();
  next->DelItem(0);
  Step(2);
  EXPECT_THAT(NumbersOf(plain), ElementsAre(4, 2, 1));
  EXPECT_EQ(three->Life(), life) << "taken out, not recycled";
  next->AddItem(Int64::New(3));
  Step();
  EXPECT_THAT(NumbersOf(plain), ElementsAre(4, 2, 1, 3));
  // Ship 5 is neither on sale nor in ShipInfoTable above; being named in the next list is enough
  // to be shown.
  next->SetValue(std::vector<int64_t>{5});
  Step();
  EXPECT_THAT(NumbersOf(plain), ElementsAre(4, 2, 1, 5)) << "the next list written anew is listed anew";
}

TEST_F(ShipShop, TheListIsBuiltAnewOnlyWhenATaskThatHoldsAShipBackEnds) {
  const auto ships = AddBound("DPShipShopShipListByType", {{"shipCountMapProvider", Given(CountsOf({{1, 1}, {4, 1}}))},
                                                           {"nextShipListProvider", Given(List<Int64>::New())}});
  // The pointer alone would not tell a list that was recycled and filled again in the same object,
  // so Life is compared as well.
  const Ptr<Object> built = ships->Value();
  const int32_t life = built->Life();
  Push(31, kStart);
  Push(32, kOver);
  EXPECT_EQ(ships->Value().Get(), built.Get());
  EXPECT_EQ(built->Life(), life) << "neither the held task's start nor another task's end touches the list";
  EXPECT_THAT(NumbersOf(ships), ElementsAre(1));
  Push(31, kOver);
  EXPECT_THAT(NumbersOf(ships), ElementsAre(4, 1));
}

TEST_F(ShipShop, ShipsThatSortAlikeKeepTheOrderOfTheSale) {
  const Ref<Dictionary<int64_t, Int64>> sale = CountsOf({{12, 1}, {10, 1}, {11, 1}});
  // The expected order is read by walking the sale map itself, so the test does not depend on that
  // walk matching the order of insertion.
  std::vector<int64_t> order;
  for (const auto& [tid, count] : *sale) order.push_back(tid);
  const auto ships = AddBound("DPShipShopShipListByType", {{"shipCountMapProvider", Given(sale)},
                                                           {"nextShipListProvider", Given(List<Int64>::New())}});
  EXPECT_EQ(NumbersOf(ships), order) << "none of them has a sorting";
}

// A ship put on sale later joins the list unless its task holds it back; a count of those owned that comes later is
// followed; a condition met frees the ship it held.
TEST_F(ShipShop, ShipsThatComeOnSaleOrAreFreedByAConditionJoinTheList) {
  const Ref<Dictionary<int64_t, Int64>> sale = CountsOf({{1, 1}, {13, 1}});
  const Ref<Dictionary<int64_t, Int64>> owned = CountsOf({});
  const auto ships = AddBound("DPShipShopShipListByType", {{"shipCountMapProvider", Given(sale)},
                                                           {"ownedShipCountMapProvider", Given(owned)},
                                                           {"nextShipListProvider", Given(List<Int64>::New())}});
  EXPECT_THAT(NumbersOf(ships), ElementsAre(1));
  sale->SetItem(2, Int64::New(1));
  sale->SetItem(4, Int64::New(1));
  Step();
  EXPECT_THAT(NumbersOf(ships), ElementsAre(2, 1)) << "4 waits on its task";
  owned->SetItem(2, Int64::New(1));
  Step();
  EXPECT_THAT(NumbersOf(ships), ElementsAre(1, 2)) << "sold out";
  // This count entered the map after the provider was bound and is now changed in place, so the
  // provider must have begun to listen to it when its key was added.
  owned->GetItem(2)->SetValue(0);
  Step();
  EXPECT_THAT(NumbersOf(ships), ElementsAre(2, 1)) << "the count that came later is followed";

  // Task 33 asks for 2 catches, so a value of exactly 2 meets it. The push has to be digested
  // before the step for the list to show ship 13.
  pb::net_counter_change catches;
  catches.set_counter_id(rules::kCatches);
  catches.set_value(2);
  server.Push(Port::CounterChangeAdd.id, catches);
  Digest();
  Step();
  EXPECT_THAT(NumbersOf(ships), ElementsAre(13, 2, 1)) << "the condition is met";
}

}  // namespace
}  // namespace project
