#include "binding/base/data_provider_of.h"

namespace binding {

/// 0 while there is no list.
class DPListLength : public ComputedProvider<Int64> {
  REFLECTED(DPListLength);

  Input<ICollection> dataProvider;

  void Subscribe() override { Follow(dataProvider); }
  int64_t Compute() override {
    Ptr<ICollection> list = Track(dataProvider.Value());
    return list ? list->Count() : 0;
  }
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
