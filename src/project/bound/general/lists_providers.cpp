// Lists put together from other providers, and parts of lists.
#include "binding/base/data_provider_of.h"
#include "binding/base/value_types.h"
#include "binding/provider/list/list_element.h"
#include "project/common.h"

namespace project {

/// A list of a class named in the scene, of the values of several providers in order. It is made anew only when one
/// of them rebuilds.
class DPListByDataProviders : public DataProvider, public ISourceDataType {
  REFLECTED(DPListByDataProviders);

 public:
  const TypeInfo& Type() const override { return ValueTypeNamed(typeName); }
  Types SourceType() const override { return {&ValueTypeNamed(srcTypeName)}; }

 private:
  std::string typeName;
  std::string srcTypeName;
  std::vector<Input<>> dataProviders;

  Ref<Object> Initialize() override {
    const TypeInfo& type = Type();
    if (!type.CanCreate() || !type.FindGeneric<List>()) {
      Log::Error("DPListByDataProviders: \"{0}\" names no list class", typeName);
      return nullptr;
    }
    const Ref<ICollectionList> list = Cast<ICollectionList>(type.Create());
    for (const Input<>& source : dataProviders) list->AddItem(source.Value());
    return list;
  }
};
DESCRIBE(DPListByDataProviders, "Project.Runtime.Tarnwick.DataRendering.DataProvider")
    .Implements<ISourceDataType>()
    .Field(FIELD(typeName), "目标类型")
    .Field(FIELD(srcTypeName), "数据源类型")
    .Relied(FIELD(dataProviders), "数据提供器");

/// The last element of a list, following additions and deletions; none while the list is empty.
class DPListElementByLast : public DPListElementInterface {
  REFLECTED(DPListElementByLast);

 public:
  int32_t Index() const override { return m_Index; }
  const TypeInfo& Type() const override { return TypeOf<Object>(); }

 private:
  Ref<Object> Initialize() override {
    WatchItems(dataProvider);
    const int32_t count = dataProvider->Count();
    if (count == 0) return nullptr;
    m_Index = count - 1;
    IndexChangeEvent.Raise();
    return CurrentElement();
  }

  void OnEachItemAdd(const ItemEvent& item) override { Shift(item.key.int32Value(), +1); }
  void OnEachItemDeleted(const ItemEvent& item) override { Shift(item.key.int32Value(), -1); }

  /// An element before the last moves it; any other change makes it another.
  void Shift(int32_t key, int32_t by) {
    if (key >= m_Index) return ReDoInitialize();
    m_Index += by;
    IndexChangeEvent.Raise();
  }

  int32_t m_Index = -1;
};
DESCRIBE(DPListElementByLast, "Project.Runtime.Tarnwick.DataRendering.DataProvider");

/// The elements of a list from one index up to another, both optional. A lower bound below 0 counts 0. A change of
/// the list or of a bound makes a new slice.
class DPListSubsetRangeByDataProvider : public ComputedProvider<List<Object>> {
  REFLECTED(DPListSubsetRangeByDataProvider);

  Input<ICollectionList> srcListProvider;
  Input<Int64> lowerProvider;
  Input<Int64> upperProvider;

  bool RebuildsOnChange() const override { return true; }
  void Subscribe() override {
    Follow(lowerProvider);
    Follow(upperProvider);
  }

  std::vector<Ref<Object>> Compute() override {
    const std::vector<Ref<Object>> source = Track(srcListProvider.Value())->Value();
    const int64_t count = static_cast<int64_t>(source.size());
    const int64_t lower = std::max<int64_t>(0, lowerProvider.Value() ? Track(lowerProvider.Value())->Value() : 0);
    const int64_t upper = upperProvider.Value() ? Track(upperProvider.Value())->Value() : count;
    std::vector<Ref<Object>> slice;
    for (int64_t i = lower; i < std::min(count, upper); ++i) slice.push_back(source[i]);
    return slice;
  }
};
DESCRIBE(DPListSubsetRangeByDataProvider, "Project.Runtime.Tarnwick.DataRendering.DataProvider")
    .Relied(FIELD(srcListProvider), "目标数据提供器")
    .Field(FIELD(lowerProvider), "下界数据提供器")
    .Field(FIELD(upperProvider), "上界数据提供器");

/// Declared among the list providers, with no fields and no behaviour; nothing uses it.
struct Achievement {
  RECORD(Achievement);
};
DESCRIBE(Achievement, "Project.Runtime.Tarnwick.DataRendering.DataProvider");

}  // namespace project
