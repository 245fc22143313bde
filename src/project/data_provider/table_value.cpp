/*
 * Looks up a table value by an id that another provider supplies, going on from table to table
 * where a chain is configured. A change of the id runs the chain again and writes the result into
 * the current value, or initializes the provider anew when either is missing. One base class does
 * the work and is registered at load time for each value type offered.
 */
#include "project/table/table_value.h"

#include "orvanta/utility/base_utility.h"
#include "project/common.h"
#include "tarnwick/data_rendering/base/value_types.h"

namespace project {

/// One column of the row that an id names. Each further entry of the chain takes the value before it for its id.
class DPTableValueBase : public DataProvider, public ISourceDataType {
  REFLECTED(DPTableValueBase);

 public:
  struct TableValue {
    RECORD(TableValue);

    std::string tableName;
    std::string fieldName;
  };

  Types SourceType() const override { return TypesOf<Int64>(); }

 private:
  Input<Int64> dataProvider;
  std::vector<TableValue> tableValues{1};

  Ref<Object> Initialize() override {
    Watch(dataProvider);
    return GetTableValue();
  }

  void OnValueChange() override {
    const Ref<Object> value = GetTableValue();
    // Without a new value, or without a current one to write into, the provider has to start over.
    if (!value || !CurrentValue()) return ReDoInitialize();
    BaseUtility::SetValue(CurrentValue(), value);
  }

  /// None unless the chain leads to a value of this provider's class.
  Ref<Object> GetTableValue() const {
    Any cell;
    int64_t key = dataProvider.Or(0);
    // With id 7 and the chain A.x, B.y: if x in row 7 of A is 12, the result is y in row 12 of B.
    // One failed lookup ends the chain without a value.
    for (const auto& [tableName, fieldName] : tableValues) {
      const std::optional<Any> found = FindTableValue(tableName, key, fieldName);
      if (!found) return nullptr;
      cell = *found;
      const int64_t* next = cell.TryGet<int64_t>();
      // A cell that holds no int64_t gives the next entry the id 0; after the last entry the key
      // is not used.
      key = next ? *next : 0;
    }
    Ref<Object> value = Object::FromObject(cell);
    // The configured column may hold another type than this provider was registered for.
    return value && Type().IsInstance(value.Get()) ? value : nullptr;
  }
};

DESCRIBE(DPTableValueBase::TableValue, "Project.Tarnwick.DataProvider.DPTableValueBase")
    .Field(FIELD(tableName), TableAttribute{})
    .Field(FIELD(fieldName), TableFieldAttribute{"tableName"});
DESCRIBE(DPTableValueBase, "Project.Tarnwick.DataProvider")
    .Implements<ISourceDataType>()
    .Relied(FIELD(dataProvider))
    .Field(FIELD(tableValues));

template <class T>
static void DescribeTableValue(const char* suffix, std::string_view menuSuffix) {
  DescribeFamilyMember(TypeOf<DataProviderOf<T, DPTableValueBase>>(),
                       std::string("Project.Tarnwick.DataProvider.DPTableValue") + suffix, " 数据提供器/表格-值",
                       menuSuffix, ISLAND_LIBRARY);
}

ON_LOAD(TableValueProviders) {
  DescribeTableValue<Object>("", "");
  DescribeTableValue<Boolean>("ForBoolean", "[布尔值]");
  DescribeTableValue<List<Boolean>>("ForBooleanList", "[布尔值列表]");
  DescribeTableValue<Color>("ForColor", "[颜色]");
  DescribeTableValue<Double>("ForDouble", "[浮点数]");
  DescribeTableValue<List<Double>>("ForDoubleList", "[浮点数列表]");
  DescribeTableValue<Int64>("ForInt64", "[整数]");
  DescribeTableValue<List<Int64>>("ForInt64List", "[整数列表]");
  DescribeTableValue<Resource>("ForResource", "[资源数据]");
  DescribeTableValue<List<Resource>>("ForResourceList", "[资源数据列表]");
  DescribeTableValue<String>("ForString", "[字符串]");
  DescribeTableValue<List<String>>("ForStringList", "[字符串列表]");
}

}  // namespace project
