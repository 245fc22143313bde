/*
 * Checks how table texts become typed rows, in both forms that the decoder reads: JSON keyed by
 * row and column, and indented lines under a header. Some tests install a text in a logic table
 * and read it back; others describe a local struct by column types and offsets and decode into
 * that directly. The later ones cover nested blocks and the errors for malformed text. A row
 * belongs to its decoded table, so it is read while that table is alive.
 */
#include "base/text/text.h"
#include "support/base/log_capture.h"
#include "support/tarnwick/tables.h"
#include "tarnwick/table/decoded_table.h"
#include "tarnwick/table/logic.schema.h"

namespace tarnwick {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;
using testing::ThrowsMessage;

TEST(TableDecode, JsonFillsColumnsByName) {
  // The text also holds what must be passed over or converted: the column unknown is skipped with
  // its value, 9.0 fills a whole number, and an enum is given once as the number 2 and once by
  // name.
  InstallTable<EntityTable>(R"({
    "9": {"flowIds": [], "tid": 9.0, "name": "a\n岛", "unknown": [{}], "infinitely": true, "parent": null,
          "entities": [[], [{"staticPropertyMap": {"-4": ["x", "y"]},
                             "staticPropertyStructureMap": {"1": 2, "2": "String"}}]]},
    "3": {"tid": 3}})");
  auto row = EntityTable::Get(9);
  EXPECT_EQ(row->tid, 9);
  EXPECT_EQ(row->name, "a\n岛");
  EXPECT_TRUE(row->infinitely);
  // An empty list counts as present, while a column the text leaves out counts as absent.
  EXPECT_TRUE(row->flowIds && row->flowIds.empty());
  EXPECT_FALSE(row->mainDynamicPropertyIds);
  const EntityTable::Entity& variant = row->entities[1][0];
  EXPECT_THAT(variant.staticPropertyMap[-4], ElementsAre("x", "y"));
  EXPECT_EQ(variant.staticPropertyStructureMap[1], EntityTable::StructureType::Float);
  EXPECT_EQ(variant.staticPropertyStructureMap[2], EntityTable::StructureType::String);
  // Rows stay in the order of the text, so the row with key 3 comes second.
  EXPECT_EQ(EntityTable::Get()[1].tid, 3);

  EXPECT_THROW(row->entities[2], KeyError);
  EXPECT_THROW(row->mainDynamicPropertyIds.front(), KeyError);
  EXPECT_THROW(variant.staticPropertyMap[4], KeyError);
  // The lookup of a missing row gives an empty result; reaching through it is what throws.
  EXPECT_THROW(static_cast<void>(EntityTable::Get(4)->tid), AbsentError);
}

