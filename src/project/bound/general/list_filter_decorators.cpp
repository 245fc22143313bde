// Lists made from other lists. The filters keep the source's own elements and list class. Those whose dependants hold
// the list by identity make a new one on a change; the others bring it up to date in place.
#include "binding/base/value_types.h"
#include "binding/decorator/decorator.h"
#include "orvanta/resource/resource.h"
#include "project/common.h"
#include "rules/table/resource.schema.h"

namespace project {

/// A decorator whose value is a list of the class its source declares, holding some of the source's elements.
class SourceListDecorator : public ReadTracking<DecoratorFrom<ICollectionList>> {
  REFLECTED(SourceListDecorator);

 public:
  const TypeInfo& Type() const override {
    const Ptr<DataProvider> source = Source();
    const TypeInfo* list = source ? source->Type().FindGeneric<List>() : nullptr;
    return list ? *list : TypeOf<List<Object>>();
  }

 protected:
  virtual Ptr<DataProvider> Source() const = 0;
  /// Whether a change makes a new list, which the dependants hear of as a rebuild, rather than bringing this one up to
  /// date in place.
  virtual bool RebuildsOnChange() const { return false; }
  /// Whether a change empties this list and appends every element again, rather than bringing it up to date by the
  /// fewest changes: those who show it hear each element go and come back.
  virtual bool RefillsOnChange() const { return false; }
  /// The elements, in order; whatever else it reads, it wraps in Track.
  virtual std::vector<Ref<Object>> Select() = 0;

  Ref<Object> Initialize() override {
    StartReading();
    const Ref<ICollectionList> result = Cast<ICollectionList>(Type().Create());
    ShareElements(*result, Selected());
    return result;
  }

 private:
  void OnReadChange() override {
    if (RebuildsOnChange()) return ReDoInitialize();
    const Ptr<ICollectionList> result = As<ICollectionList>(CurrentValue());
    if (!result) return;
    const std::vector<Ref<Object>> selected = Selected();
    if (!RefillsOnChange()) return ShareElements(*result, selected);
    result->Clear();
    for (const Ref<Object>& element : selected) result->AddItem(element);
  }
  std::vector<Ref<Object>> Selected() {
    return ReadRound([this] { return Select(); });
  }
};
DESCRIBE(SourceListDecorator, "Project.Tarnwick.DataDecorator");

namespace {

bool HoldsEqual(const std::vector<Ref<Object>>& elements, const Ref<Object>& element) {
  return std::ranges::any_of(elements, [&](const Ref<Object>& held) { return held && held->Equals(element); });
}

}  // namespace

/// The first element of each value, in source order. A change of the list, or of an element whose value it keeps
/// already, makes a new list; an element that takes a value not kept yet joins the end of this one.
class DDListDeduplicate : public SourceListDecorator {
  REFLECTED(DDListDeduplicate);

  Input<ICollectionList> dpSourceList;

  Ptr<DataProvider> Source() const override { return dpSourceList.Provider(); }
  void OnValueChange() override {}
  void OnItemAdd() override { ReDoInitialize(); }
  void OnItemDeleted() override { ReDoInitialize(); }
  void OnValueChangeOf(Ptr<Object> changed, const Reference&) override {
    const Ptr<ICollectionList> result = As<ICollectionList>(CurrentValue());
    if (!result) return;
    if (Same(changed, dpSourceList.Value()) || HoldsEqual(result->Value(), changed)) return ReDoInitialize();
    result->AddItem(changed);
  }
  std::vector<Ref<Object>> Select() override {
    std::vector<Ref<Object>> kept;
    for (const Ref<Object>& element : Track(dpSourceList.Value())) {
      if (!element) continue;
      Track(element);
      if (!HoldsEqual(kept, element)) kept.push_back(element);
    }
    return kept;
  }
};
DESCRIBE(DDListDeduplicate, "Project.Tarnwick.DataDecorator").Relied(FIELD(dpSourceList), "数据源列表");

/// The source without the elements whose value the target list holds; repeated values are each tested.
class DDListRemoveByList : public SourceListDecorator {
  REFLECTED(DDListRemoveByList);

  Input<ICollectionList> dataProvider;
  Input<ICollectionList> targetDataProvider;

