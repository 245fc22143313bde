// Providers of what an entity holds: its ids, its children and its dynamic properties.
#include "binding/base/data_binding.h"
#include "binding/base/value_types.h"
#include "binding/provider/entity/entity_provider.h"
#include "orvanta/drawer/attributes.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace binding {

class DPEntityTid : public ComputedProvider<Int64> {
  REFLECTED(DPEntityTid);

  Input<Entity> dataProvider;

  int64_t Compute() override { return dataProvider->Tid(); }
};
DESCRIBE(DPEntityTid, "Tarnwick.DataProvider").Relied(FIELD(dataProvider), "Tarnwick对象");

class DPEntityUid : public ComputedProvider<Int64> {
  REFLECTED(DPEntityUid);

  Input<Entity> dataProvider;

  int64_t Compute() override { return dataProvider->Uid(); }
};
DESCRIBE(DPEntityUid, "Tarnwick.DataProvider").Relied(FIELD(dataProvider), "Tarnwick对象");

class DPEntityOwner : public DataProviderOf<Int64> {
  REFLECTED(DPEntityOwner);

  Input<Entity> dataProvider;

  Ref<Object> Initialize() override {
    Watch(dataProvider);
    return dataProvider->Owner();
  }
  void OnValueChange() override { ReDoInitialize(); }
};
DESCRIBE(DPEntityOwner, "Tarnwick.DataProvider").Relied(FIELD(dataProvider), "Tarnwick对象");

/// The elements are the entity's own. A child that came is appended when it is of the kind then; one that went takes
/// the first element of its uid with it.
class DPChildEntityUid : public DataProviderOf<List<Int64>, ChildrenReader> {
  REFLECTED(DPChildEntityUid);

  Ref<Object> Initialize() override {
    auto uids = List<Int64>::New();
    for (const Ref<Int64>& uid : entity->Children()) {
      if (ChildOfKind(ValueOf(uid))) uids->AddItem(uid);
    }
    RegisterCollectionEvent(entity->Children());
    return uids;
  }
  void OnEachItemAdd(const ItemEvent& item) override {
    const Ref<Int64> uid = item.Element<Int64>();
    if (ChildOfKind(ValueOf(uid))) Result()->AddItem(uid);
  }
  void OnEachItemDeleted(const ItemEvent& item) override {
    const int index = Result()->IndexOfValue(ValueOf(item.Element<Int64>()));
    if (index >= 0) Result()->DelItem(index);
  }
};
DESCRIBE(DPChildEntityUid, "Tarnwick.DataProvider");

/// One property of each child. It follows children and properties as they come and go, but not the properties' values.
/// A change of the children, or of a property while empty ones are left out, builds the list again in place; otherwise
/// a property that comes or goes replaces the element of its child.
class DPChildDynamicProperty : public DataProviderOf<List<Object>, ChildrenReader> {
  REFLECTED(DPChildDynamicProperty);

  int64_t propertyTid = 0;
  bool clipNullElement = true;

  Ref<Object> Initialize() override {
    auto properties = List<Object>::New();
    Build(*properties);
    return properties;
  }

  void Build(List<Object>& properties) {
    properties.Clear();
    for (const Ref<Int64>& uid : entity->Children()) {
      const Ref<Entity> child = ChildOfKind(ValueOf(uid));
      if (!child) continue;
      const Ref<PropertyMap>& map = child->DynamicPropertyMap();
      const Ref<Object> property = map->GetItem(propertyTid);
      if (clipNullElement && IsEmptyValue(property)) {
        RegisterCollectionEvent(map);
        continue;
      }
      properties.AddItem(property);
      // A map watched already keeps the position it was first watched with.
      RegisterCollectionEvent(map, Reference::New(properties.Count() - 1));
    }
    RegisterCollectionEvent(entity->Children());
  }

  void OnEachItemAdd(const ItemEvent& item) override { OnItem(item, item.Element()); }
  void OnEachItemDeleted(const ItemEvent& item) override { OnItem(item, nullptr); }

