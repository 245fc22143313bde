// Decorators whose value is an object found in a map, a list or a record: that very object, so its changes show
// through. Each comes in one class for every value type, and those differ only in their Type.
#include "binding/base/value_types.h"
#include "binding/decorator/decorator.h"

namespace binding {

// Gives the element stored under the current key. The lookup lives in Initialize alone; the event
// handlers only decide whether it has to run again.
class DDMapValueBase : public DecoratorFrom<ICollectionDictionary> {
  REFLECTED(DDMapValueBase);

  Input<ICollectionDictionary> dataProvider;
  Input<> keyDataProvider;

  // Both watches are set before the map is read. What the lookup gives goes through
  // RequireValueType with the Type of the concrete class, so one base serves every value type.
  Ref<Object> Initialize() override {
    Watch(keyDataProvider);
    WatchItems(dataProvider);
    return RequireValueType(dataProvider->Value().TryGetValue(keyDataProvider->GetValue()), Type());
  }
  void OnValueChange() override { ReDoInitialize(); }
  // Keys are compared by value, and an entry under another key costs no new lookup. With 7 as the
  // wanted key, adding an entry under 9 does nothing, while adding one under 7 initializes again.
  void OnEachItemAdd(const ItemEvent& item) override {
    if (item.key.GetValue().Equals(keyDataProvider->GetValue())) ReDoInitialize();
  }
  // A deletion needs the same key test, and the new lookup then reads whatever the map holds under
  // the key by that time.
  void OnEachItemDeleted(const ItemEvent& item) override { OnEachItemAdd(item); }
};
DESCRIBE(DDMapValueBase, "Tarnwick.DataDecorator").Relied(FIELD(dataProvider)).Relied(FIELD(keyDataProvider));

// Gives the element of the first entry, in the order in which Items() lists the map. No key is
// involved, so the handlers can't filter by one.
class DDMapValueFirstValueBase : public DecoratorFrom<ICollectionDictionary> {
  REFLECTED(DDMapValueFirstValueBase);

  Input<ICollectionDictionary> dataProvider;

  Ref<Object> Initialize() override {
    WatchItems(dataProvider);
    const auto entries = dataProvider->Items();
    // An empty map gives null without asking RequireValueType, since front() may not be called on
    // an empty sequence.
    return entries->empty() ? nullptr : RequireValueType(entries->front().element, Type());
  }
  // Both handlers are the plain forms without an item: an entry that comes or goes may change
  // which one is first, so the front is simply read again.
  void OnItemAdd() override { ReDoInitialize(); }
  void OnItemDeleted() override { ReDoInitialize(); }
};
DESCRIBE(DDMapValueFirstValueBase, "Tarnwick.DataDecorator").Relied(FIELD(dataProvider));

/// Looks a key up in two parallel lists. While the key is missing, the last value found stays.
class DDKeyValueListByKeyBase : public DecoratorFrom<ICollectionList> {
  REFLECTED(DDKeyValueListByKeyBase);

  Input<ICollectionList> keysDataProvider;
  Input<ICollectionList> valuesDataProvider;
  Input<> keyDataProvider;

  // The result of LookUp is ignored on purpose of the rule above: when the key is missing, m_Found
  // still holds the earlier object. It is given again only while its Life equals the one noted
  // when it was found; otherwise, or if nothing was ever found, the value is null. The values list
  // is not watched here, only read during a lookup.
  Ref<Object> Initialize() override {
    WatchItems(keysDataProvider);
    Watch(keyDataProvider);
    LookUp();
    return m_Found && m_Found->Life() == m_FoundLife ? m_Found : nullptr;
  }
  // A successful lookup leads to ReDoInitialize, whose Initialize looks up once more. A failed one
  // stops here, which is what keeps the last value in place.
  void OnValueChange() override {
    if (LookUp()) ReDoInitialize();
  }
  // The new key is compared by value with the wanted one, so unrelated keys cause no lookup.
  void OnEachItemAdd(const ItemEvent& item) override {
    if (AreEqual(item.Element(), keyDataProvider.Value())) OnValueChange();
  }
  // The identity test comes first because it still works when the contents of the deleted key are
  // gone. Any other deleted key is judged by value, as an added one is. If the list still has a
  // matching key, the lookup moves to it; if not, the last value stays.
  void OnEachItemDeleted(const ItemEvent& item) override {
    Same(item.Element(), m_FoundKey) ? OnValueChange() : OnEachItemAdd(item);
  }

