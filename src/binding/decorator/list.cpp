#include "binding/decorator/decorator.h"

namespace binding {
namespace {

enum class Fold { Sum, Max, Min };

/// The sum, the largest or the smallest of a list's values, kept up to date event by event. It remembers what each
/// element counted for, since one that has left the list may be recycled before its event is heard.
template <class T>
class RunningFold {
 public:
  explicit RunningFold(Fold fold) : m_Fold(fold) {}

  T Result() const { return m_Result; }

  void Add(const Ref<Object>& element) {
    if (!m_Counted.Contains(element)) m_Counted.Add(element, {element ? Cast<Scalar<T>>(element)->Value() : Missing()});
    Counted& counted = m_Counted.At(element);
    ++counted.times;
    m_Result = Combine(m_Result, counted.value);
  }

  /// Says whether the list still holds the element elsewhere.
  bool Remove(const Ref<Object>& element) {
    Counted* counted = m_Counted.Find(element);
    if (!counted) return false;
    const T value = counted->value;
    if (--counted->times == 0) m_Counted.Remove(element);
    Withdraw(value);
    return m_Counted.Contains(element);
  }

  void Change(const Ref<Object>& element, T value) {
    Counted* counted = m_Counted.Find(element);
    if (!counted) return;
    const T old = std::exchange(counted->value, value);
    for (int i = 0; i < counted->times; ++i) {
      Withdraw(old);
      m_Result = Combine(m_Result, value);
    }
  }

 private:
  struct Counted {
    T value;
    int times = 0;
  };

  T Start() const {
    return m_Fold == Fold::Sum   ? T()
           : m_Fold == Fold::Max ? std::numeric_limits<T>::lowest()
                                 : std::numeric_limits<T>::max();
  }
  /// What an empty position counts as.
  T Missing() const { return std::is_same_v<T, bool> ? T() : Start(); }
  T Combine(T a, T b) const {
    return m_Fold == Fold::Sum ? T(a + b) : m_Fold == Fold::Max ? std::max(a, b) : std::min(a, b);
  }

  void Withdraw(T value) {
    if (m_Fold == Fold::Sum) return void(m_Result = T(m_Result - value));
    if (value != m_Result) return;
    m_Result = Start();
    for (const auto& [element, counted] : m_Counted) m_Result = Combine(m_Result, counted.value);
  }

  Fold m_Fold;
  T m_Result = Start();
  OrderedMap<Ref<Object>, Counted> m_Counted;
};

}  // namespace

class ListFoldDecorator : public DataDecorator {
  REFLECTED(ListFoldDecorator);

 protected:
  explicit ListFoldDecorator(Fold fold) : m_Fold(fold) {}

  Input<ICollectionList> dataProvider;

 private:
  using Running = std::variant<RunningFold<bool>, RunningFold<int64_t>, RunningFold<double>>;

  Ref<Object> Initialize() override {
    if (Type() == TypeOf<Boolean>()) return Begin<bool>();
    if (Type() == TypeOf<Int64>()) return Begin<int64_t>();
    if (Type() == TypeOf<Double>()) return Begin<double>();
    return Double::New(RunningFold<double>(m_Fold).Result());  // not a list of numbers
  }
  void Dispose() override { m_Running.reset(); }

  template <class T>
  Ref<Object> Begin() {
    auto& running = std::get<RunningFold<T>>(m_Running.emplace(RunningFold<T>(m_Fold)));
    for (const Ref<Object>& element : dataProvider.Value()) {
      running.Add(element);
      RegisterChangeEvent(element);
    }
    WatchItems(dataProvider);
    return Scalar<T>::New(running.Result());
  }

  void OnEachValueChange(const ValueChange& change) override {
    Update([&]<class T>(RunningFold<T>& running) { running.Change(change.obj, change.value.Get<T>()); });
  }
  void OnEachItemAdd(const ItemEvent& item) override {
    Update([&](auto& running) { running.Add(item.Element()); });
    RegisterChangeEvent(item.Element());
  }
  void OnEachItemDeleted(const ItemEvent& item) override {
    Update([&](auto& running) {
      if (!running.Remove(item.Element())) UnRegisterChangeEvent(item.Element());
    });
  }

  void Update(auto step) {
    std::visit(step, m_Running.value());
    std::visit([&]<class T>(RunningFold<T>& running) { Cast<Scalar<T>>(CurrentValue())->SetValue(running.Result()); },
               *m_Running);
  }

