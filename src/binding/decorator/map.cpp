#include "binding/decorator/decorator.h"
#include "binding/provider/storage/storage.h"

namespace binding {
namespace {

using AnyMap = Dictionary<Any, Object>;

/// Whether a map holds a key. A change of the key looks again; an entry added or deleted under the key flips it, and
/// one under another key leaves it unwritten.
template <bool exists>
class DDMapKeyTest : public DataDecoratorOf<Boolean, ICollectionDictionary> {
  REFLECTED(DDMapKeyTest);

  Input<ICollectionDictionary> dataProvider;
  Input<> keyDataProvider;

  static void Describe(DescriptionOf<Self> type) { type.Relied(FIELD(dataProvider)).Relied(FIELD(keyDataProvider)); }
  bool Holds() { return dataProvider->Value().ContainsKey(keyDataProvider->GetValue()) == exists; }

  Ref<Object> Initialize() override {
    Watch(keyDataProvider);
    WatchItems(dataProvider);
    return Boolean::New(Holds());
  }
  void OnValueChange() override { Publish(Holds()); }
  void OnEachItemAdd(const ItemEvent& item) override {
    if (item.key.GetValue().Equals(keyDataProvider->GetValue())) Publish(exists);
  }
  void OnEachItemDeleted(const ItemEvent& item) override {
    if (item.key.GetValue().Equals(keyDataProvider->GetValue())) Publish(!exists);
  }
};

ON_LOAD(MapKeyTests) {
  DescribeDecorator<DDMapKeyTest<true>>("DDMapKeyExist");
  DescribeDecorator<DDMapKeyTest<false>>("DDMapKeyNotExist");
}

}  // namespace

/// The size of any collection; 0 without one.
class DDMapLength : public ComputedProvider<Int64> {
  REFLECTED(DDMapLength);

  Input<ICollection> dataProvider;

  void Subscribe() override {
    Follow(dataProvider);
    WatchItems(dataProvider);
  }
  int64_t Compute() override { return dataProvider.Value() ? dataProvider->Count() : 0; }
};
DESCRIBE(DDMapLength, "Tarnwick.DataProvider").Field(FIELD(dataProvider));

/// The union of two maps; the source's entries win.
class DDMapMerge : public DataDecoratorOf<AnyMap, AnyMap> {
  REFLECTED(DDMapMerge);

  Input<ICollectionDictionary> sourceDataProvider;
  Input<ICollectionDictionary> targetDataProvider;

  Ref<Object> Initialize() override {
    Ref<AnyMap> merged = AnyMap::New();
    for (const auto& input : {sourceDataProvider, targetDataProvider}) {
      WatchItems(input);
      for (const auto& [key, element] : input.Value()) {
        if (!merged->ContainsKey(key)) merged->SetItem(key, element);
      }
    }
    return merged;
  }
  void OnEachItemAdd(const ItemEvent& item) override { MergeKey(item.key.GetValue()); }
  void OnEachItemDeleted(const ItemEvent& item) override { MergeKey(item.key.GetValue()); }

  void MergeKey(const Any& key) {
    Ref<Object> element = Lookup(*sourceDataProvider.Value(), key);
    if (!element) element = Lookup(*targetDataProvider.Value(), key);
    if (Same(Result()->GetItem(key), element)) return;
    Result()->DelItem(key);  // or the new value would be written into the old element, which is not ours
    if (element) Result()->SetItem(key, element);
  }
  /// The two maps' keys may differ in type.
  static Ref<Object> Lookup(const ICollectionDictionary& map, const Any& key) {
    const TypeInfo& keyType = map.KeyType();
    const bool fits = keyType.Id() == key.Type() || keyType == TypeOf<Any>() || keyType.Kind() == TypeKind::Pointer;
    return fits ? map.Value().TryGetValue(key) : nullptr;
  }
};
DESCRIBE(DDMapMerge, "Tarnwick.DataDecorator").Relied(FIELD(sourceDataProvider)).Relied(FIELD(targetDataProvider));

/// A map's keys as a list; and its elements, in step, in a storage list if one is given.
class DDMapToList : public DecoratorFrom<AnyMap> {
  REFLECTED(DDMapToList);

  Input<ICollectionDictionary> dataProvider;
  Input<ICollectionList, DPStorageForList> storageDataProvider;

  const TypeInfo& Type() const override { return TypeOf<ICollectionList>(); }

  Ref<Object> Initialize() override {
    WatchItems(dataProvider);
    if (storageDataProvider.Value()) storageDataProvider->Clear();
    Ref<List<Object>> keys = List<Object>::New();
    for (const auto& [key, element] : dataProvider.Value()) Append(*keys, key, element);
    return keys;
  }
  void OnEachItemAdd(const ItemEvent& item) override { Append(*Keys(), item.key.GetValue(), item.Element()); }
  void OnEachItemDeleted(const ItemEvent& item) override {
    const int index = Keys()->GetItemIndexWhere(
        [wanted = Object::FromObject(item.key.GetValue())](const Ref<Object>& key) { return AreEqual(key, wanted); });
    if (index < 0) return;
    RecycleKey(Keys()->DelItem(index));
    if (storageDataProvider.Value()) storageDataProvider->DelItem(index);
  }
  void Dispose() override {
    for (const Ref<Object>& key : Keys()) RecycleKey(key);
  }

  Ptr<List<Object>> Keys() const { return Cast<List<Object>>(CurrentValue()); }
  void Append(List<Object>& keys, const Any& key, Ptr<Object> element) {
    if (storageDataProvider.Value()) storageDataProvider->AddItem(element);
    const Ref<Object> keyValue = Object::FromObject(key);
    if (!Same(keyValue, key.Object())) m_OwnKeys.insert(keyValue);
    keys.AddItem(keyValue);
  }
  void RecycleKey(const Ref<Object>& key) {
    if (m_OwnKeys.erase(key)) Recycle(key);
  }

  /// All but keys that are observables themselves: those are the map's.
  std::unordered_set<Ref<Object>> m_OwnKeys;
};
DESCRIBE(DDMapToList, "Tarnwick.DataDecorator").Relied(FIELD(dataProvider)).Field(FIELD(storageDataProvider));

}  // namespace binding
