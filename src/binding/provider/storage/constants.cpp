// Providers of values that are fixed when the scene is authored.
#include "binding/base/source_type.h"
#include "binding/base/value_types.h"
#include "binding/provider/storage/storage.h"

namespace binding {

// Builds values once, in Initialize, from described fields or from the objects of other providers.
// A scalar listens to its own object and puts the configured value back after a write. Collections
// made from plain values or fresh elements own those elements and recycle them in Dispose, while
// collections of other providers' objects leave them alone. FreshElementList builds and resizes
// through Fit, and its subclasses supply the length. Template instantiations are described by name
// in the load hook at the end.
class ConstantProvider : public DataProvider {
  REFLECTED(ConstantProvider);

  bool AutoDispose() const override { return false; }
};

/// A scalar that undoes whatever is written into it.
template <class T>
class DPDefaultFor : public DataProviderOf<T, ConstantProvider> {
  REFLECTED(DPDefaultFor);
  static void Describe(DescriptionOf<Self> type) { type.Field(FIELD(value)); }

  // Unconfigured, a Color starts white and the other scalars start zero or empty.
  PlainOf<T> value = InitialValue<T>();

  Ref<Object> Initialize() override {
    Ref<T> result = T::New(value);
    // Listening to its own object is what brings foreign writes to OnValueChange; without it they
    // would stay.
    this->RegisterChangeEvent(result);
    return result;
  }
  // With `value` 5 and a write of 7, this publishes 5. The change that causes comes back here,
  // finds 5 held exactly, and ends the round.
  void OnValueChange() override {
    // A NaN differs from itself, and would be written back for ever.
    if (!this->Result()->HoldsExactly(value)) this->Publish(value);
  }
};

// The list makes its elements from plain values, so they belong to this provider and are recycled
// with it. Unlike DPDefaultFor, it registers for no changes, so nothing here undoes a write to the
// list.
template <class T>
class DPDefaultForListOf : public DataProviderOf<List<T>, ConstantProvider> {
  REFLECTED(DPDefaultForListOf);
  static void Describe(DescriptionOf<Self> type) { type.Field(FIELD(values)); }

  // A deque because T may be Boolean: std::vector<bool> packs its bits and cannot hand out a bool&
  // to an element.
  std::deque<PlainOf<T>> values;

  Ref<Object> Initialize() override { return List<T>::New(values); }
  // The base depends on T, so an unqualified RecycleElements would not be looked up there.
  void Dispose() override { DataProvider::RecycleElements(this->Result()); }
};

class DPDefaultForDictionaryInt64Int64 : public DataProviderOf<Dictionary<int64_t, Int64>, ConstantProvider> {
  REFLECTED(DPDefaultForDictionaryInt64Int64);

  std::vector<int64_t> keys, values;

  Ref<Object> Initialize() override {
    auto map = Dictionary<int64_t, Int64>::New();
    // The keys decide the size: surplus values are ignored, and with no values at all the map
    // stays empty. With keys {1, 2, 3} and values {10}, At is asked for indexes 0, 1 and 2, so it
    // decides what a key beyond the values gets.
    for (size_t i = 0; i < keys.size() && !values.empty(); ++i) map->SetItem(keys[i], At(values, i));
    return map;
  }
  void Dispose() override { RecycleElements(Result()); }
};
DESCRIBE(DPDefaultForDictionaryInt64Int64, "Tarnwick.DataProvider.Default").Field(FIELD(keys)).Field(FIELD(values));

/// A collection of Object that declares the class named by `typeName`, or else Undeclared.
template <class Undeclared>
class DeclaredConstant : public ConstantProvider {
  REFLECTED(DeclaredConstant);
  static void Describe(DescriptionOf<Self> type) { type.Field(FIELD(typeName)); }

  std::string typeName;

 public:
  const TypeInfo& Type() const override { return ValueTypeNamed(typeName, TypeOf<Undeclared>()); }
};

/// A list of other providers' objects.
class DPDefaultForList : public DeclaredConstant<List<Object>> {
  REFLECTED(DPDefaultForList);

  std::vector<Input<>> dataProviders;

  // The list holds the providers' own objects in input order, which is why there is no Dispose
  // here to recycle them.
  Ref<Object> Initialize() override { return List<Object>::New(dataProviders, std::mem_fn(&Input<>::Value)); }
};
DESCRIBE(DPDefaultForList, "Tarnwick.DataProvider.Default").Relied(FIELD(dataProviders));

/// A dictionary of other providers' objects.
class ConstantDictionary : public DeclaredConstant<Dictionary<Ref<Object>, Object>> {
  REFLECTED(ConstantDictionary);
  static void Describe(DescriptionOf<Self> type) { type.Relied(FIELD(valueDataProviders)); }

  std::vector<Input<>> valueDataProviders;

 protected:
  /// Pairs them off as far as both reach. A repeated key takes the later object, and leaves the earlier one unharmed.
  template <class Key>
  Ref<Object> PairWith(const std::vector<Key>& keys) const {
    // Repeats are settled in this local map, so an object that loses its key never enters the
    // dictionary. Keys {1, 1, 2} with objects a and b give only 1 to b: the second pair replaces
    // the first, and key 2 has no partner.
    OrderedMap<Key, Ref<Object>> pairs;
    for (size_t i = 0; i < std::min(keys.size(), valueDataProviders.size()); ++i) {
      pairs.Set(keys[i], valueDataProviders[i].Value());
    }
    return Dictionary<Key, Object>::New(pairs);
  }
};

class DPDefaultForDictionary : public ConstantDictionary {
  REFLECTED(DPDefaultForDictionary);

