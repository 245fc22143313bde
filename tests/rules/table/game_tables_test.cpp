/*
 * Checks the game tables from the content text down to typed lookups by table, row and column.
 * Most tests first install a piece of content, with InstallContent or InstallGameContent, and then
 * read it through the table classes or by name; the tests of code maps and of the preload list
 * need no content. Where a value may be absent, the tests tell apart an unknown name, a missing
 * row and a column left unset.
 */
#include "base/system/files.h"
#include "rules/common.h"
#include "rules/table/counters.schema.h"
#include "rules/table/resource.schema.h"
#include "rules/table/settings.schema.h"
#include "rules/table/story.schema.h"
#include "rules/table/structure.schema.h"
#include "rules/table/table_load.h"
#include "rules/table/table_value.h"
#include "rules/table/text.schema.h"
#include "support/common.h"
#include "support/rules/tables.h"

namespace rules {
namespace {

// Reads columns by their names at run time, with the caller naming the type that it expects back.
TEST(GameTables, ValuesAreFoundByTableAndColumnName) {
  InstallContent(R"(
    table ResourceTable
      GOLD  price=2 icon="coin" type=[ResourceTypeCode.MONEY] properties=[]
    table ResourceSceneEditTable
      1  size=[2, 3]
    table ColorTable
      RED  color="#FF0000"
  )");
  constexpr int64_t kGold = 110010001;
  EXPECT_EQ(FindTableValue("ResourceTable", kGold, "price")->Get<double>(), 2);
  EXPECT_EQ(FindTableValue("ResourceTable", kGold, "icon")->Get<std::string>(), "coin");
  // The content names the type by its constant, ResourceTypeCode.MONEY, and the lookup gives its
  // number, 2.
  EXPECT_EQ(FindTableValue("ResourceTable", kGold, "type")->Get<std::vector<int64_t>>(), std::vector<int64_t>{2});
  // A list written as empty counts as a value. The next column isn't written at all: it is found,
  // but holds nothing.
  EXPECT_TRUE(FindTableValue("ResourceTable", kGold, "properties")->HasValue());
  EXPECT_FALSE(FindTableValue("ResourceTable", kGold, "values")->HasValue());
  EXPECT_EQ(FindTableValue("ResourceSceneEditTable", 1, "size")->Get<Vec2i>(), (Vec2i{2, 3}));
  // The colour becomes fractions of 255, so FF gives 1 and 00 gives 0; with no alpha in the text,
  // alpha is 1.
  EXPECT_EQ(FindTableValue("ColorTable", ColorCode::RED, "color")->Get<Rgba>(), (Rgba{1, 0, 0, 1}));

  // A name in the wrong case or a missing row gives an empty optional, unlike a known column
  // without a value, which is found.
  EXPECT_FALSE(FindTableValue("ResourceTable", kGold, "Price").has_value());
  EXPECT_FALSE(FindTableValue("ResourceTable", 1, "price").has_value());
  for (std::string_view name : {"", "EntityTable", "CounterIndexTable"}) EXPECT_FALSE(FindGameTable(name)) << name;
}

// The error dialog shows only a message, so a code that the client raises itself and the sample's tables leave out
// would open no dialog at all, and nothing would wait on its closing.
TEST(GameTables, EveryErrorThatTheClientRaisesItselfHasAMessageInTheSample) {
  const Path content = Path(ISLAND_SOURCE_DIR) / "content";
  InstallContent(ReadFile(content / "tables/errors.table"));
  for (const int64_t code : {ErrorCode::NET_CONNECT_ERROR, ErrorCode::SERVER_ERROR, ErrorCode::LOGIN_OTHER,
                             ErrorCode::RESOURCE_FULL, ErrorCode::HALVEX_SDK_LOGIN_FAILED}) {
    const RowPtr<ErrorTable> row = ErrorTable::Get(code);
    // Stops here if the row is missing, since `row->desc` is read next.
    ASSERT_TRUE(row) << code;
    for (const char* language : {"en", "zh"}) {
      // The line break put in front lets a key on the first line be found like the others.
      // Searching for the break, the key and the equals sign keeps a longer key with the same
      // ending or beginning from matching.
      const std::string texts = "\n" + ReadFile(content / "texts" / (std::string(language) + ".txt"));
      EXPECT_THAT(texts, testing::HasSubstr(Format("\n{0}=", row->desc))) << code << " " << language;
    }
  }
}

TEST(GameTables, NestedRecordsAndTextMapsAreWritten) {
  InstallContent(R"(
    const Talk = 77
    table StoryTable
      5  nodes=[[{parameters: {talk: Talk, text: "hello"}}], []]
  )");
  auto nodes = StoryTable::Get(5)->nodes;
  // The constant Talk is a number in the content, but the parameters hold text, so 77 is read back
  // as "77".
  EXPECT_EQ(nodes[0][0].parameters["talk"], "77");
  EXPECT_EQ(nodes[0][0].parameters["text"], "hello");
  EXPECT_TRUE(nodes[1].empty());
}

TEST(GameTables, TheCounterIndexFollowsFromTheCounters) {
  // Before any counters are installed there is no index to get.
  EXPECT_FALSE(CounterIndexTable::Get());
  InstallGameContent(R"(
    table CounterTable
      1  type=CounterTypeCode.CLEAR_DUNGEON link=["7", "-2"]
      2  type=CounterTypeCode.CLEAR_DUNGEON
  )");
  // The links are written as text and looked up as numbers: "7" and "-2" match 7 and -2 and give
  // counter 1. The same type without links gives counter 2.
  EXPECT_EQ(CounterIndexTable::Get(CounterTypeCode::CLEAR_DUNGEON, std::vector<int64_t>{7, -2}), 1);
  EXPECT_EQ(CounterIndexTable::Get(CounterTypeCode::CLEAR_DUNGEON, {}), 2);
  // A key that matches no counter gives 0 and doesn't throw.
  EXPECT_EQ(CounterIndexTable::Get("1000023-7"), 0);
  EXPECT_EQ(CounterIndexTable::Get().size(), 2u);
  // This counter has the same type as counter 2 and, like it, no link; the install is refused with
  // an error.
  EXPECT_THROW(InstallGameContent("table CounterTable\n 3 type=CounterTypeCode.CLEAR_DUNGEON"), ContentError);
}

TEST(GameTables, CodeMapsGoBothWays) {
  // CodeMap leads from a name to its number and CodeNameMap from the number back to the name.
  EXPECT_EQ(DataStructureCode::CodeMap()["tarnwick_login"], 100406);
  EXPECT_EQ(DataStructureCode::CodeNameMap()[1308], "ds_any_value");
  EXPECT_EQ(ColorCode::CodeMap()["BLUE"], 2);
  EXPECT_FALSE(TargetTrackingCode::CodeNameMap().Contains(6));
  // In the order of the constants, as a reader that walks them expects.
  EXPECT_EQ(DataStructureCode::CodeNameMap().begin()->first, DataStructureCode::INT64);
  EXPECT_EQ(DataStructureCode::CodeMap().begin()->first, "int64");
}

// The numbers of the resource types have gaps, which stored inventories rely on.
TEST(GameTables, TheResourceTypesAreNamedInLowerCaseAroundTheirGaps) {
  EXPECT_EQ(ResourceTypeCode::CodeNameMap()[26], "box_random");
  EXPECT_EQ(ResourceTypeCode::CodeMap()["box_random"], 26);
  // Equal sizes in both directions show that no two names share a number, as a shared one would
  // leave fewer entries here than by name.
  EXPECT_EQ(ResourceTypeCode::CodeNameMap().Count(), 90);
  EXPECT_EQ(ResourceTypeCode::CodeMap().Count(), 90);
  for (const int64_t gap : {22, 36, 37, 74, 75, 77, 79}) EXPECT_FALSE(ResourceTypeCode::CodeNameMap().Contains(gap));
  EXPECT_EQ(ResourceTypeCode::CodeMap()["module_ship"], 90002001);
  EXPECT_EQ(ResourceCode::CodeMap()["insect_coin"], 110010002);
}

TEST(GameTables, ThePreloadListHoldsEveryPreloadedTableOnceInItsOwnOrder) {
  // Gathers the names from the list and from the registered tables separately, so that neither is
  // checked against itself.
  std::vector<std::string_view> listed;
  for (const ConfigTable* table : TableLoad::Load()) listed.push_back(table->Name());
  std::vector<std::string_view> preloaded;
  for (const ConfigTable* table : ConfigTable::All()) {
    if (table->IsPreloaded() && table->DottedName().starts_with("Project.Table.")) preloaded.push_back(table->Name());
  }
  EXPECT_EQ(listed.size(), 297u);
  // Compares without regard to order but with regard to repeats, so a table that is missing, extra
  // or listed twice fails.
  EXPECT_THAT(listed, testing::UnorderedElementsAreArray(preloaded));
  EXPECT_THAT(listed,
              testing::Not(testing::Contains(testing::AnyOf("StoryTable", "CounterIndexTable", "GiftCodeTable"))));
  // The order is the list's, not that of the schemas.
  EXPECT_THAT(std::vector(listed.begin(), listed.begin() + 4),
              testing::ElementsAre("AchievementsTable", "AchievementsTypeTable", "ShipMainInfoTable",
                                   "ShipModuleStorageTable"));
  // The last names are pinned as well as the first four, so a change at either end of the list is
  // noticed.
  EXPECT_THAT(std::vector(listed.end() - 3, listed.end()),
              testing::ElementsAre("MultilingualTextLanguageTable", "MultilingualTextTable", "DataStructureTable"));
}

}  // namespace
}  // namespace rules