  // Finds the key's index in one list and takes the object at that index in the other. Returns
  // false for a missing key and leaves all three members as they were, which both callers count
  // on.
  bool LookUp() {
    const int index = keysDataProvider->GetItemIndex(keyDataProvider.Value());
    if (index < 0) return false;
    // The values list must already reach this index when the key is looked up. With keys 3, 5, 8
    // and wanted key 5, the index is 1, so a values list with a single entry ends in
    // ThrowBadIndex(1, 1).
    if (index >= valuesDataProvider->Count()) ThrowBadIndex(index, valuesDataProvider->Count());
    const Ref<Object> value = valuesDataProvider->GetItem(index);
    // A List<Object> is accepted as it is, whatever Type() says; any other value has to go through
    // RequireValueType.
    m_Found = Is<List<Object>>(value) ? value : RequireValueType(value, Type());
    m_FoundLife = value ? value->Life() : 0;
    // The list's own key object is kept, not the one from keyDataProvider, because
    // OnEachItemDeleted compares identities with what left the list.
    m_FoundKey = keysDataProvider->GetItem(index);
    return true;
  }

  // Held as an object and not as an index, so keys that come or go in front of it don't change
  // what is given.
  Ref<Object> m_Found;
  // The Life of m_Found at the time of the lookup, or 0 for a null value. A different Life later
  // means that the reference no longer stands for what was found.
  int32_t m_FoundLife = 0;
  /// Known by identity, since a deleted key may be recycled before its event is heard.
  Ref<Object> m_FoundKey;
};
DESCRIBE(DDKeyValueListByKeyBase, "Tarnwick.DataDecorator")
    .Relied(FIELD(keysDataProvider))
    .Relied(FIELD(valuesDataProvider))
    .Relied(FIELD(keyDataProvider));

// Gives a member of a record, reached by a path. No watch is set, as the value is the member
// object itself.
class DDExtractComplexFieldBase : public DecoratorFrom<Object> {
  REFLECTED(DDExtractComplexFieldBase);

  Input<> dataProvider;
  // Handed to GetMember unchanged, so it has to be a path that the record in dataProvider can
  // resolve.
  std::string valuePath;