  void OnItem(const ItemEvent& item, Ptr<Object> property) {
    const Ref<Object> source = item.obj.Lock();
    if (Same(source, entity->Children())) return Build(*Result());
    if (!Is<PropertyMap>(source) || item.key.int64Value() != propertyTid) return;
    if (clipNullElement) return Build(*Result());
    if (!item.param.Is<int32_t>()) return;
    List<Object>& properties = *Result();
    const int index = item.param.int32Value();
    // A map of a child that has left may name a position that is gone, or another child's.
    if (index >= properties.Count()) return;
    // Written over, the element there would take the new property's value; it belongs to its entity.
    if (const Ref<Object> held = properties.GetItem(index); held && property && !Same(held, property))
      properties.SetItem(index, nullptr);
    properties.SetItem(index, property);
  }
};
DESCRIBE(DPChildDynamicProperty, "Tarnwick.DataProvider")
    .With(OnePerObject{})
    .Field(FIELD(propertyTid), "动态属性", DynamicPropertyTidAttribute{"childrenEntityTid"})
    .Field(FIELD(clipNullElement), "是否剔除主键列表中的空元素");

/// The runtime's own object for a dynamic property of an entity, or for a global one; none while there is none.
class DPDynamicPropertyBase : public DataProvider {
  REFLECTED(DPDynamicPropertyBase);

  bool isGlobal = false;
  EntityInput entity;
  int64_t entityLevel = 1;
  int64_t propertyTid = 0;

  void GetDataProviderRelied(ProviderList& list) override {
    if (!isGlobal) list.push_back(entity);
  }

  Ref<Object> Initialize() override {
    const Ref<PropertyMap> properties = Properties();
    if (!properties) return nullptr;
    RegisterCollectionEvent(properties);
    Ref<Object> property = properties->GetItem(propertyTid);
    if (property && !Type().IsInstance(property.Get())) {
      Log::Error("动态属性[{0}, {1}]不是类型[{2}][{3}]", propertyTid, property->GetTypeInfo(), Type(),
                 DataLogic::GetPath(this));
    }
    return RequireValueType(property, Type());
  }
  void OnEachItemAdd(const ItemEvent& item) override { OnPropertyCameOrWent(item); }
  void OnEachItemDeleted(const ItemEvent& item) override { OnPropertyCameOrWent(item); }

  void OnPropertyCameOrWent(const ItemEvent& item) {
    if (item.key.int64Value() == propertyTid) ReDoInitialize();
  }
  Ref<PropertyMap> Properties() const {
    if (isGlobal) return TarnwickManager::Instance() ? TarnwickManager::Instance()->GetDynamicProperties() : nullptr;
    const Ref<Entity> target = entity.Provider()->GetEntity(entityLevel);
    return target ? target->DynamicPropertyMap() : nullptr;
  }
};
DESCRIBE(DPDynamicPropertyBase, "Tarnwick.DataProvider")
    .Field(FIELD(isGlobal), "是否是全局动态属性")
    .Field(FIELD(entity), "对象信息数据提供器", HideInspectorDrawerAttribute("isGlobal", {true}))
    .Field(FIELD(entityLevel), "对象层级", IntegerPopupAttribute{1, 10},
           HideInspectorDrawerAttribute("isGlobal", {true}))
    .Field(FIELD(propertyTid), "动态属性", DynamicPropertyTidAttribute{"entity", "entityLevel", "isGlobal"});

ON_LOAD(DynamicProperties) {
  DescribeForValueTypes<Typed<DPDynamicPropertyBase>::For>(
      "Tarnwick.DataProvider.DPDynamicPropertyFor",
      {"Tarnwick.DataProvider.DPDynamicProperty", "Tarnwick.DataProvider.DPDynamicPropertyForBoolean",
       "Tarnwick.DataProvider.DPDynamicPropertyForBooleanList", "Tarnwick.DataProvider.DPDynamicPropertyForDouble",
       "Tarnwick.DataProvider.DPDynamicPropertyForDoubleList", "Tarnwick.DataProvider.DPDynamicPropertyForInt64",
       "Tarnwick.DataProvider.DPDynamicPropertyForInt64BooleanMap",
       "Tarnwick.DataProvider.DPDynamicPropertyForInt64DoubleMap",
       "Tarnwick.DataProvider.DPDynamicPropertyForInt64Int64Map", "Tarnwick.DataProvider.DPDynamicPropertyForInt64List",
       "Tarnwick.DataProvider.DPDynamicPropertyForInt64ResourceMap",
       "Tarnwick.DataProvider.DPDynamicPropertyForInt64StringMap", "Tarnwick.DataProvider.DPDynamicPropertyForResource",
       "Tarnwick.DataProvider.DPDynamicPropertyForResourceList", "Tarnwick.DataProvider.DPDynamicPropertyForString",
       "Tarnwick.DataProvider.DPDynamicPropertyForStringList"});
}

}  // namespace binding
