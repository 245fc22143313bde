// Decorators whose value is an object found in a map, a list or a record: that very object, so its changes show
// through. Each comes in one class for every value type, and those differ only in their Type.
#include "binding/base/value_types.h"
#include "binding/decorator/decorator.h"

namespace binding {

class DDMapValueBase : public DecoratorFrom<ICollectionDictionary> {
  REFLECTED(DDMapValueBase);

  Input<ICollectionDictionary> dataProvider;
  Input<> keyDataProvider;

  Ref<Object> Initialize() override {
    Watch(keyDataProvider);
    WatchItems(dataProvider);
    return RequireValueType(dataProvider->Value().TryGetValue(keyDataProvider->GetValue()), Type());
  }
  void OnValueChange() override { ReDoInitialize(); }
  void OnEachItemAdd(const ItemEvent& item) override {
    if (item.key.GetValue().Equals(keyDataProvider->GetValue())) ReDoInitialize();
  }
  void OnEachItemDeleted(const ItemEvent& item) override { OnEachItemAdd(item); }
};
DESCRIBE(DDMapValueBase, "Tarnwick.DataDecorator").Relied(FIELD(dataProvider)).Relied(FIELD(keyDataProvider));

class DDMapValueFirstValueBase : public DecoratorFrom<ICollectionDictionary> {
  REFLECTED(DDMapValueFirstValueBase);

  Input<ICollectionDictionary> dataProvider;

  Ref<Object> Initialize() override {
    WatchItems(dataProvider);
    const auto entries = dataProvider->Items();
    return entries->empty() ? nullptr : RequireValueType(entries->front().element, Type());
  }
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

  Ref<Object> Initialize() override {
    WatchItems(keysDataProvider);
    Watch(keyDataProvider);
    LookUp();
    return m_Found && m_Found->Life() == m_FoundLife ? m_Found : nullptr;
  }
  void OnValueChange() override {
    if (LookUp()) ReDoInitialize();
  }
  void OnEachItemAdd(const ItemEvent& item) override {
    if (AreEqual(item.Element(), keyDataProvider.Value())) OnValueChange();
  }
  void OnEachItemDeleted(const ItemEvent& item) override {
    Same(item.Element(), m_FoundKey) ? OnValueChange() : OnEachItemAdd(item);
  }

  bool LookUp() {
    const int index = keysDataProvider->GetItemIndex(keyDataProvider.Value());
    if (index < 0) return false;
    if (index >= valuesDataProvider->Count()) ThrowBadIndex(index, valuesDataProvider->Count());
    const Ref<Object> value = valuesDataProvider->GetItem(index);
    m_Found = Is<List<Object>>(value) ? value : RequireValueType(value, Type());
    m_FoundLife = value ? value->Life() : 0;
    m_FoundKey = keysDataProvider->GetItem(index);
    return true;
  }

  Ref<Object> m_Found;
  int32_t m_FoundLife = 0;
  /// Known by identity, since a deleted key may be recycled before its event is heard.
  Ref<Object> m_FoundKey;
};
DESCRIBE(DDKeyValueListByKeyBase, "Tarnwick.DataDecorator")
    .Relied(FIELD(keysDataProvider))
    .Relied(FIELD(valuesDataProvider))
    .Relied(FIELD(keyDataProvider));

class DDExtractComplexFieldBase : public DecoratorFrom<Object> {
  REFLECTED(DDExtractComplexFieldBase);

  Input<> dataProvider;
  std::string valuePath;

  Ref<Object> Initialize() override { return RequireValueType(dataProvider->GetMember(valuePath), Type()); }
};
DESCRIBE(DDExtractComplexFieldBase, "Tarnwick.DataDecorator")
    .Relied(FIELD(dataProvider))
    .Field(FIELD(valuePath), ComplexFieldPathAttribute{"dataProvider"});

ON_LOAD(Lookups) {
  DescribeForValueTypes<Typed<DDMapValueBase>::For>("Tarnwick.DataDecorator.DDMapValue");
  DescribeForValueTypes<Typed<DDMapValueFirstValueBase>::For>("Tarnwick.DataDecorator.DDMapValueFirstValue");
  DescribeForValueTypes<Typed<DDKeyValueListByKeyBase>::For>("Tarnwick.DataDecorator.DDKeyValueListByKey");
  DescribeForValueTypes<Typed<DDExtractComplexFieldBase>::For>("Tarnwick.DataDecorator.DDExtractComplexField");
}

}  // namespace binding
