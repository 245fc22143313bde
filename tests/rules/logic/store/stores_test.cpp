/*
 * Runs the store and loan machine steps against small installed tables and checks stock, limits,
 * opening hours and prices. A refresh first puts one item on each open shelf; a purchase then
 * names the shelf, and the amounts sold limit what the next purchase or refresh may offer.
 * Purchases and loans stage their goods or cost, and separate resource steps move these into or
 * out of the inventory. Stock draws are seeded from the clock, so the tests choose an outcome by
 * moving the clock.
 */
#include "orvanta/time/time.h"
#include "rules/common.h"
#include "support/base/clock_seeded.h"
#include "support/rules/feature_test.h"

namespace rules::logic {
namespace {

// The sale yields the item's id, which the currency step needs for the price, so the order
// matters. Goods are handed over first and the currency taken after, both through container 0.
constexpr std::string_view kBuy = R"(
    item = F_ISLAND_STORE_HANDLE_SALE STORE_TID=given.1 COUNT=given.2
    RESOURCE_HANDLE_OUTPUT CONTAINER=0
    F_ISLAND_STORE_HANDLE_CURRENCY ITEM_TID=item COUNT=given.2
    RESOURCE_HANDLE_INPUT_WITHOUT_TIME CONTAINER=0)";

class Stores : public FeatureTest {
 protected:
  void SetUp() override {
    // Shelf's weights 3, 5 and 2 add up to ten: draws 0 to 2 give Planks, 3 to 7 Relic, 8 and 9
    // Pebbles. BackRoom hangs on a condition that is not met here, so group 42 never shows up in
    // the stock.
    StartFeature(R"(ISLAND_STORE_GROUPS_ITEM_MAP ISLAND_STORE_GROUPS_ITEM_SELL_TIMES_MAP
                      ISLAND_STORE_ITEM_PERMANENT_SELL_TIMES_MAP ISLAND_STORE_FLOWING_STORE_FLUSH_ISLAND_MAP
                      LOAN_MACHINE_RESOURCE_TID_COUNT G_UNLOCKED_RESOURCES)",
                 R"(
table IslandStoreItemTable  currency=Gold price=40 refreshable
  Planks = 51  resource=Wood count=5 sell_times=3
  Relic = 52  resource=Stone count=1 sell_times=1 refreshable=false
  Pebbles = 53  resource=Stone count=2 sell_times=3
table IslandStoreItemGroupTable
  Shelf = 41  item=[Planks, Relic, Pebbles] weight=[3, 5, 2]
  BackRoom = 42  item=[Pebbles] weight=[1] condition=Gate
table IslandStoreTable
  Day = 1  opening_time=28800 closing_time=72000 item_group=[Shelf, BackRoom]
  Night = 2  opening_time=79200 closing_time=7200
  Long = 3  opening_time=36000 closing_time=93600
  Shut = 4  opening_time=43200 closing_time=43200
table FlowingStoreInfoTable  islands=[7, 8]
  61
  62
  63  condition=Gate
table CounterTable
  MaterialsBought = 8001  type=BUY_SPECIFIED_TYPE_RESOURCE_COUNT link=[ResourceTypeCode.MATERIAL]
)");
    LogIn({{"Gold", 1000}});
  }

  /// The refresh has a generator of its own, seeded with the clock's ticks: the clock is moved to a tick where its
  /// first draw, the shelf's, is `drawn` of the ten weights. The shared generator, scripted to the last, has no say.
  std::string Restock(int64_t drawn) {
    MoveClockUntil([&](Random& random) { return random.Int64(0, 10) == drawn; });
    Draw({0.999, 0.999});
    EXPECT_TRUE(Try("F_ISLAND_STORE_FLUSH"));
    // Clears the script, so that values left unused by the refresh do not reach later steps.
    Random::Script({});
    return Stored(Prop::ISLAND_STORE_GROUPS_ITEM_MAP);
  }
  // The shelf is passed as the client's parameter of the sale step, while store and count travel
  // as given.1 and given.2.
  static Values From(int64_t group) { return {{ComputeUnitCode::F_ISLAND_STORE_HANDLE_SALE, group}}; }
};