// Spreadsheets export whole numbers as reals. Beyond 2^53 a real no longer tells each whole number from the next.
TEST(TableDecode, AWholeNumberWrittenAsARealIsReadOnlyWhileItIsExact) {
  InstallTable<EntityTable>(R"({"1": {"tid": 1, "parent": 9007199254740991.0}, "2": {"tid": 2, "parent": -3e3}})");
  EXPECT_EQ(EntityTable::Get(1)->parent, 9'007'199'254'740'991);
  EXPECT_EQ(EntityTable::Get(2)->parent, -3000);
  // 2^53 itself is refused too, because 9007199254740993.0 is rounded to the same real and the two
  // cannot be told apart. Of the last two, one is out of range and one is not whole.
  for (const char* parent : {"9007199254740992.0", "9007199254740993.0", "-9007199254740993.0", "1e300", "2.5"}) {
    EXPECT_THAT([&] { InstallTable<EntityTable>(Format(R"({{"1": {{"tid": 1, "parent": {0}}}}})", parent)); },
                ThrowsMessage<TableError>(HasSubstr("row 1, column parent: the value is no int64")))
        << parent;
  }
}

TEST(TableDecode, IndentedRowsLineUpWhateverTheLineEnds) {
  // EntityTable has no column gone, but its line is still counted off, or name would take its
  // value. The name of row 3 is a ditto mark that reaches past row 2, which gives no name, back to
  // row 1. The later row 2 repeats the empty list of row 3.
  const std::string text =
      "tid, gone ,name,flowIds\n1\n 1\n 5\n \"a long enough name to be on the heap\"\n [3,4]\n"
      "2\n 7\n3\n 3\n 0\n ~\n []\n2\n 2\n 0\n \"b\"\n ~";
  // Blank lines at the end, carriage returns and trailing spaces must make no difference to the
  // rows.
  for (const std::string& variant : {text, text + "\n\n", Replace(text, "\n", "\r\n"), Replace(text, "\n", "  \n")}) {
    InstallTable<EntityTable>(variant);
    EXPECT_THAT(EntityTable::Get(1)->flowIds, ElementsAre(3, 4));
    EXPECT_EQ(EntityTable::Get(3)->name, EntityTable::Get(1)->name);
    // The later row 2 has taken the place of the earlier.
    ASSERT_EQ(EntityTable::Get().size(), 3u);
    EXPECT_EQ(EntityTable::Get()[1].tid, 2);
    EXPECT_TRUE(EntityTable::Get(2)->flowIds && EntityTable::Get(2)->flowIds.empty());
  }
}

TEST(TableDecode, AHeaderWithoutBodyGivesNoRows) {
  for (const std::string text : {"tid,name", "tid,name\n", "tid,name\ntid,computeUnits", "tid,name\ntid,flows\n"}) {
    EXPECT_NO_THROW(InstallTable<EntityTable>(text)) << text;
    EXPECT_THAT(EntityTable::Get(), testing::IsEmpty()) << text;
  }
}

TEST(TableDecode, IndentedNumbersFillOnlyTheirOwnColumns) {
  struct Row {
    int64_t tid;
    int32_t level;
    int32_t after;
    double weight;
  };
  using column_types::kDouble, column_types::kInt32, column_types::kInt64;
  static constexpr TableColumn kColumns[] = {{"tid", &kInt64, offsetof(Row, tid)},
                                             {"level", &kInt32, offsetof(Row, level)},
                                             {"after", &kInt32, offsetof(Row, after)},
                                             {"weight", &kDouble, offsetof(Row, weight)}};
  const ColumnType rowType{.kind = ColumnType::Kind::Record, .name = "Row", .size = sizeof(Row), .columns = kColumns};
  // The neighbour comes first, so that a value written too wide would overwrite it.
  const DecodedTable table = DecodedTable::Decode("tid,after,level,weight\n1\n 1\n 9\n 7\n 3", rowType);
  const Row& row = *static_cast<const Row*>(table.Find("1"));
  // The number 7 written at level as eight bytes would, on a little-endian machine, have put zeros
  // here.
  EXPECT_EQ(row.after, 9);
  EXPECT_EQ(row.level, 7);
  EXPECT_EQ(row.weight, 3.0);
}

// The indented form reads the commonest values without the JSON reader: each must come out as the JSON form's would,
// or be rejected as that would be.
TEST(TableDecode, IndentedValuesReadAsInJson) {
  struct Row {
    int64_t tid;
    int32_t level;
    bool shown;
    double weight;
    float ratio;
    std::string name;
    TableArray<int64_t> ids;
    TableArray<int32_t> counts;
    TableArray<double> reals;
  };
  using column_types::kBool, column_types::kDouble, column_types::kInt32, column_types::kInt64, column_types::kString;
  using Kind = ColumnType::Kind;
  static constexpr ColumnType kFloat{Kind::Float, "float", sizeof(float)};
  static constexpr ColumnType kIds{
      .kind = Kind::Array, .name = "int64[]", .size = sizeof(RawArray), .element = &kInt64};
  static constexpr ColumnType kCounts{
      .kind = Kind::Array, .name = "int32[]", .size = sizeof(RawArray), .element = &kInt32};
  static constexpr ColumnType kReals{
      .kind = Kind::Array, .name = "double[]", .size = sizeof(RawArray), .element = &kDouble};
  static constexpr TableColumn kColumns[] = {
      {"tid", &kInt64, offsetof(Row, tid)},     {"level", &kInt32, offsetof(Row, level)},
      {"shown", &kBool, offsetof(Row, shown)},  {"weight", &kDouble, offsetof(Row, weight)},
      {"ratio", &kFloat, offsetof(Row, ratio)}, {"name", &kString, offsetof(Row, name)},
      {"ids", &kIds, offsetof(Row, ids)},       {"counts", &kCounts, offsetof(Row, counts)},
      {"reals", &kReals, offsetof(Row, reals)}};
  const ColumnType rowType{.kind = Kind::Record, .name = "Row", .size = sizeof(Row), .columns = kColumns};
  // Reals are compared by their bits, so that -0.0 differs from 0 and a rounding error in the last
  // place shows.
  auto describe = [](const Row& row) {
    return Format("{0} {1} {2:X} {3:X} [{4}] [{5}] [{6}] [{7}]", row.level, row.shown,
                  std::bit_cast<uint64_t>(row.weight), std::bit_cast<uint32_t>(row.ratio), row.name, Join(row.ids, ","),
                  Join(row.counts, ","), Join(row.reals, ","));
  };
  // Only a TableError counts as a rejection; another exception fails the test. The row is turned
  // into text while its table is still alive.
  auto read = [&](const std::string& text) -> std::string {
    try {
      const DecodedTable table = DecodedTable::Decode(text, rowType);
      return describe(*static_cast<const Row*>(table.Find("1")));
    } catch (const TableError&) {
      return "rejected";
    }
  };
  // Many values sit at the edge of their type: 2147483647 is the largest int32 and 2147483648 is
  // one too many, 16777217 is 2^24 + 1 and has no exact float, and \xff is no valid UTF-8. No
  // result is written out here, only that both forms agree.
  const std::pair<std::string_view, std::vector<std::string_view>> cases[] = {
      {"level", {"7", "-0", "007", "2147483647", "2147483648", "-2147483649", "3.0", "1e2", "+1", "\"7\"", "7x"}},
      {"shown", {"true", "false", "True", "1", "\"true\""}},
      {"weight",
       {"0.1", "-0", "-0.0", "0", "1.", ".5", "1e400", "1e-400", "4.9e-324", "-3e3", "1E+2", "0x10", "inf",
        "9007199254740993", "123456789012345678901", "-12345678901234567"}},
      {"ratio", {"0.1", "3.4e39", "16777217"}},
      {"name", {"\"plain text\"", "\"\"", "\"a\\nb\"", "\"岛\"", "\"\xff\"", "\"open", "bare", "\"a\"b\""}},
      {"ids",
       {"7", "[]", "[ ]", "[1,2]", "[ 1 , -2 ]", "[1,]", "[,1]", "[01]", "[1,null]", "[1.0]", "[1 2]",
        "[9223372036854775807]", "[9223372036854775808]", "[[1]]", "[12", "12]"}},
      {"counts", {"[2147483647,-2147483648]", "[2147483648]", "[1,\"2\"]"}},
      // A list of reals may be written as whole numbers, and is no list of them.
      {"reals", {"[1,2]", "[-3, 0.5]"}},
  };
  for (const auto& [column, values] : cases) {
    for (std::string_view value : values) {
      // Both texts carry the same column and value. Doubled braces in a format string come out as
      // single ones.
      EXPECT_EQ(read(Format("tid,{0}\n1\n 1\n {1}\n", column, value)),
                read(Format(R"({{"1": {{"tid": 1, "{0}": {1}}}}})", column, value)))
          << column << " " << value;
    }
  }
  // A value line of spaces alone is an empty value, as null is, and the next line fills the next column.
  EXPECT_EQ(read("tid,level,name\n1\n 1\n \n \"a\"\n"), read(R"({"1": {"tid": 1, "level": null, "name": "a"}})"));
}

// Texts too long to be kept in place, so that one made or freed more than once would show.
TEST(TableDecode, AMapOfTextsKeepsEachEntryOnce) {
  struct Row {
    int64_t tid;
    TableMap<std::string, std::string> words;
  };
  using column_types::kInt64, column_types::kString;
  static constexpr ColumnType kWords{.kind = ColumnType::Kind::Map,
                                     .name = "map<string,string>",
                                     .size = sizeof(RawArray),
                                     .element = &kString,
                                     .key = &kString};
  static constexpr TableColumn kColumns[] = {{"tid", &kInt64, offsetof(Row, tid)},
                                             {"words", &kWords, offsetof(Row, words)}};
  const ColumnType rowType{.kind = ColumnType::Kind::Record, .name = "Row", .size = sizeof(Row), .columns = kColumns};
  std::string text = "{";
  for (int tid = 1; tid <= 20; ++tid) {
    text += Format(R"({0}"{1}": {{"tid": {1}, "words": {{"the first key of row {1}": "the first value of row {1}",
                   "the second key of row {1}": "the second value of row {1}"}}}})",
                   tid == 1 ? "" : ",", tid);
  }
  const DecodedTable table = DecodedTable::Decode(text + "}", rowType);
  for (int tid = 1; tid <= 20; ++tid) {
    const auto& words = static_cast<const Row*>(table.Find(ToText(tid)))->words;
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(*words.Find(Format("the second key of row {0}", tid)), Format("the second value of row {0}", tid));
  }
}

