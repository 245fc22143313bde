#include "binding/base/data_provider_of.h"

namespace binding {

/// 0 while there is no list.
class DPListLength : public DataProviderOf<Int64> {
  REFLECTED(DPListLength);

  Input<ICollection> dataProvider;

  int64_t Count() const { return dataProvider.Value() ? dataProvider->Count() : 0; }
  Ref<Object> Initialize() override {
    Follow(dataProvider);
    if (dataProvider.Value()) WatchItems(dataProvider);
    return Int64::New(Count());
  }
  // Once for a frame's additions and once for its removals.
  void OnItemAdd() override { Publish(Count()); }
  void OnItemDeleted() override { Publish(Count()); }
};
DESCRIBE(DPListLength, "Tarnwick.DataProvider")
    .Menu("数据提供器/ 列表-长度")
    .Field(FIELD(dataProvider), "目标列表数据提供器");

/// A list of the values of the first provider on each child object.
class DPListByCustom : public DataProviderOf<List<Object>> {
  REFLECTED(DPListByCustom);

  void GetDataProviderRelied(ProviderList& list) override {
    for (const Ref<SceneObject>& child : Owner()->ChildrenView()) list.push_back(child->FindComponent<DataProvider>());
  }
  Ref<Object> Initialize() override { return List<Object>::New(DataProviderList(), &ProvidedValue); }
};
DESCRIBE(DPListByCustom, "Tarnwick.DataProvider").Menu("数据提供器/ 列表-自定义组装");

}  // namespace binding