  Ptr<DataProvider> Source() const override { return dataProvider.Provider(); }
  bool RefillsOnChange() const override { return true; }
  std::vector<Ref<Object>> Select() override {
    std::vector<Ref<Object>> removed;
    for (const Ref<Object>& element : Track(targetDataProvider.Value())) removed.push_back(Track(element));
    std::vector<Ref<Object>> kept;
    for (const Ref<Object>& element : Track(dataProvider.Value())) {
      if (element && !HoldsEqual(removed, Track(element))) kept.push_back(element);
    }
    return kept;
  }
};
DESCRIBE(DDListRemoveByList, "Project.Tarnwick.DataDecorator")
    .Relied(FIELD(dataProvider), "数据源列表数据提供器")
    .Relied(FIELD(targetDataProvider), "目标列表数据提供器");

/// The elements whose flag at the same place of a parallel list is true. Elements past the flags are dropped. Any
/// change makes a new list.
class DDWhereList : public SourceListDecorator {
  REFLECTED(DDWhereList);

  Input<ICollectionList> dpSourceList;
  Input<List<Boolean>> dpConditionList;

  Ptr<DataProvider> Source() const override { return dpSourceList.Provider(); }
  bool RebuildsOnChange() const override { return true; }
  Types SourceType() const override { return TypesOf<ICollectionList, List<Boolean>>(); }
  std::vector<Ref<Object>> Select() override {
    const std::vector<Ref<Object>> sources = Track(dpSourceList.Value())->Value();
    const std::vector<Ref<Object>> conditions = Track(Cast<ICollectionList>(dpConditionList.Value()))->Value();
    std::vector<Ref<Object>> kept;
    for (size_t i = 0; i < std::min(sources.size(), conditions.size()); ++i) {
      const Ptr<Boolean> condition = As<Boolean>(conditions[i]);
      if (condition && Track(condition)->Value()) kept.push_back(sources[i]);
    }
    return kept;
  }
};
DESCRIBE(DDWhereList, "Tarnwick.DataDecorator")
    .Relied(FIELD(dpSourceList), "数据源列表")
    .Relied(FIELD(dpConditionList), "条件列表");

/// The source cut into sub-lists of `length` elements; the last may hold fewer, or none. Additions go to the end; a
/// deletion splits again. A change of the length is heard only when its provider rebuilds.
class DDListByListSplit : public DataDecoratorOf<List<List<Object>>, ICollectionList> {
  REFLECTED(DDListByListSplit);

  Input<List<Object>> dataProvider;
  Input<Int64> lengthListProvider;

  Ref<Object> Initialize() override {
    WatchItems(dataProvider);
    m_Length = std::max<int64_t>(1, lengthListProvider->Value());
    Ref<List<List<Object>>> result = List<List<Object>>::New();
    m_Parts.clear();
    m_Parts.push_back(List<Object>::New());
    for (const Ref<Object>& element : dataProvider.Value()) Place(element);
    for (const Ref<List<Object>>& part : m_Parts) result->AddItem(part);
    return result;
  }

  void Dispose() override {
    for (const Ref<List<Object>>& part : std::exchange(m_Parts, {})) DataProvider::Recycle(part);
  }

  void OnEachItemAdd(const ItemEvent& item) override {
    const size_t parts = m_Parts.size();
    Place(item.Element());
    if (m_Parts.size() > parts) Result()->AddItem(m_Parts.back());
  }
  void OnItemDeleted() override { ReDoInitialize(); }

  void Place(const Ref<Object>& element) {
    if (m_Parts.back()->Count() >= m_Length) m_Parts.push_back(List<Object>::New());
    m_Parts.back()->AddItem(element);
  }

  int64_t m_Length = 1;
  std::vector<Ref<List<Object>>> m_Parts;
};
DESCRIBE(DDListByListSplit, "Project.Tarnwick.DataDecorator")
    .Relied(FIELD(dataProvider), "列表提供器")
    .Relied(FIELD(lengthListProvider), "子列表长度");

/// Whether a list holds a value equal to each element of another. One element may match several.
class DDListContainsAll : public ComputedDecorator<Boolean, ICollectionList> {
  REFLECTED(DDListContainsAll);

  Input<ICollectionList> dataProvider;
  Input<ICollectionList> subListProvider;