TEST_F(Stores, SellUpToTheLimitOfEachRefresh) {
  constexpr int64_t kTooMany = ErrorCode::F_ISLAND_STORE_HANDLE_SALE_ITEM_NOT_ENOUGH;
  EXPECT_EQ(Restock(0), "{1: {41: 51}}");
  // Two lots of Planks are 2 * 5 = 10 Wood for 2 * 40 = 80 Gold, which leaves 920 of 1000. One of
  // the three sales is left.
  ASSERT_TRUE(Try(kBuy, {1, 2}, From(41)));
  EXPECT_EQ(Owned("Gold"), 920);
  EXPECT_EQ(Owned("Wood"), 10);
  EXPECT_EQ(Counted("MaterialsBought"), 10);
  ExpectRefused(kBuy, {{"one is left", {1, 2}, kTooMany, From(41)},
                       {"enough to wrap round", {1, std::numeric_limits<int64_t>::max()}, kTooMany, From(41)},
                       {"negative", {1, -1}, 0, From(41)},
                       {"not on offer", {1, 1}, ErrorCode::F_ISLAND_STORE_HANDLE_SALE_ITEM_NOT_EXIST, From(42)}});
  // The same item comes back with its count of sales reset, so all three can be bought at once. As
  // Planks are refreshable, nothing goes into the permanent map.
  Restock(0);
  EXPECT_TRUE(Try(kBuy, {1, 3}, From(41)));
  EXPECT_EQ(Stored(Prop::ISLAND_STORE_ITEM_PERMANENT_SELL_TIMES_MAP), "none");
}

TEST_F(Stores, WhatIsSoldOutForGoodLeavesItsChanceToAnEmptyShelf) {
  EXPECT_EQ(Restock(3), "{1: {41: 52}}");
  ASSERT_TRUE(Try(kBuy, {1, 1}, From(41)));
  // With Relic sold out for good, the draw is still out of ten: 0 to 2 give Planks, 3 and 4
  // Pebbles, and 5 to 9, the five that were Relic's, nothing.
  EXPECT_EQ(Restock(2), "{1: {41: 51}}");
  EXPECT_EQ(Restock(4), "{1: {41: 53}}");
  EXPECT_EQ(Restock(5), "{1: {}}");
}

TEST_F(Stores, AnItemSoldForGoodStaysOnOfferUntilItsLastSale) {
  Install(R"(
table IslandStoreItemTable  currency=Gold price=40
  Idol = 54  resource=Stone count=1 sell_times=2 refreshable=false
table IslandStoreItemGroupTable
  Altar = 43  item=[Idol] weight=[1]
table IslandStoreTable
  Temple = 5  opening_time=0 closing_time=86400 item_group=[Altar]
)");
  // The day store draws too; only the temple's shelf matters here.
  EXPECT_THAT(Restock(5), testing::HasSubstr("5: {43: 54}"));
  // One sale of two leaves the Idol on offer, and the permanent count survives the refresh; the
  // second sale reaches the limit and empties the shelf.
  ASSERT_TRUE(Try(kBuy, {5, 1}, From(43)));
  EXPECT_THAT(Restock(5), testing::HasSubstr("5: {43: 54}")) << "one of two sold";
  ASSERT_TRUE(Try(kBuy, {5, 1}, From(43)));
  EXPECT_THAT(Restock(5), testing::HasSubstr("5: {}"));
}

