/*
 * Two tests cover the bulk preload of the configuration tables. The first runs the whole path:
 * texts are added on one thread while `RequestAll` asks for them on another, and the tables, the
 * errors and the end-of-load flag are checked once everything has settled. The second puts a
 * recorder in place of the asset layer and checks only the order of the requests.
 */
#include "rules/table/table_load.h"
#include "rules/common.h"
#include "rules/interface_implement/tarnwick_asset_implement.h"
#include "rules/logic/tables.schema.h"
#include "rules/table/container.schema.h"
#include "rules/table/resource.schema.h"
#include "rules/table/social.schema.h"
#include "startup/startup.h"
#include "support/rules/table_loader_test.h"
#include "tarnwick/table/asset.h"
#include "tarnwick/table/logic.schema.h"

namespace rules {
namespace {

using startup::Startup;
using testing::ElementsAre;
using testing::HasSubstr;

using TableLoadTest = TableLoaderTest;

TEST_F(TableLoadTest, PreloadsEveryTableThoughOneIsMissingAndOneMalformed) {
  Start();
  std::map<std::string, std::string> texts;
  // Each table starts with an empty but valid text, so the only errors and rows are those that the
  // changed entries below bring.
  for (const ConfigTable* table : ConfigTable::All()) texts[table->EntryName()] = "{}";
  texts["ResourceTable.txt"] = "tid,price\n7\n 7\n 2.5\n";
  texts["Tarnwick/StartupTable.txt"] = R"({"1": {"flowTid": 9}})";
  texts["BagTable.txt"] = R"({"1": {"skin": 3}})";
  texts.erase("BoxAllTable.txt");

  // As at start-up, texts arrive on one thread while another asks for them.
  std::jthread reader([&] {
    // `texts` is captured by reference and must outlive this thread, hence the explicit join
    // below.
    for (const auto& [name, text] : texts) Startup::Tables().Add(name, text);
    Startup::Tables().Finish();
  });
  TableLoad::RequestAll();
  reader.join();
  // This holds however much has already been decoded: loading cannot be over before `AddTaskOver`
  // is called.
  EXPECT_FALSE(TarnwickAssetImplement::LoadOver());
  TarnwickAssetImplement::AddTaskOver();
  WaitUntil(&TarnwickAssetImplement::LoadOver);

  // The gift codes are the redemption service's alone, and wait for a reader.
  for (const ConfigTable* table : ConfigTable::All()) {
    // A missing text still leaves its table loaded, so `BoxAllTable` is expected here, while the
    // malformed `BagTable` is not.
    EXPECT_EQ(table->IsLoaded(), table != &BagTable::s_Table && table != &GiftCodeTable::s_Table)
        << table->DottedName();
  }
  EXPECT_EQ(ResourceTable::Get(7)->price, 2.5);
  // One text feeds both tables: 9 stands in a single entry, and both classes return it.
  EXPECT_EQ(StartupTable::Get(1)->flowTid, 9);
  EXPECT_EQ(logic::StartupTable::Get(1)->flowTid, 9);
  EXPECT_THAT(TakeErrors(), testing::UnorderedElementsAre("表格资源不存在: BoxAllTable.txt",
                                                          HasSubstr("BagTable.txt: row 1, column skin")));

  // The texts are gone by now, so the failed table comes back empty.
  EXPECT_TRUE(BagTable::Get() && BagTable::Get().empty());
  EXPECT_THAT(TakeErrors(), ElementsAre("表格资源不存在: BagTable.txt"));
}

/// Notes what is asked for, in order, and delivers nothing.
class AskedTables : public IAsset {
 public:
  void LoadTableData(std::string_view, const ColumnType& rowType, OnDecoded) override { asked.push_back(&rowType); }
  std::vector<const ColumnType*> asked;
};

// Gives null for an unknown name, which the check for null entries below turns into a plain
// failure.
const ColumnType* RowTypeNamed(std::string_view dottedName) {
  ConfigTable* table = ConfigTable::Named(dottedName);
  return table ? &table->RowType() : nullptr;
}

TEST_F(TableLoadTest, AsksForTheStoryTablesThenTheListThenTheLogicTablesInOrder) {
  auto recorder = std::make_shared<AskedTables>();
  RegisterExternalAction(recorder);
  TableLoad::RequestAll();

  // Nothing is awaited before the comparison, so the requests must all be made before `RequestAll`
  // returns. Row types are compared by address.
  std::vector<const ColumnType*> expected;
  for (std::string_view name : {"Project.Table.StoryTable", "Project.Table.TaskInfoTable", "Project.Table.IslandTable"})
    expected.push_back(RowTypeNamed(name));
  for (const ConfigTable* table : TableLoad::Load()) expected.push_back(&table->RowType());
  for (std::string_view name :
       {"Project.Table.CounterIndexTable", "Tarnwick.Table.StartupTable", "Tarnwick.Table.ComputeUnitTable",
        "Tarnwick.Table.DynamicPropertyTable", "Tarnwick.Table.DynamicPropertyGroupTable",
        "Tarnwick.Table.EntityFlowTable", "Tarnwick.Table.EntityTable", "Project.Tarnwick.Table.StartupTable",
        "Project.Tarnwick.Table.ComputeUnitTable", "Project.Tarnwick.Table.DynamicPropertyTable",
        "Project.Tarnwick.Table.DynamicPropertyGroupTable", "Project.Tarnwick.Table.ResourcePropertyTable"})
    expected.push_back(RowTypeNamed(name));
  EXPECT_THAT(expected, testing::Not(testing::Contains(nullptr)));
  EXPECT_EQ(recorder->asked, expected);
}

}  // namespace
}  // namespace rules