  bool Compute() override { return CheckContain(); }
  bool CheckContain() {
    std::vector<Ref<Object>> searched;
    for (const Ref<Object>& element : Track(dataProvider.Value())) searched.push_back(Track(element));
    std::vector<Ref<Object>> wanted;
    for (const Ref<Object>& element : Track(subListProvider.Value())) wanted.push_back(Track(element));
    if (searched.size() < wanted.size()) return false;
    return std::ranges::all_of(wanted, [&](const Ref<Object>& element) { return HoldsEqual(searched, element); });
  }
};
DESCRIBE(DDListContainsAll, "Project.Tarnwick.DataDecorator")
    .Relied(FIELD(dataProvider), "列表提供器")
    .Relied(FIELD(subListProvider), "子集列表提供器");

/// Whether a list of resources holds one of a resource type; a new flag at each change of the list.
class DDListContainsSpecificTypeResource : public ComputedDecorator<Boolean, List<Resource>> {
  REFLECTED(DDListContainsSpecificTypeResource);

  int64_t resourceType = 0;
  Input<List<Resource>> dpResList;

  bool RebuildsOnChange() const override { return true; }

  bool CheckRes(Ptr<Resource> resource) const {
    const auto row = resource ? ResourceTable::Get(resource->Tid()) : RowPtr<ResourceTable>();
    return row && std::ranges::find(row->type, resourceType) != row->type.end();
  }
  bool Compute() override {
    for (const Ref<Object>& element : Track(Cast<ICollectionList>(dpResList.Value()))) {
      if (CheckRes(As<Resource>(element))) return true;
    }
    return false;
  }
};
DESCRIBE(DDListContainsSpecificTypeResource, "Project.Tarnwick.DataDecorator")
    .Field(FIELD(resourceType), "资源类型")
    .Relied(FIELD(dpResList), "资源列表");

/// The sum of a dictionary's numbers; an empty value counts 0.
class DDMapValueSumForInt64 : public ComputedDecorator<Int64, ICollectionDictionary> {
  REFLECTED(DDMapValueSumForInt64);

  Input<ICollectionDictionary> dataProvider;

  int64_t Compute() override {
    int64_t total = 0;
    for (const auto& [key, value] : *Track(dataProvider.Value())) {
      if (value) total += Track(Cast<Int64>(value))->Value();
    }
    return total;
  }
};
DESCRIBE(DDMapValueSumForInt64, "Tarnwick.DataDecorator").Relied(FIELD(dataProvider), "目标数据提供器");

/// A dictionary's own value objects, in its order.
class DDMapValueToList : public ComputedDecorator<List<Object>, ICollectionDictionary> {
  REFLECTED(DDMapValueToList);

  Input<ICollectionDictionary> dataProvider;

  std::vector<Ref<Object>> Compute() override {
    std::vector<Ref<Object>> values;
    for (const auto& [key, value] : *Track(dataProvider.Value())) values.push_back(value);
    return values;
  }
};
DESCRIBE(DDMapValueToList, "Tarnwick.DataDecorator").Relied(FIELD(dataProvider), "目标数据提供器");

}  // namespace project

namespace project {

/// The tids of a list of resources. Additions go to the end; a deletion takes the first element of that tid.
class DDExtractResourcesTid : public DataDecoratorOf<List<Int64>, List<Resource>> {
  REFLECTED(DDExtractResourcesTid);

  Input<List<Resource>> dataProvider;

  Ref<Object> Initialize() override {
    Ref<List<Int64>> tids = List<Int64>::New();
    for (const Ref<Object>& stack : *Cast<ICollectionList>(dataProvider.Value())) {
      tids->AddItem(Int64::New(Cast<Resource>(stack)->Tid()));
    }
    WatchItems(dataProvider);
    return tids;
  }
  void Dispose() override {
    if (const Ptr<List<Int64>> tids = Result()) {
      for (const Ref<Object>& element : *tids) DataProvider::Recycle(element);
    }
  }

  void OnEachItemAdd(const ItemEvent& item) override { Result()->AddItem(Int64::New(GetResource(item.value)->Tid())); }
  void OnEachItemDeleted(const ItemEvent& item) override {
    const int index = Result()->GetItemIndexByValue(Any(GetResource(item.value)->Tid()));
    if (index >= 0) DataProvider::Recycle(Result()->DelItem(index));
  }
};
// Beside the providers of what lies outside the logic data, as scenes name it.
DESCRIBE(DDExtractResourcesTid, "Project.Tarnwick.DataRendering.DataProvider").Relied(FIELD(dataProvider));

}  // namespace project