  Fold m_Fold;
  std::optional<Running> m_Running;
};
DESCRIBE(ListFoldDecorator, "Tarnwick.DataDecorator").Relied(FIELD(dataProvider));

namespace {

/// "All" is the least of the flags, "any" the greatest.
template <Fold fold>
class DDListOfFlags : public ListFoldDecorator {
  REFLECTED(DDListOfFlags);

  DDListOfFlags() : ListFoldDecorator(fold) {}
  const TypeInfo& Type() const override { return TypeOf<Boolean>(); }
  Types SourceType() const override { return TypesOf<List<Object>>(); }
};

template <Fold fold>
class DDListOfNumbers : public ListFoldDecorator {
  REFLECTED(DDListOfNumbers);

  DDListOfNumbers() : ListFoldDecorator(fold) {}
  const TypeInfo& Type() const override {
    const TypeInfo* list = dataProvider ? dataProvider.Provider()->Type().template FindGeneric<List>() : nullptr;
    return list && list->Argument(0) != TypeOf<Boolean>() ? list->Argument(0) : TypeOf<Object>();
  }
  Types SourceType() const override { return TypesOf<List<Int64>, List<Double>>(); }
};

/// Looks for a value in a list: whether it is there, or where (-1 for nowhere).
template <class Answer>
class DDListSearch : public ComputedDecorator<Answer, ICollectionList> {
  REFLECTED(DDListSearch);

  Input<ICollectionList> dataProvider;
  Input<> valueDataProvider;

  static void Describe(DescriptionOf<Self> type) { type.Relied(FIELD(dataProvider)).Relied(FIELD(valueDataProvider)); }
  PlainOf<Answer> Compute() override {
    for (const Ref<Object>& element : dataProvider.Value()) this->Track(element);
    const int index = dataProvider->GetItemIndex(valueDataProvider.Value());
    return std::is_same_v<Answer, Boolean> ? index >= 0 : index;
  }
};

ON_LOAD(ListDecorators) {
  DescribeDecorator<DDListOfFlags<Fold::Min>>("DDListAnd");
  DescribeDecorator<DDListOfFlags<Fold::Max>>("DDListOr");
  DescribeDecorator<DDListOfNumbers<Fold::Max>>("DDListMax");
  DescribeDecorator<DDListOfNumbers<Fold::Min>>("DDListMin");
  DescribeDecorator<DDListOfNumbers<Fold::Sum>>("DDListSum");
  DescribeDecorator<DDListSearch<Boolean>>("DDListContains");
  DescribeDecorator<DDListSearch<Int64>>("DDListIndexOf");
}

}  // namespace

/// The elements of several lists, one list after the other. A source without a value adds none. An addition to a
/// source, or a change of one that held an empty slot, makes a new list, which the dependents hear of as a rebuild; a
/// deletion takes the element out of the same list.
class DDListConcat : public DataDecoratorOf<List<Object>, ICollectionList> {
  REFLECTED(DDListConcat);

  std::vector<Input<ICollectionList>> dataProviders;

  Ref<Object> Initialize() override {
    auto valueList = List<Object>::New();
    for (const Input<ICollectionList>& source : dataProviders) {
      if (!source) continue;
      Follow(source);
      if (!source.Value()) continue;
      bool holdsEmptySlot = false;
      for (const Ref<Object>& element : source.Value()) {
        valueList->AddItem(element);
        holdsEmptySlot = holdsEmptySlot || !element;
      }
      WatchItems(source);
      if (holdsEmptySlot) Watch(source);
    }
    return valueList;
  }

  void OnValueChange() override { ReDoInitialize(); }
  void OnItemAdd() override { ReDoInitialize(); }
  void OnEachItemDeleted(const ItemEvent& item) override {
    const Ptr<Object> deleted = item.Element();
    Result()->DelItem(Result()->GetItemIndexWhere([&](const Ref<Object>& each) { return Same(each, deleted); }));
  }
};
DESCRIBE(DDListConcat, "Tarnwick.DataDecorator").Field(FIELD(dataProviders));
/// A list of its source's value, or an empty one. The list outlasts the source's rebuilds.
class DDGenerateListByObject : public ComputedDecorator<List<Object>, Object> {
  REFLECTED(DDGenerateListByObject);

  Input<> dataProvider;

  void Subscribe() override { Follow(dataProvider); }
  void OnFollowedChange() override { Refresh(); }
  std::vector<Ref<Object>> Compute() override {
    if (Ptr<Object> value = dataProvider.Value()) return {value};
    return {};
  }
};
DESCRIBE(DDGenerateListByObject, "Tarnwick.DataDecorator").Field(FIELD(dataProvider));

}  // namespace binding
