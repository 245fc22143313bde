#include "rules/table/table_value.h"

#include "binding/base/data_provider_of.h"
#include "binding/base/leaf_name.h"
#include "binding/base/source_type.h"
#include "binding/base/value_types.h"
#include "orvanta/utility/base_utility.h"
#include "project/bound/general/table_delegates.h"
#include "project/common.h"
#include "rules/table/resource.schema.h"
#include "rules/table/tasks.schema.h"

namespace project {

/// One column of the row that an id names. Each further entry of the chain takes the value before it for its id.
class DPTableValueBase : public WithSourceType<DataProvider, Int64> {
  REFLECTED(DPTableValueBase);

 public:
  struct TableValue {
    RECORD(TableValue);

    std::string tableName;
    std::string fieldName;
  };

  /// The rows of a game table by its class name ("ResourceTable"), from the cache that every table reader shares.
  static ConfigTable* GetTableFunc(std::string_view tableName) { return TableDelegate(tableName); }

  /// A new value of the column that the chain leads to from the id; none where the chain breaks, or for a column
  /// that makes no value. An id of another class than Int64 is a cast error.
  Ref<Object> GetTableValue(Ptr<Object> idValue) const {
    if (tableValues.empty()) return nullptr;
    int64_t key = idValue ? Cast<Int64>(idValue)->Value() : 0;
    Any cell;
    for (const auto& [tableName, fieldName] : tableValues) {
      ConfigTable* table = GetTableFunc(tableName);
      const void* row = table ? table->Find(key) : nullptr;
      if (!row) return nullptr;
      const TableColumn* column = ColumnOf(table->RowType(), fieldName);
      cell = column ? TableCellValue(*column, row) : Any();
      const int64_t* next = cell.TryGet<int64_t>();
      key = next ? *next : 0;
    }
    return Object::FromObject(cell);
  }

 private:
  Input<Int64> dataProvider;
  std::vector<TableValue> tableValues{1};

  /// By row class and column name; a missing column is kept as none. Main thread.
  static inline OrderedMap<const ColumnType*, OrderedMap<std::string, const TableColumn*>> FieldInfoMap;

  static const TableColumn* ColumnOf(const ColumnType& rowType, const std::string& fieldName) {
    auto& columns = FieldInfoMap[&rowType];
    if (const TableColumn* const* cached = columns.Find(fieldName)) return *cached;
    return columns.Add(fieldName, rowType.FindColumn(fieldName));
  }

  /// None unless it is of this provider's class.
  Ref<Object> ValueOfType() const {
    Ref<Object> value = GetTableValue(dataProvider.Provider() ? dataProvider.Provider()->Value() : nullptr);
    return value && Type().IsInstance(value.Get()) ? value : nullptr;
  }

  Ref<Object> Initialize() override {
    Watch(dataProvider);
    return ValueOfType();
  }

