#include "rules/table/table_load.h"
#include "rules/common.h"
#include "rules/interface_implement/tarnwick_asset_implement.h"
#include "rules/logic/tables.schema.h"
#include "rules/table/container.schema.h"
#include "rules/table/resource.schema.h"
#include "startup/startup.h"
#include "support/rules/table_loader_test.h"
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
  for (const ConfigTable* table : ConfigTable::All()) texts[table->EntryName()] = "{}";
  texts["ResourceTable.txt"] = "tid,price\n7\n 7\n 2.5\n";
  texts["Tarnwick/StartupTable.txt"] = R"({"1": {"flowTid": 9}})";
  texts["BagTable.txt"] = R"({"1": {"skin": 3}})";
  texts.erase("BoxAllTable.txt");

  // As at start-up, texts arrive on one thread while another asks for them.
  std::jthread reader([&] {
    for (const auto& [name, text] : texts) Startup::Tables().Add(name, text);
    Startup::Tables().Finish();
  });
  TableLoad::RequestAll();
  reader.join();
  EXPECT_FALSE(TarnwickAssetImplement::LoadOver());
  TarnwickAssetImplement::AddTaskOver();
  WaitUntil(&TarnwickAssetImplement::LoadOver);

  for (const ConfigTable* table : ConfigTable::All()) {
    EXPECT_EQ(table->IsLoaded(), table != &BagTable::s_Table) << table->DottedName();
  }
  EXPECT_EQ(ResourceTable::Get(7)->price, 2.5);
  EXPECT_EQ(StartupTable::Get(1)->flowTid, 9);
  EXPECT_EQ(logic::StartupTable::Get(1)->flowTid, 9);
  EXPECT_THAT(TakeErrors(), testing::UnorderedElementsAre("表格资源不存在: BoxAllTable.txt",
                                                          HasSubstr("BagTable.txt: row 1, column skin")));

  // The texts are gone by now, so the failed table comes back empty.
  EXPECT_TRUE(BagTable::Get() && BagTable::Get().empty());
  EXPECT_THAT(TakeErrors(), ElementsAre("表格资源不存在: BagTable.txt"));
}

}  // namespace
}  // namespace rules
