// Table ids for scenes to name, and the versions of the client.
#include "binding/base/data_provider_of.h"
#include "engine/device/device.h"
#include "project/bound/general/table_delegates.h"
#include "project/common.h"
#include "rules/network/network_settings.h"
#include "rules/table/table_value.h"

namespace project {

/// A tid that the scene picks from a table.
class DPTableTid : public DataProviderOf<Int64> {
  REFLECTED(DPTableTid);

  std::string tableName;
  int64_t tid = 0;

  Ref<Object> Initialize() override { return Int64::New(tid); }
};
DESCRIBE(DPTableTid, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/表格-编号")
    .Field(FIELD(tableName), "目标表格")
    .Field(FIELD(tid), "表格数据编号");

/// Every tid of a table, in its order, as it was at initialisation; empty for a table that is not loaded or not there.
class DPTableTides : public DataProviderOf<List<Int64>> {
  REFLECTED(DPTableTides);

  std::string tableName;

  Ref<Object> Initialize() override {
    Ref<List<Int64>> tids = List<Int64>::New();
    ConfigTable* table = TableDelegate(tableName);
    const TableColumn* column = table ? table->RowType().FindColumn("tid") : nullptr;
    if (!column) return tids;
    for (const void* row : table->Rows()) tids->AddItem(Int64::New(*static_cast<const int64_t*>(column->In(row))));
    return tids;
  }
  void Dispose() override { RecycleElements(Result()); }
};
DESCRIBE(DPTableTides, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/表格-所有编号列表")
    .Field(FIELD(tableName), "目标表格");

/// Names a row for the editor only: it never has a value.
class DPTick : public DataProviderOf<String> {
  REFLECTED(DPTick);

  Input<Int64> dataProvider;
  std::string tableName;

  Ref<Object> Initialize() override {
    Watch(dataProvider);
    return nullptr;
  }
};
DESCRIBE(DPTick, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/表格-索引名")
    .Relied(FIELD(dataProvider), "表格编号数据提供器")
    .Field(FIELD(tableName), "目标表格");

/// The application's version as built.
class DPVersionOfApplication : public DataProviderOf<String> {
  REFLECTED(DPVersionOfApplication);

 public:
  static std::string Version() { return std::string(Device::ApplicationVersion()); }

 private:
  Ref<Object> Initialize() override { return String::New(Version()); }
};
DESCRIBE(DPVersionOfApplication, "Project.Tarnwick.DataProvider").Menu(" 数据提供器/ 客户端信息/应用版本号");

/// The version of the resources as built, which the login request sends too.
class DPVersionOfResource : public DataProviderOf<String> {
  REFLECTED(DPVersionOfResource);

  Ref<Object> Initialize() override { return String::New(NetworkSettings{}.resourceVersion); }
};
DESCRIBE(DPVersionOfResource, "Project.Tarnwick.DataProvider").Menu(" 数据提供器/ 客户端信息/资源版本号");

}  // namespace project
