/*
 * Converts resources and their two kinds of container between runtime objects, records and
 * protobuf messages, and looks up property defaults and maxima in the tables. A message becomes a
 * resource by way of a DSResource, which is recycled once ToResource has taken what it keeps.
 * Writing needs no record: the message is filled straight from the object. A failing extra is
 * logged and left out, and the rest of the resource still goes through.
 */
#include "rules/structure/resource_utility.h"

#include "orvanta/resource/resource_manager.h"
#include "rules/logic/tables.schema.h"
#include "rules/protobuf/resource.pb.h"
#include "rules/structure/protobuf_utility.h"
#include "rules/structure/through_record.h"
#include "rules/table/resource.schema.h"

namespace rules {
namespace {

/// `column` picks the same column from a row of ResourceTable or of ResourceTypeTable.
int64_t LookUpResourceProperty(Tid resourceTid, int64_t propertyId, auto column) {
  // The resource's own row wins over its types, even when the value found there is 0. `properties`
  // runs parallel to the chosen column: with properties {7, 9}, asking for 9 gives index 1 and so
  // the second value of the column.
  const auto resource = ResourceTable::Get(resourceTid);
  if (!resource) return 0;
  if (const int index = resource->properties.IndexOf(propertyId); index >= 0) return column(*resource)[index];
  for (const Tid typeTid : resource->type) {
    const auto type = ResourceTypeTable::Get(typeTid);
    // A type that has no row counts as one without the property, so the search goes on with the
    // next type.
    if (const int index = type ? type->properties.IndexOf(propertyId) : -1; index >= 0) return column(*type)[index];
  }
  return 0;
}

}  // namespace

Ref<Resource> ResourceUtility::NewResource(const pb::resource& message) {
  return ThroughRecord<DSResource>(message, &ToResource);
}

Ref<Resource> ResourceUtility::ToResource(Ptr<DSResource> record) {
  const DSResourceData& data = record->Members();
  const Ref<Resource> resource = Resource::New(data.Uid->Value(), data.Tid->Value(), data.Count->Value());
  // Stacks made here in an earlier run also come back inside entities and scenes.
  if (const auto inventory = ResourceManager::Instance()) inventory->ReserveUid(resource->Uid());
  resource->ExtraMap()->SetValue(UnwrapAll(*data.Extra, [](int64_t propertyId, int64_t structureId) {
    Log::Error("资源扩展属性[{0}]数据类型[{1}]未被支持！", propertyId, structureId);
  }));
  return resource;
}

pb::resource ResourceUtility::ToResource(Ptr<const Resource> resource) {
  pb::resource message;
  message.set_uid(resource->Uid());
  message.set_tid(resource->Tid());
  message.set_count(resource->Count());
  for (const auto& [propertyId, value] : resource->ExtraMap()) {
    // Declared outside the `try` so that the handler can log it. It is still 0 there when reading
    // the table row is what failed.
    int64_t structureId = 0;
    try {
      structureId = logic::ResourcePropertyTable::Get(propertyId)->structure;
      // Encoding ends before the map is touched, so an extra that throws leaves no empty entry
      // under its id.
      pb::any_value extra = ProtobufUtility::Encode(structureId, value);
      (*message.mutable_extra())[propertyId] = std::move(extra);
    } catch (const Error& error) {
      Log::Error("资源扩展属性[{0}]数据类型[{1}][{2}]配置错误！[{3}]", propertyId, structureId, value->GetTypeInfo(),
                 error.what());
    }
  }
  return message;
}

Ref<ResourceContainer> ResourceUtility::ToResourceContainer(Ptr<DSResourceContainer> record) {
  const DSResourceContainerData& data = record->Members();
  const Ref<ResourceContainer> container = ResourceContainer::New(data.Capacity->Value(), data.Resources->Value());
  // The container has the elements by now. Emptying the record's collection keeps a later
  // recycling of the record away from them.
  data.Resources->Clear();
  return container;
}

pb::resource_container ResourceUtility::ToResourceContainer(Ptr<const ResourceContainer> container) {
  pb::resource_container message;
  message.set_capacity(container->Capacity());
  for (const Ref<Resource>& resource : container->Resources()) *message.add_resources() = ToResource(resource);
  return message;
}

Ref<ResourceCurrencyContainer> ResourceUtility::ToCurrencyContainer(Ptr<DSResourceCurrencyContainer> record) {
  return ResourceCurrencyContainer::New(record->Members().Capacity->Value(), record->Members().Value->Value());
}

pb::resource_currency_container ResourceUtility::ToCurrencyContainer(Ptr<const ResourceCurrencyContainer> container) {
  pb::resource_currency_container message;
  message.set_capacity(container->Capacity());
  // What the container calls its amount travels in the field `value`.
  message.set_value(container->Amount());
  return message;
}

int64_t ResourceUtility::GetPropertyValue(Tid resourceTid, int64_t propertyId) {
  return LookUpResourceProperty(resourceTid, propertyId, [](const auto& row) { return row.values; });
}

int64_t ResourceUtility::GetPropertyMaxValue(Tid resourceTid, int64_t propertyId) {
  return LookUpResourceProperty(resourceTid, propertyId, [](const auto& row) { return row.max_values; });
}

}  // namespace rules
