// A table for a list view: lists and constants joined side by side into rows, and the providers of a row's cells.
#include "binding/base/value_types.h"
#include "binding/provider/list/list_element.h"

namespace binding {

/// A column that comes from no list.
class DPComplexListElementDefaultValue : public DataProvider {
  REFLECTED(DPComplexListElementDefaultValue);
};
DESCRIBE(DPComplexListElementDefaultValue, "Tarnwick.DataProvider");

/// Every row gets the same object.
template <class T>
class ConstantColumn : public DataProviderOf<T, DPComplexListElementDefaultValue> {
  REFLECTED(ConstantColumn);
  static void Describe(DescriptionOf<Self> type) { type.Field(FIELD(value), "默认值"); }

  PlainOf<T> value{};

  Ref<Object> Initialize() override { return T::New(value); }
};

/// Every row gets an object of its own, which shows its index in the main list.
class DPComplexListElementDefaultValueForListIndex
    : public DataProviderOf<List<Int64>, DPComplexListElementDefaultValue> {
  REFLECTED(DPComplexListElementDefaultValueForListIndex);

 public:
  void ResetLength(int length) {
    while (Result()->Count() > length) Recycle(Result()->DelItem(Result()->Count() - 1));
    while (Result()->Count() < length) Result()->AddItem(Int64::New(Result()->Count()));
  }
  void Delete(int deleteIndex) {
    Recycle(Result()->DelItem(deleteIndex));
    for (int64_t index = 0; const Ref<Int64>& cell : Result()) cell->SetValue(index++);
  }

 private:
  Ref<Object> Initialize() override { return List<Int64>::New(); }
  void Dispose() override { RecycleElements(Result()); }
};
DESCRIBE(DPComplexListElementDefaultValueForListIndex, "Tarnwick.DataProvider");

/// One row for each element of the main list, and one column for each child object. The cells are the columns' own
/// objects. It follows only the main list, and only if that is one of the columns.
class DPComplexList : public DataProviderOf<List<List<Object>>> {
  REFLECTED(DPComplexList);

  using Row = List<Object>;
  using Cells = std::vector<Ref<Object>>;
  using IndexColumn = DPComplexListElementDefaultValueForListIndex;

  struct Column {
    size_t position;
    Weak<DataProvider> provider;
    bool isConstant;
  };

  Input<ICollectionList> mainDataProvider;
  bool clipNullElement = false;

  void GetDataProviderRelied(ProviderList& list) override {
    for (const Ref<SceneObject>& child : Owner()->ChildrenView()) {
      for (Ptr<DataProvider> provider : child->FindComponents<DataProvider>()) list.push_back(provider);
    }
  }

  Ref<Object> Initialize() override {
    auto rows = List<Row>::New();
    Build(*rows);
    return rows;
  }
  void Dispose() override { RecycleElements(Result()); }

  void OnItemAdd() override {
    if (ColumnsAreLongEnough()) Build(*Result());
  }
  void OnValueChangeOf(Ptr<Object> obj, const Reference&) override {
    if (!Same(obj, mainDataProvider.Value())) {  // a clipped text is no longer empty
      UnRegisterChangeEvent(obj);
      Build(*Result());
    } else if (std::ranges::any_of(mainDataProvider->Value(), &IsEmptyValue) && ColumnsAreLongEnough()) {
      Build(*Result());
    }
  }
  /// Builds nothing: the other columns may not have lost their element, and the later rows must keep theirs.
  void OnEachItemDeleted(const ItemEvent& item) override {
    const int index = item.key.int32Value();
    FindColumns();
    auto showsIt = [&](const Ref<Row>& row) {
      return row && m_MainColumn && Same(row->GetItem(*m_MainColumn), item.Element());
    };
    // Clipping moves rows up.
    const bool inPlace = !m_MainColumn || showsIt(Result()->GetItem(index));
    Recycle(Result()->DelItem(inPlace ? index : Result()->GetItemIndexWhere(showsIt)));
    for (const Column& column : m_Columns) {
      if (Ptr<IndexColumn> indexes = As<IndexColumn>(column.provider)) indexes->Delete(index);
    }
  }

  /// The children are read afresh each time, so that a column added or taken away counts from then on.
  void FindColumns() {
    m_Columns.clear();
    m_MainColumn.reset();
    for (size_t position = 0; const Ref<SceneObject>& child : Owner()->ChildrenView()) {
      Ptr<DataProvider> fallback, list;
      for (Ptr<DataProvider> provider : child->FindComponents<DataProvider>()) {
        if (Is<DPComplexListElementDefaultValue>(provider)) fallback = provider;
        if (provider->Type().IsA(TypeOf<ICollectionList>())) list = provider;
      }
      if (fallback || list)
        m_Columns.push_back({position, fallback ? fallback : list, fallback && !Is<IndexColumn>(fallback)});
      if (!fallback && Same(mainDataProvider, list)) m_MainColumn = position;
      ++position;
    }
  }

  static Ptr<ICollectionList> ListOf(const Column& column) {
    return Cast<ICollectionList>(ProvidedValue(column.provider));
  }

  bool ColumnsAreLongEnough() {
    FindColumns();
    return std::ranges::all_of(m_Columns, [&](const Column& column) {
      return Is<DPComplexListElementDefaultValue>(column.provider) ||
             (ListOf(column) && ListOf(column)->Count() >= mainDataProvider->Count());
    });
  }