  void OnValueChange() override {
    const Ref<Object> value = ValueOfType();
    if (!value || !CurrentValue()) return ReDoInitialize();
    BaseUtility::SetValue(CurrentValue(), value);
  }
};

DESCRIBE(DPTableValueBase::TableValue, "Project.Tarnwick.DataProvider.DPTableValueBase")
    .Field(FIELD(tableName), TableAttribute{})
    .Field(FIELD(fieldName), TableFieldAttribute{"tableName"});
DESCRIBE(DPTableValueBase, "Project.Tarnwick.DataProvider").Relied(FIELD(dataProvider)).Field(FIELD(tableValues));

/// The classes that a table's column can give, in the order of the names that ON_LOAD registers.
constexpr FamilyForm kTableValueForms[] = {
    {"", ""},
    {"ForBoolean", "[布尔值]"},
    {"ForBooleanList", "[布尔值列表]"},
    {"ForColor", "[颜色]"},
    {"ForDouble", "[浮点数]"},
    {"ForDoubleList", "[浮点数列表]"},
    {"ForInt64", "[整数]"},
    {"ForInt64List", "[整数列表]"},
    {"ForResource", "[资源数据]"},
    {"ForResourceList", "[资源数据列表]"},
    {"ForString", "[字符串]"},
    {"ForStringList", "[字符串列表]"},
};

ON_LOAD(TableValueProviders) {
  static const TypeInfo* const types[] = {
      &TypeOf<DataProviderOf<Object, DPTableValueBase>>(),
      &TypeOf<DataProviderOf<Boolean, DPTableValueBase>>(),
      &TypeOf<DataProviderOf<List<Boolean>, DPTableValueBase>>(),
      &TypeOf<DataProviderOf<Color, DPTableValueBase>>(),
      &TypeOf<DataProviderOf<Double, DPTableValueBase>>(),
      &TypeOf<DataProviderOf<List<Double>, DPTableValueBase>>(),
      &TypeOf<DataProviderOf<Int64, DPTableValueBase>>(),
      &TypeOf<DataProviderOf<List<Int64>, DPTableValueBase>>(),
      &TypeOf<DataProviderOf<Resource, DPTableValueBase>>(),
      &TypeOf<DataProviderOf<List<Resource>, DPTableValueBase>>(),
      &TypeOf<DataProviderOf<String, DPTableValueBase>>(),
      &TypeOf<DataProviderOf<List<String>, DPTableValueBase>>(),
  };
  DescribeFamily(
      {"Project.Tarnwick.DataProvider.DPTableValue", "Project.Tarnwick.DataProvider.DPTableValueForBoolean",
       "Project.Tarnwick.DataProvider.DPTableValueForBooleanList", "Project.Tarnwick.DataProvider.DPTableValueForColor",
       "Project.Tarnwick.DataProvider.DPTableValueForDouble", "Project.Tarnwick.DataProvider.DPTableValueForDoubleList",
       "Project.Tarnwick.DataProvider.DPTableValueForInt64", "Project.Tarnwick.DataProvider.DPTableValueForInt64List",
       "Project.Tarnwick.DataProvider.DPTableValueForResource",
       "Project.Tarnwick.DataProvider.DPTableValueForResourceList",
       "Project.Tarnwick.DataProvider.DPTableValueForString",
       "Project.Tarnwick.DataProvider.DPTableValueForStringList"},
      kTableValueForms, types, " 数据提供器/表格-值", ISLAND_LIBRARY);
}

namespace {

/// A number from the row of the tid that the input holds, as the tid changes; 0 for a tid without a row. Each leaf is
/// a line of the table below: its name and the column it reads.
template <LeafName Leaf, auto Column, class Base = DataProvider>
class RowNumber : public ComputedProvider<Int64, Base> {
  REFLECTED(RowNumber);

 public:
  /// Registers the leaf in `space`, with the input's data name and label (literals).
  static void Name(std::string_view space, std::string_view menu, const char* input, const char* label = "") {
    DescribeAs<Self>(::base::detail::DottedName(space, Leaf.text)).Menu(menu).Relied(FIELD_AS(tid, input), label);
  }

 private:
  template <class Row, class Value>
  static Row RowOf(Value Row::*);
  using Row = decltype(RowOf(Column));

  Input<Int64> tid;

  int64_t Compute() override {
    const auto row = Row::Get(*tid);
    return row ? (*row).*Column : 0;
  }
};

}  // namespace

ON_LOAD(RowNumbers) {
  RowNumber<"DPResourceStarCount", &ResourceStarInfoTable::star>::Name(
      "Project.Tarnwick.DataProvider", " 数据提供器/资源-星级数量", "dpResourceTid", "资源编号数据提供器");
  RowNumber<"DDResourceName", &table::ResourceTable::name, DecoratorFrom<Int64>>::Name(
      "Project.Tarnwick.DataDecorator", "", "dataProvider", "资源编号数据提供器");
  RowNumber<"DDTaskDescription", &TaskTable::desc, DecoratorFrom<Int64>>::Name("Project.Tarnwick.DataProvider", "",
                                                                               "dataProvider");
}

}  // namespace project