  Ref<Object> Initialize() override {
    const Ptr<Object> record = dataProvider.Value();
    // A record makes its fields at its first read, and GetMember reads nothing.
    if (record->IsRecord()) record->GetValue();
    return RequireValueType(record->GetMember(valuePath), Type());
  }
};
// The attribute refers to the input field by its name as a string, so renaming the field means
// changing this string too.
DESCRIBE(DDExtractComplexFieldBase, "Tarnwick.DataDecorator")
    .Relied(FIELD(dataProvider))
    .Field(FIELD(valuePath), ComplexFieldPathAttribute{"dataProvider"});

// Registers each of the four bases through its Typed<...>::For template. The four name lists run
// in parallel: first the plain name, then the same fifteen suffixes in the same order, so they can
// be checked against each other.
ON_LOAD(Lookups) {
  DescribeForValueTypes<Typed<DDMapValueBase>::For>(
      "Tarnwick.DataDecorator.DDMapValueFor",
      {"Tarnwick.DataDecorator.DDMapValue", "Tarnwick.DataDecorator.DDMapValueForBoolean",
       "Tarnwick.DataDecorator.DDMapValueForBooleanList", "Tarnwick.DataDecorator.DDMapValueForDouble",
       "Tarnwick.DataDecorator.DDMapValueForDoubleList", "Tarnwick.DataDecorator.DDMapValueForInt64",
       "Tarnwick.DataDecorator.DDMapValueForInt64BooleanMap", "Tarnwick.DataDecorator.DDMapValueForInt64DoubleMap",
       "Tarnwick.DataDecorator.DDMapValueForInt64Int64Map", "Tarnwick.DataDecorator.DDMapValueForInt64List",
       "Tarnwick.DataDecorator.DDMapValueForInt64ResourceMap", "Tarnwick.DataDecorator.DDMapValueForInt64StringMap",
       "Tarnwick.DataDecorator.DDMapValueForResource", "Tarnwick.DataDecorator.DDMapValueForResourceList",
       "Tarnwick.DataDecorator.DDMapValueForString", "Tarnwick.DataDecorator.DDMapValueForStringList"});
  DescribeForValueTypes<Typed<DDMapValueFirstValueBase>::For>(
      "Tarnwick.DataDecorator.DDMapValueFirstValueFor",
      {"Tarnwick.DataDecorator.DDMapValueFirstValue", "Tarnwick.DataDecorator.DDMapValueFirstValueForBoolean",
       "Tarnwick.DataDecorator.DDMapValueFirstValueForBooleanList",
       "Tarnwick.DataDecorator.DDMapValueFirstValueForDouble",
       "Tarnwick.DataDecorator.DDMapValueFirstValueForDoubleList",
       "Tarnwick.DataDecorator.DDMapValueFirstValueForInt64",
       "Tarnwick.DataDecorator.DDMapValueFirstValueForInt64BooleanMap",
       "Tarnwick.DataDecorator.DDMapValueFirstValueForInt64DoubleMap",
       "Tarnwick.DataDecorator.DDMapValueFirstValueForInt64Int64Map",
       "Tarnwick.DataDecorator.DDMapValueFirstValueForInt64List",
       "Tarnwick.DataDecorator.DDMapValueFirstValueForInt64ResourceMap",
       "Tarnwick.DataDecorator.DDMapValueFirstValueForInt64StringMap",
       "Tarnwick.DataDecorator.DDMapValueFirstValueForResource",
       "Tarnwick.DataDecorator.DDMapValueFirstValueForResourceList",
       "Tarnwick.DataDecorator.DDMapValueFirstValueForString",
       "Tarnwick.DataDecorator.DDMapValueFirstValueForStringList"});
  DescribeForValueTypes<Typed<DDKeyValueListByKeyBase>::For>(
      "Tarnwick.DataDecorator.DDKeyValueListByKeyFor",
      {"Tarnwick.DataDecorator.DDKeyValueListByKey", "Tarnwick.DataDecorator.DDKeyValueListByKeyForBoolean",
       "Tarnwick.DataDecorator.DDKeyValueListByKeyForBooleanList",
       "Tarnwick.DataDecorator.DDKeyValueListByKeyForDouble", "Tarnwick.DataDecorator.DDKeyValueListByKeyForDoubleList",
       "Tarnwick.DataDecorator.DDKeyValueListByKeyForInt64",
       "Tarnwick.DataDecorator.DDKeyValueListByKeyForInt64BooleanMap",
       "Tarnwick.DataDecorator.DDKeyValueListByKeyForInt64DoubleMap",
       "Tarnwick.DataDecorator.DDKeyValueListByKeyForInt64Int64Map",
       "Tarnwick.DataDecorator.DDKeyValueListByKeyForInt64List",
       "Tarnwick.DataDecorator.DDKeyValueListByKeyForInt64ResourceMap",
       "Tarnwick.DataDecorator.DDKeyValueListByKeyForInt64StringMap",
       "Tarnwick.DataDecorator.DDKeyValueListByKeyForResource",
       "Tarnwick.DataDecorator.DDKeyValueListByKeyForResourceList",
       "Tarnwick.DataDecorator.DDKeyValueListByKeyForString",
       "Tarnwick.DataDecorator.DDKeyValueListByKeyForStringList"});
  DescribeForValueTypes<Typed<DDExtractComplexFieldBase>::For>(
      "Tarnwick.DataDecorator.DDExtractComplexFieldFor",
      {"Tarnwick.DataDecorator.DDExtractComplexField", "Tarnwick.DataDecorator.DDExtractComplexFieldForBoolean",
       "Tarnwick.DataDecorator.DDExtractComplexFieldForBooleanList",
       "Tarnwick.DataDecorator.DDExtractComplexFieldForDouble",
       "Tarnwick.DataDecorator.DDExtractComplexFieldForDoubleList",
       "Tarnwick.DataDecorator.DDExtractComplexFieldForInt64",
       "Tarnwick.DataDecorator.DDExtractComplexFieldForInt64BooleanMap",
       "Tarnwick.DataDecorator.DDExtractComplexFieldForInt64DoubleMap",
       "Tarnwick.DataDecorator.DDExtractComplexFieldForInt64Int64Map",
       "Tarnwick.DataDecorator.DDExtractComplexFieldForInt64List",
       "Tarnwick.DataDecorator.DDExtractComplexFieldForInt64ResourceMap",
       "Tarnwick.DataDecorator.DDExtractComplexFieldForInt64StringMap",
       "Tarnwick.DataDecorator.DDExtractComplexFieldForResource",
       "Tarnwick.DataDecorator.DDExtractComplexFieldForResourceList",
       "Tarnwick.DataDecorator.DDExtractComplexFieldForString",
       "Tarnwick.DataDecorator.DDExtractComplexFieldForStringList"});
}

}  // namespace binding