// The clock stands still, so the two draws fall within one tick.
TEST_F(Stores, ThatTravelAreDrawnEachFromTheClock) {
  // Two different values are scripted for the shared generator, so equal islands show that it was
  // not asked. Store 63 is left out because its condition is not met.
  Draw({0, 0.5});
  ASSERT_TRUE(Try("F_ISLAND_STORE_FLOWING_STORE_FLUSH"));
  const auto islands = Get<Counts>(Prop::ISLAND_STORE_FLOWING_STORE_FLUSH_ISLAND_MAP);
  EXPECT_EQ(islands.Keys(), (std::vector<Tid>{61, 62}));
  EXPECT_EQ(islands.At(61), islands.At(62)) << "one seed, one index";
}

// Closed at both bounds, also across midnight; a store that opens when it closes is never open.
TEST_F(Stores, KeepTheirHoursAcrossMidnight) {
  // Closing time may be smaller than opening time (Night, 22 to 2) or run past 24 hours (Long,
  // 36000 to 93600 seconds, 10 to 26). At 1 o'clock Long is still open from the day before, as 25
  // lies between 10 and 26; at 5 it is closed.
  const struct {
    const char* store;
    int hour;
    bool open;
  } visits[] = {{"Day", 8, false},   {"Day", 9, true},   {"Day", 20, false},  {"Night", 22, false},
                {"Night", 23, true}, {"Night", 1, true}, {"Night", 2, false}, {"Long", 1, true},
                {"Long", 2, false},  {"Long", 5, false}, {"Long", 10, false}, {"Long", 11, true},
                {"Shut", 11, false}, {"Shut", 13, false}};
  for (const auto& [store, hour, open] : visits) {
    // `GetZeroTime` works in seconds and the server time is set in milliseconds, hence the
    // division and the multiplication.
    Time::SetServerTime((Time::GetZeroTime(kStartTime / 1000) + hour * Time::HOUR) * 1000, 0);
    EXPECT_EQ(Try("F_ISLAND_STORE_TIME_CHECK_IN_RANGE STORE_ID=given.1", {Id(store)}), open) << store << hour;
    EXPECT_EQ(ErrorId(), open ? 0 : ErrorCode::F_ISLAND_STORE_TIME_CHECK_IN_RANGE_NOW_TIME_NOT_IN_RANGE);
  }
}

TEST_F(Stores, TheLoanMachineLendsOneLotAndRoundsItsPriceUp) {
  constexpr std::string_view kBorrow =
      "F_LOAN_MACHINE_CHECK COUNT_ARRAY=[2, 4] TID=given.1 COUNT=given.2\nRESOURCE_HANDLE_OUTPUT CONTAINER=0";
  constexpr std::string_view kPrice =
      "F_LOAN_MACHINE_CALC_PRICE CURRENCY_TID=Gold COUNT_ARRAY=[2, 4] DISCOUNT_ARRAY=[5, 3]";
  // Resource 11 alone is unlocked, so 12 is refused even though 4 is a valid lot.
  Set(Prop::G_UNLOCKED_RESOURCES, IdList::New(Numbers{11}));
  ExpectRefused(kBorrow, {{"no such lot", {11, 3}}, {"locked", {12, 4}}});
  ExpectRefused(kPrice, {{"no loan"}});

  // The price step is given no count: it reads the loan that borrowing has just recorded, so it
  // must run second. Lots and discounts pair up by position, so a loan of 4 takes the discount 3.
  ASSERT_TRUE(Try(kBorrow, {11, 4}) && Try(kPrice));
  EXPECT_EQ(Owned("Wood"), 4);
  EXPECT_EQ(Staged(), "{10: 30}");
  ExpectRefused(kBorrow, {{"a second loan", {11, 2}}});
  // A loan that is no lot has no price, whatever discounts lie beyond the lots.
  Set(Prop::LOAN_MACHINE_RESOURCE_TID_COUNT, Counts::New(CountMap{{11, 3}}));
  ExpectRefused("F_LOAN_MACHINE_CALC_PRICE CURRENCY_TID=Gold COUNT_ARRAY=[2, 4] DISCOUNT_ARRAY=[5, 3, 1]",
                {{"a loan of no lot"}});
}

}  // namespace
}  // namespace rules::logic