  Cells CellsAt(int index) const {
    Cells cells;
    for (const Column& column : m_Columns) {
      // A column whose provider has no value is left out; the columns after it pad the row past it.
      Ptr<Object> value = ProvidedValue(column.provider);
      if (!value) continue;
      cells.resize(column.position + 1);
      cells.back() = column.isConstant ? Ref<Object>(value) : ListOf(column)->GetItem(index);
    }
    return cells;
  }

  /// Keeps the row objects, so that the items on screen which show them survive: the row at a main element's
  /// position is refilled, and a clipped element takes the row at its position out with it.
  void Build(List<Row>& rows) {
    FindColumns();
    // Watching afresh voids the deletions that are still to be heard: the new rows reflect them already.
    UnRegisterCollectionEvent();
    if (m_MainColumn) {
      Watch(mainDataProvider);
      WatchItems(mainDataProvider);
    }

    const int length = mainDataProvider->Count();
    for (const Column& column : m_Columns) {
      if (Ptr<IndexColumn> indexes = As<IndexColumn>(column.provider)) indexes->ResetLength(length);
    }
    while (rows.Count() > length) Recycle(rows.DelItem(rows.Count() - 1));
    const int reused = rows.Count();
    std::vector<int> clipped;
    std::vector<Cells> added;
    for (int index = 0; index < length; ++index) {
      Cells cells = CellsAt(index);
      if (clipNullElement && m_MainColumn && IsEmptyValue(cells[*m_MainColumn])) {
        RegisterChangeEvent(As<String>(cells[*m_MainColumn]));
        if (index < reused) clipped.push_back(index);
      } else if (index < reused) {
        ShareElements(*rows.GetItem(index), cells);
      } else {
        added.push_back(std::move(cells));
      }
    }
    // From the last, so that taking a row out leaves the positions of those still to go alone.
    for (auto index = clipped.rbegin(); index != clipped.rend(); ++index) Recycle(rows.DelItem(*index));
    for (const Cells& cells : added) rows.AddItem(Row::New(cells));
  }

  std::vector<Column> m_Columns;
  std::optional<size_t> m_MainColumn;
};
DESCRIBE(DPComplexList, "Tarnwick.DataProvider")
    .Relied(FIELD(mainDataProvider), "主键（决定列表长度）")
    .Field(FIELD(clipNullElement), "是否剔除主键列表中的空元素");

/// One cell of a row; none if the row has no such cell.
class DPComplexListElementFieldBase : public DataProvider {
  REFLECTED(DPComplexListElementFieldBase);

  Input<ICollectionList, DPListElementInterface> listElement;
  int32_t valueIndex = 0;

  Ref<Object> Initialize() override {
    Watch(listElement);
    return RequireValueType(listElement->GetItem(valueIndex), Type());
  }
  void OnValueChange() override { ReDoInitialize(); }
};
DESCRIBE(DPComplexListElementFieldBase, "Tarnwick.DataProvider")
    .Relied(FIELD(listElement), "目标数据提供器")
    .Field(FIELD(valueIndex), "目标字段", ComplexListElementFieldAttribute{"listElement"});

ON_LOAD(ComplexLists) {
  DescribeAs<ConstantColumn<Boolean>>("Tarnwick.DataProvider.DPComplexListElementDefaultValueForBool");
  DescribeAs<ConstantColumn<Double>>("Tarnwick.DataProvider.DPComplexListElementDefaultValueForDouble");
  DescribeAs<ConstantColumn<Int64>>("Tarnwick.DataProvider.DPComplexListElementDefaultValueForInt64");
  DescribeAs<ConstantColumn<String>>("Tarnwick.DataProvider.DPComplexListElementDefaultValueForString");
  DescribeForValueTypes<Typed<DPComplexListElementFieldBase>::For>(
      "Tarnwick.DataProvider.DPComplexListElementFieldFor",
      {"Tarnwick.DataProvider.DPComplexListElementField", "Tarnwick.DataProvider.DPComplexListElementFieldForBoolean",
       "Tarnwick.DataProvider.DPComplexListElementFieldForBooleanList",
       "Tarnwick.DataProvider.DPComplexListElementFieldForDouble",
       "Tarnwick.DataProvider.DPComplexListElementFieldForDoubleList",
       "Tarnwick.DataProvider.DPComplexListElementFieldForInt64",
       "Tarnwick.DataProvider.DPComplexListElementFieldForInt64BooleanMap",
       "Tarnwick.DataProvider.DPComplexListElementFieldForInt64DoubleMap",
       "Tarnwick.DataProvider.DPComplexListElementFieldForInt64Int64Map",
       "Tarnwick.DataProvider.DPComplexListElementFieldForInt64List",
       "Tarnwick.DataProvider.DPComplexListElementFieldForInt64ResourceMap",
       "Tarnwick.DataProvider.DPComplexListElementFieldForInt64StringMap",
       "Tarnwick.DataProvider.DPComplexListElementFieldForResource",
       "Tarnwick.DataProvider.DPComplexListElementFieldForResourceList",
       "Tarnwick.DataProvider.DPComplexListElementFieldForString",
       "Tarnwick.DataProvider.DPComplexListElementFieldForStringList"});
}

}  // namespace binding
