#include "pack/table_fields.h"
#include "pack/common.h"

#include "binding/base/attributes.h"
#include "engine/scene/component.h"
#include "pack/packer.h"
#include "support/base/temp_folder.h"
#include "support/common.h"
#include "tarnwick/table/table_labels.h"

namespace pack {
namespace {

struct BuffPick {
  RECORD(BuffPick);

  int64_t buffType = 0;
};
DESCRIBE(BuffPick, "Test").Field(FIELD(buffType), "Buff类型", ExcelTidAttribute{"Buff类型表"});

/// Fields that name rows by the label of their table, as older components do.
class LabelledRows : public Component {
  REFLECTED(LabelledRows);

 public:
  int64_t buffType = 0;
  int64_t lost = 0;
  BuffPick pick;
};
DESCRIBE(LabelledRows, "Test")
    .Field(FIELD(buffType), "Buff类型", ExcelTidAttribute{"Buff类型表"})
    .Field(FIELD(lost), "无处", ExcelTidAttribute{"无此表"})
    .Field(FIELD(pick), "挑选");

/// A column of the table that a field beside it names, as a table's value is picked.
class ColumnPick : public Component {
  REFLECTED(ColumnPick);

 public:
  std::string table;
  std::string column;
};
DESCRIBE(ColumnPick, "Test").Field(FIELD(table), TableAttribute{}).Field(FIELD(column), TableFieldAttribute{"table"});

/// A column of a table, and the table after it, in a record.
struct ColumnOfTable {
  RECORD(ColumnOfTable);

  std::string column;
  std::string table;
};
DESCRIBE(ColumnOfTable, "Test")
    .Field(FIELD(column), TableFieldAttribute{"table"})
    .Field(FIELD(table), TableAttribute{});

class ColumnPicks : public Component {
  REFLECTED(ColumnPicks);

 public:
  ColumnOfTable pick;
};
DESCRIBE(ColumnPicks, "Test").Field(FIELD(pick));

std::string PackedWith(const std::string& fields, std::string_view component = "LabelledRows") {
  TempFolder folder;
  folder.Write("content/pier.scene",
               Format("{{\"objects\": {{\"Sign\": {{\"components\": {{\n  \"{0}\": {1}}}}}}}}}", component, fields));
  try {
    PackContent(folder / "content", folder / "package");
  } catch (const ContentError& error) {
    return error.what();
  }
  return "packed";
}

TEST(TableFields, ALabelNamesItsTableOrTheCodeClassesOfItsRows) {
  // Buff types are the runtime's and the game's: either library's constants are rows.
  EXPECT_EQ(PackedWith(R"({"buffType": 1})"), "packed");
  EXPECT_EQ(PackedWith(R"({"buffType": "BuffTypeCode.PLANTING_GROWTH_PAUSE"})"), "packed");
  EXPECT_THAT(PackedWith(R"({"buffType": 99})"),
              testing::EndsWith("pier.scene:2: LabelledRows: field buffType: names 99, which is no BuffTypeCode"));
  // Within a record, written either way.
  for (const char* pick : {R"({"pick": {"buffType": 99}})", R"({"pick": [99]})"}) {
    EXPECT_THAT(PackedWith(pick), testing::EndsWith("field pick.buffType: names 99, which is no BuffTypeCode")) << pick;
  }
  // A label that no schema gives is refused wherever the field is written, whatever its value.
  EXPECT_THAT(PackedWith(R"({"lost": 0})"),
              testing::EndsWith("pier.scene:2: LabelledRows: field lost: it names rows of \"无此表\", and no table "
                                "has that label"));
}

// A column is looked up in the table that its sibling names; where that is left out, or is no name, there is none to
// look in, and the column packs as it is.
TEST(TableFields, AColumnIsLookedUpInTheTableThatTheFieldBesideItNames) {
  EXPECT_EQ(PackedWith(R"({"table": "ResourceTable", "column": "db_type"})", "ColumnPick"), "packed");
  EXPECT_THAT(PackedWith(R"({"table": "ResourceTable", "column": "db_typ"})", "ColumnPick"),
              testing::HasSubstr("pier.scene:2: ColumnPick: field column: ResourceTable has no column \"db_typ\""));
  EXPECT_EQ(PackedWith(R"({"column": "db_type"})", "ColumnPick"), "packed");
  EXPECT_EQ(PackedWith(R"({"table": 7, "column": "db_type"})", "ColumnPick"), "packed");
}

// A record written as a list names its fields in their order: the table that a column is looked up in is the entry
// of the table's field, a list that ends before it names none, and entries beyond the last field name none either.
TEST(TableFields, ARecordWrittenAsAListFindsTheTableByItsPlace) {
  EXPECT_EQ(PackedWith(R"({"pick": ["db_type", "ResourceTable"]})", "ColumnPicks"), "packed");
  EXPECT_EQ(PackedWith(R"({"pick": ["db_typ"]})", "ColumnPicks"), "packed");
  EXPECT_THAT(PackedWith(R"({"pick": ["db_typ", "ResourceTable", "ResourceTable", "more"]})", "ColumnPicks"),
              testing::HasSubstr("field pick.column: ResourceTable has no column \"db_typ\""));
}

// Else a field of the game's own would be refused wherever content writes it.
TEST(TableFields, EveryLabelOfTheGamesFieldsNamesATable) {
  bool any = false;
  for (const TypeInfo* type : TypeRegistry::All()) {
    if (type == &TypeOf<LabelledRows>()) continue;
    for (const FieldInfo& field : type->OwnFields()) {
      const auto* excel = field.annotations.Find<ExcelTidAttribute>();
      if (!excel) continue;
      any = true;
      EXPECT_FALSE(FindTableLabel(excel->ExcelNameOrFieldName).empty())
          << type->Name() << "." << field.name << ": " << excel->ExcelNameOrFieldName;
    }
  }
  EXPECT_TRUE(any);
}

}  // namespace
}  // namespace pack
