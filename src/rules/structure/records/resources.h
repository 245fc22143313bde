// Resources on their way from a message to the framework; see ResourceUtility.
#pragma once

#include "orvanta/resource/resource_container.h"
#include "rules/common.h"
#include "rules/structure/any_value.h"
#include "rules/structure/records/vectors.h"

namespace rules {

struct DSResourceData {
  Ref<Int64> Tid, Uid, Count;
  Ref<Dictionary<int64_t, DSAnyValue>> Extra;
  RECORD_FIELDS(Tid, Uid, Count, Extra)
};
STATE_RECORD(DSResource, resource);

struct DSResourceContainerData {
  Ref<Int64> Capacity;
  Ref<List<Resource>> Resources;
  RECORD_FIELDS(Capacity, Resources)
};
STATE_RECORD(DSResourceContainer, resource_container);

struct DSResourceCurrencyContainerData {
  Ref<Int64> Capacity, Value;
  RECORD_FIELDS(Capacity, Value)
};
STATE_RECORD(DSResourceCurrencyContainer, resource_currency_container);

/// A stack that lies in a scene. Its message must have both the resource and the position.
struct DSSceneResourceData {
  Ref<orvanta::Resource> Resource;
  Ref<DSVector3> Position;
  Ref<Boolean> Drop;
  RECORD_FIELDS(Resource, Position, Drop)
};
STATE_RECORD(DSSceneResource, scene_resource);

}  // namespace rules
