#pragma once

#include "rules/common.h"
#include "rules/structure/records/resources.h"

namespace rules {

/// Between resources and their messages ("rules/protobuf/resource.pb.h"). It hides `orvanta::ResourceUtility`, the
/// arithmetic of stacks. What is made from a record takes over the record's elements, and leaves its collections empty.
class ResourceUtility {
 public:
  /// An extra of an unknown kind is logged and dropped.
  static Ref<Resource> NewResource(const pb::resource& message);
  static constexpr auto ResourceNewCallback = &NewResource;
  static Ref<Resource> ToResource(Ptr<DSResource> record);
  /// An extra that does not fit its ResourcePropertyTable row is logged and left out.
  static pb::resource ToResource(Ptr<const Resource> resource);

  static Ref<ResourceContainer> ToResourceContainer(Ptr<DSResourceContainer> record);
  static pb::resource_container ToResourceContainer(Ptr<const ResourceContainer> container);

  static Ref<ResourceCurrencyContainer> ToCurrencyContainer(Ptr<DSResourceCurrencyContainer> record);
  static pb::resource_currency_container ToCurrencyContainer(Ptr<const ResourceCurrencyContainer> container);

  // An extra's default and its maximum: from the resource's own row, else from the first of its types that has the
  // property, else 0.
  static int64_t GetPropertyValue(Tid resourceTid, int64_t propertyId);
  static int64_t GetPropertyMaxValue(Tid resourceTid, int64_t propertyId);
};

}  // namespace rules