TEST(TableDecode, BlocksNestAndReuseTheLastHeaderLine) {
  // The three header lines name the columns of the row, of a flow and of a unit; the units inside
  // successComputeUnits, deeper still, use the third line again. Each element starts with its
  // index, and ],[ ends one inner array and begins the next. A ditto mark in a block repeats the
  // value of the element before it: the second unit gets 11 and flows[1][1] gets 8.
  const std::string text = R"(tid,flows,autoFlush
tid,computeUnits
computeUnitTid,successComputeUnits
5001
  5001
  [[
    0
      7
      [
        0
          11
          []
        1
          ~
          [
            0
              13
          ]
      ]
  ],[
    0
      8
      []
    1
      ~
)";
  // The block may also run to the end of the text.
  for (std::string_view ending : {"  ]]\n  true\n", "  ]]", ""}) {
    // With the two shorter endings the row stops before autoFlush, which then stays false.
    InstallTable<EntityFlowTable>(text + std::string(ending));
    auto flows = EntityFlowTable::Get(5001)->flows;
    ASSERT_EQ(flows.size(), 2u);
    ASSERT_EQ(flows[0][0].computeUnits.size(), 2u);
    EXPECT_EQ(flows[0][0].computeUnits[1].computeUnitTid, 11);
    EXPECT_EQ(flows[0][0].computeUnits[1].successComputeUnits[0].computeUnitTid, 13);
    EXPECT_EQ(flows[1][1].tid, 8);
    EXPECT_EQ(EntityFlowTable::Get(5001)->autoFlush, ending.ends_with("true\n"));
  }
}

// Only the logic tables name the columns of what they nest on deeper header lines; any other table names them all on
// its row class, and a column of that class cannot be set on a nested record.
TEST(TableDecode, DeeperHeaderLinesOfOtherTablesNameTheRowsColumns) {
  struct Node {
    int64_t weight;
  };
  struct Row {
    int64_t tid;
    RawArray nodes;
  };
  using column_types::kInt64;
  static constexpr TableColumn kNodeColumns[] = {{"weight", &kInt64, offsetof(Node, weight)}};
  static const ColumnType nodeType{
      .kind = ColumnType::Kind::Record, .name = "StoryTable.Node", .size = sizeof(Node), .columns = kNodeColumns};
  static const ColumnType nodesType{
      .kind = ColumnType::Kind::Array, .name = "Node[]", .size = sizeof(RawArray), .element = &nodeType};
  static const TableColumn kColumns[] = {{"tid", &kInt64, offsetof(Row, tid)},
                                         {"nodes", &nodesType, offsetof(Row, nodes)}};
  const ColumnType rowType{
      .kind = ColumnType::Kind::Record, .name = "StoryTable", .size = sizeof(Row), .columns = kColumns};

  // The second header line is looked up in the row class, which has neither weight nor gone, so 5
  // and 6 are read past and the node keeps its 0.
  const DecodedTable table = DecodedTable::Decode("tid,nodes\nweight,gone\n1\n 1\n [\n  0\n   5\n   6\n ]\n", rowType);
  const Row& row = *static_cast<const Row*>(table.Find("1"));
  ASSERT_EQ(row.nodes.size, 1u);
  EXPECT_EQ(static_cast<const Node*>(row.nodes.data)->weight, 0) << "the row class has no column weight";

  EXPECT_THAT([&] { DecodedTable::Decode("tid,nodes\ntid,weight\n1\n 1\n [\n  0\n   5\n ]\n", rowType); },
              ThrowsMessage<TableError>(HasSubstr("line 7: tid is a column of StoryTable, not of StoryTable.Node")));
}

TEST(TableDecode, BlocksOfUnsupportedDepthAreLoggedAndSkipped) {
  LogCapture log;
  // Row 1 opens three arrays where two are the limit, and row 2 opens a brace block. Each is
  // skipped to its end with an error in the log and no exception, so the tid after the block in
  // row 2 still lands in its own column.
  InstallTable<EntityFlowTable>("flows,tid\n1\n [ [[\n  0\n ]]]\n 1\n2\n {\n  0\n }\n 2\n");
  EXPECT_THAT(log.Errors(), ElementsAre(StartsWith("表格导出数据最多只支持两层数组[3]！"),
                                        "表格导出数据非数组类型用了复杂嵌套！[ {\n  0]"));
  EXPECT_FALSE(EntityFlowTable::Get(1)->flows);
  EXPECT_EQ(EntityFlowTable::Get(2)->tid, 2);
}

TEST(TableDecode, MalformedTextsThrowAndSayWhere) {
  const std::string header = "flows,tid\ntid,computeUnits\nsuccessComputeUnits,condition\n1\n";
  std::string deep = header + " [[\n  0\n   1\n";
  // Each pass opens one more array and its element 0, two spaces further in: (999 - 3) / 2 + 1 =
  // 499 levels. The last header line starts with successComputeUnits, so the nesting can go on
  // without other values.
  for (size_t indentation = 3; indentation < 1000; indentation += 2) {
    deep += std::string(indentation, ' ') + "[\n" + std::string(indentation + 1, ' ') + "0\n";
  }
  const std::pair<std::string, std::string> cases[] = {
      {"tid\n 1\n", "line 2: a value comes before any key"},
      {"tid\n1\n 1\n 2\n", "line 4: there are more values than columns"},
      {"tid\n1\n ~\n", "line 3: a ditto mark"},
      {"tid\n1\n 1.5\n", "line 3: the value is no int64"},
      {"flows\n1\n null\n", "line 3: Flow[][] is missing"},
      {"tid\n1\n [\n  0\n   1\n ]\n", "line 3: the block is no int64"},
      {header + " [[\n  1\n   1\n ]]\n", "line 6: bad element index"},
      {header + " [[\n  0\n   1\n  0\n   1\n ]]\n", "line 8: bad element index"},
      {header + " [[\n  0\n   1\n ],[\n ],[\n ]]\n", "an inner array has no elements"},
      {deep, "nested too deeply"},
      {R"({"1": {"autoFlush": 1}})", "row 1, column autoFlush: the value is no bool"},
      {R"({"1": {"flows": [[{"dynamicPropertyMap": {"x": 1}}]]}})", "column dynamicPropertyMap"},
      {R"({"1": {)", ""},
      {"{\"1\":" + std::string(100'000, '[') + std::string(100'000, ']') + "}", ""},
  };
  for (const auto& [text, message] : cases) {
    EXPECT_THAT([&] { InstallTable<EntityFlowTable>(text); }, ThrowsMessage<TableError>(HasSubstr(message)));
  }
}

}  // namespace
}  // namespace tarnwick
