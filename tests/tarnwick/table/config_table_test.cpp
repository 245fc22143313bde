/*
 * Checks when a config table asks for its rows, which keys it accepts and how rows are found
 * again. A played asset source holds each request until the test delivers a text, while the other
 * tests put decoded rows straight into the tables. Those tables are static, so the tests that fill
 * one directly empty it afterwards.
 */
#include "support/common.h"
#include "tarnwick/table/asset.h"
#include "tarnwick/table/logic.schema.h"

namespace tarnwick {
namespace {

class IOther : public virtual IExternalAction {};

/// Answers only when the test says so.
class HeldAssets : public IAsset, public IOther {
 public:
  void LoadTableData(std::string_view assetName, const ColumnType& rowType, OnDecoded callback) override {
    requests.emplace_back(assetName);
    // The row type is held by reference and must outlive the request; a test may deliver more than
    // once.
    deliver = [&rowType, callback](std::string_view text) { callback(DecodedTable::Decode(text, rowType)); };
  }

  std::vector<std::string> requests;
  std::function<void(std::string_view)> deliver;
};

TEST(ConfigTable, AsksUntilItsRowsArriveAndThenKeepsThem) {
  EXPECT_FALSE(StartupTable::Get());
  auto assets = std::make_shared<HeldAssets>();
  RegisterExternalAction(std::make_shared<HeldAssets>());
  RegisterExternalAction(assets);
  EXPECT_EQ(GetExternalAction<IOther>(), assets.get());

  EXPECT_FALSE(StartupTable::Get(12));
  // 7 and 07 are the same number, so the delivery fails and the table stays unloaded; the next Get
  // asks again, which makes the two requests counted below.
  EXPECT_THROW(assets->deliver(R"({"7": {}, "07": {}})"), KeyError);
  EXPECT_FALSE(StartupTable::Get());
  assets->deliver(R"({"12": {"flowTid": 5}, "abc": {}})");
  // This late delivery does not displace the rows that have arrived.
  assets->deliver("");

  EXPECT_EQ(StartupTable::Get().size(), 1u);
  EXPECT_EQ(StartupTable::Get(12)->flowTid, 5);
  EXPECT_FALSE(StartupTable::Get(0));
  EXPECT_THAT(assets->requests, testing::ElementsAre("StartupTable.txt", "StartupTable.txt"));
}

TEST(ConfigTable, FindsEveryRowOfALargeTableAndNoOther) {
  std::string text = "tid\n";
  // The low 40 bits of these keys are all zero, so a search that looked at low bits alone would
  // see them as equal.
  for (int64_t i = -500; i < 500; ++i) text += std::to_string(i << 40) + "\n " + std::to_string(i) + "\n";
  ComputeUnitTable::s_Table.Replace(DecodedTable::Decode(text, ComputeUnitTable::s_Table.RowType()));
  for (int64_t i = -500; i < 500; ++i) {
    ASSERT_EQ(ComputeUnitTable::Get(i << 40)->tid, i);
    ASSERT_FALSE(ComputeUnitTable::Get((i << 40) + 1));
  }
  ComputeUnitTable::s_Table.Replace({});
  EXPECT_TRUE(ComputeUnitTable::Get() && ComputeUnitTable::Get().empty());
}

// A key is a decimal number with a sign and white space at most; a row under any other key is passed over, in order.
TEST(ConfigTable, KeepsOnlyTheRowsWhoseKeysAreDecimalNumbers) {
  // Kept are 42, -3, 5 and INT64_MIN; 9223372036854775808 is one more than INT64_MAX and does not
  // fit.
  ComputeUnitTable::s_Table.Replace(DecodedTable::Decode(
      R"({" 42 ": {}, "4a": {}, "-3": {}, "4.2": {}, "0x10": {}, "+5": {}, "1,000": {}, "9223372036854775808": {},
          "-9223372036854775808": {}})",
      ComputeUnitTable::s_Table.RowType()));
  std::vector<const ComputeUnitTable*> rows;
  for (const ComputeUnitTable& row : ComputeUnitTable::Get()) rows.push_back(&row);
  const std::vector<const ComputeUnitTable*> expected = {
      ComputeUnitTable::Get(42).Get(), ComputeUnitTable::Get(-3).Get(), ComputeUnitTable::Get(5).Get(),
      ComputeUnitTable::Get(INT64_MIN).Get()};
  EXPECT_THAT(expected, testing::Each(testing::NotNull()));
  EXPECT_EQ(rows, expected);
  ComputeUnitTable::s_Table.Replace({});
}

/// A table that maps a text key to a tid, like the counters' index.
struct KeysTable : IndexTable<KeysTable> {
  static ConfigTable s_Table;
};
// The row type is a plain int64, so a row is the tid itself.
ConfigTable KeysTable::s_Table{"Test.KeysTable", "KeysTable.txt", column_types::kInt64, false};

// A table of keys is found by each key, and whole, with every key and its tid.
TEST(ConfigTable, AKeysTableGivesEachKeyAndTheWholeMap) {
  KeysTable::s_Table.Replace(DecodedTable::Decode(R"({"1000023-7": 41, "5": 42})", column_types::kInt64));
  EXPECT_EQ(KeysTable::Get(1000023, std::array<int64_t, 1>{7}), 41);
  // An unknown key gives 0 and no error.
  EXPECT_EQ(KeysTable::Get("6"), 0);
  std::map<std::string, int64_t> whole;
  for (const auto& [key, tid] : KeysTable::Get()) whole[std::string(key)] = tid;
  EXPECT_THAT(whole, testing::ElementsAre(testing::Pair("1000023-7", 41), testing::Pair("5", 42)));
  KeysTable::s_Table.Replace({});
}

}  // namespace
}  // namespace tarnwick
