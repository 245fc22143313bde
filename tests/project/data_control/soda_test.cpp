/*
 * Tests two soda controls wired to storage components on a screen: one adds up selling time and
 * coins from maps keyed by tid, the other reports newly added formulas. The tests write to the
 * input storages, take a step and read the results from the output storages.
 */
#include "base/text/text.h"
#include "support/tarnwick/screen_test.h"

namespace project {
namespace {

using SodaCounts = orvanta::Dictionary<int64_t, Int64>;
using Soda = ScreenTest;

TEST_F(Soda, TheSellingAreaTotalsTimeAndCoins) {
  // The storages create their dictionary from a type name given as text, so the name is built here
  // and put in place of the marker.
  const std::string map = "Orvanta|" + TypeOf<SodaCounts>().FullName();
  Show(Replace(R"("Counts": {"components": {"DPStorageForDictionary": {"typeName": "$MAP"}}},
      "Times": {"components": {"DPStorageForDictionary": {"typeName": "$MAP"}}},
      "Coins": {"components": {"DPStorageForDictionary": {"typeName": "$MAP"}}},
      "Time": {"components": {"DPStorageForInt64": {}}}, "Total": {"components": {"DPStorageForInt64": {}}},
      "Sell": {"components": {"DCSodaSellCalc": {"tidCountMapDataProvider": "/Counts",
        "sellTimeMapDataProvider": "/Times", "sellCoinMapDataProvider": "/Coins", "totalSellTimeStorage": "/Time",
        "totalSellCoinStorage": "/Total"}}})",
               "$MAP", map));
  const auto set = [&](std::string_view path, int64_t key, int64_t value) {
    Part<DPStorageForDictionary>(path).SetValue(Int64::New(key), Int64::New(value));
  };
  set("Counts", 1, 2);
  set("Counts", 2, 1);
  set("Times", 1, 60);
  set("Times", 2, 30);
  set("Coins", 1, 5);
  // Time is 2 x 60 + 1 x 30 = 150. Coins are 2 x 5 = 10, as tid 2 has no coin entry and adds
  // nothing.
  Step();
  EXPECT_EQ(std::pair(Stored<Int64>("Time"), Stored<Int64>("Total")), std::pair(int64_t{150}, int64_t{10}));
  // Changes the number inside the map instead of setting the entry again; the total must follow
  // that too: 2 x 60 + 3 x 30 = 210.
  Cast<SodaCounts>(Part<DataProvider>("Counts").Value())->GetItem(2)->SetValue(3);
  Step();
  EXPECT_EQ(Stored<Int64>("Time"), 210);
}

TEST_F(Soda, EveryUnlockedFormulaPulsesTheNotice) {
  Show(Replace(R"("Formulas": {"components": {"DPStorageForList": {"typeName": "$LIST"}}},
      "Tid": {"components": {"DPStorageForInt64": {}}}, "Rise": {"components": {"DPStorageForBool": {}}},
      "Rises": {"components": {"DPStorageForInt64": {}}},
      "Notice": {"components": {"DCSodaFormulaUnlockNotice": {"formulaListProvider": "/Formulas",
        "formulaTidStorage": "/Tid", "trigger": "/Rise"}}})",
               "$LIST", "Orvanta|" + TypeOf<orvanta::List<Int64>>().FullName()));
  int rises = 0;
  const Subscription counting =
      Cast<Boolean>(Part<DataProvider>("Rise").Value())->OnValueChanged.Subscribe([&](Ptr<Object>, bool, bool now) {
        // Counts changes to true alone, so the fall after a pulse adds nothing.
        rises += now;
      });
  // Both formulas come before the one step, yet each must pulse; the tid storage ends with the
  // later one.
  Part<DPStorageForList>("Formulas").Add(Int64::New(7));
  Part<DPStorageForList>("Formulas").Add(Int64::New(8));
  Step();
  EXPECT_EQ(Stored<Int64>("Tid"), 8);
  EXPECT_EQ(rises, 2);
}

}  // namespace
}  // namespace project
