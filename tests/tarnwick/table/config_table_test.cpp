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
  EXPECT_THROW(assets->deliver(R"({"7": {}, "07": {}})"), KeyError);
  EXPECT_FALSE(StartupTable::Get());
  assets->deliver(R"({"12": {"flowTid": 5}, "abc": {}})");
  assets->deliver("");

  EXPECT_EQ(StartupTable::Get().size(), 1u);
  EXPECT_EQ(StartupTable::Get(12)->flowTid, 5);
  EXPECT_FALSE(StartupTable::Get(0));
  EXPECT_THAT(assets->requests, testing::ElementsAre("StartupTable.txt", "StartupTable.txt"));
}

TEST(ConfigTable, FindsEveryRowOfALargeTableAndNoOther) {
  std::string text = "tid\n";
  for (int64_t i = -500; i < 500; ++i) text += std::to_string(i << 40) + "\n " + std::to_string(i) + "\n";
  ComputeUnitTable::s_Table.Replace(DecodedTable::Decode(text, ComputeUnitTable::s_Table.RowType()));
  for (int64_t i = -500; i < 500; ++i) {
    ASSERT_EQ(ComputeUnitTable::Get(i << 40)->tid, i);
    ASSERT_FALSE(ComputeUnitTable::Get((i << 40) + 1));
  }
  ComputeUnitTable::s_Table.Replace({});
  EXPECT_TRUE(ComputeUnitTable::Get() && ComputeUnitTable::Get().empty());
}

}  // namespace
}  // namespace tarnwick