  std::vector<Input<>> keyDataProviders;

  Ref<Object> Initialize() override {
    // The key objects themselves become the keys, not the plain values they hold.
    std::vector<Ref<Object>> keys;
    for (const Input<>& key : keyDataProviders) keys.push_back(key.Value());
    return PairWith(keys);
  }
};
DESCRIBE(DPDefaultForDictionary, "Tarnwick.DataProvider.Default").Relied(FIELD(keyDataProviders));

template <class Key>
class DPDefaultForDictionaryBy : public ConstantDictionary {
  REFLECTED(DPDefaultForDictionaryBy);
  static void Describe(DescriptionOf<Self> type) { type.Field(FIELD(keys)); }

  std::vector<Key> keys;

  Ref<Object> Initialize() override { return PairWith(keys); }
};

/// A list of so many new elements of the declared element class.
class FreshElementList : public DeclaredConstant<List<Object>> {
  REFLECTED(FreshElementList);

 protected:
  // May be negative, which Fit takes as 0.
  virtual int64_t Length() const = 0;

  Ref<Object> Initialize() override {
    auto list = List<Object>::New();
    // The list is passed in because CurrentValue cannot return it before Initialize has.
    Fit(*list, Length());
    WatchInputs();
    return list;
  }
  // Fit created these elements, so they are this provider's to recycle.
  void Dispose() override { RecycleElements(Cast<ICollection>(CurrentValue())); }

  /// Trims the list from its end, or fills it up with fresh elements, to that length.
  void Fit(List<Object>& list, int64_t wanted) const {
    // Without the clamp, a wanted length of -1 would go on deleting from an empty list. Going from
    // 5 to 3 deletes index 4, then 3, and leaves the first three elements untouched; going back to
    // 5 appends two new ones. Their class is the first type argument of the declared list class.
    const int64_t length = std::max<int64_t>(wanted, 0);
    while (list.Count() > length) Recycle(list.DelItem(list.Count() - 1));
    while (list.Count() < length) list.AddItem(Cast<Object>(Type().Argument(0).Create()));
  }
};

class DPDefaultForListEmpty : public WithSourceType<FreshElementList, Int64> {
  REFLECTED(DPDefaultForListEmpty);

  Input<Int64> dataProvider;

  int64_t Length() const override { return *dataProvider; }
  /// Each count in turn, as the frame's changes carried it.
  void OnEachValueChange(const ValueChange& change) override {
    // Uses the count carried by the change, not the input's present one. If a frame takes the
    // count from 5 to 2 and back to 5, the last three elements are replaced by fresh ones; reading
    // only the final 5 would keep the old ones.
    Fit(*Cast<List<Object>>(CurrentValue()), change.value.int64Value());
  }
};
DESCRIBE(DPDefaultForListEmpty, "Tarnwick.DataProvider.Default").Relied(FIELD(dataProvider));

class DPDefaultForListEmptyByCustom : public FreshElementList {
  REFLECTED(DPDefaultForListEmptyByCustom);

  int32_t length = 0;

  int64_t Length() const override { return length; }
};
DESCRIBE(DPDefaultForListEmptyByCustom, "Tarnwick.DataProvider.Default").Field(FIELD(length));

ON_LOAD(Constants) {
  // These templates have no DESCRIBE line, so each element or key type in use needs its own entry
  // here, under its full name.
  const std::string space = "Tarnwick.DataProvider.Default.";
  DescribeAs<DPDefaultFor<Boolean>>(space + "DPDefaultForBool");
  DescribeAs<DPDefaultFor<Int64>>(space + "DPDefaultForInt64");
  DescribeAs<DPDefaultFor<Double>>(space + "DPDefaultForDouble");
  DescribeAs<DPDefaultFor<String>>(space + "DPDefaultForString");
  DescribeAs<DPDefaultFor<Color>>(space + "DPDefaultForColor");
  DescribeAs<DPDefaultFor<Vector2>>(space + "DPDefaultForVector2");
  DescribeAs<DPDefaultFor<Vector2Int>>(space + "DPDefaultForVector2Int");
  DescribeAs<DPDefaultFor<Vector3>>(space + "DPDefaultForVector3");
  DescribeAs<DPDefaultFor<Vector3Int>>(space + "DPDefaultForVector3Int");
  DescribeAs<DPDefaultForListOf<Boolean>>(space + "DPDefaultForListBoolean");
  DescribeAs<DPDefaultForListOf<Int64>>(space + "DPDefaultForListInt64");
  DescribeAs<DPDefaultForListOf<Double>>(space + "DPDefaultForListDouble");
  DescribeAs<DPDefaultForListOf<String>>(space + "DPDefaultForListString");
  DescribeAs<DPDefaultForDictionaryBy<int64_t>>(space + "DPDefaultForDictionaryInt64");
  DescribeAs<DPDefaultForDictionaryBy<std::string>>(space + "DPDefaultForDictionaryString");
}

}  // namespace binding
