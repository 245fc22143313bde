// Entities on their way from a message to the logic runtime; see TarnwickUtility.
#pragma once

#include "orvanta/resource/resource.h"
#include "rules/common.h"
#include "rules/structure/any_value.h"
#include "tarnwick/data_structure/buff.h"

namespace rules {

struct DSBuffData {
  Ref<Int64> Tid, Start, Life;
  RECORD_FIELDS(Tid, Start, Life)
};
STATE_RECORD(DSBuff, buff);

struct DSFlowRunningData {
  Ref<List<Int64>> Indexes;
  Ref<Int64> Start, Duration, SkipDuration, LoopDuration, LoopTimes, ResourceTime;
  Ref<List<Int64>> ResourceTides;
  Ref<Dictionary<int64_t, Int64>> ResourceTidCountMap;
  // Elements are framework resources, built by ResourceUtility::NewResource, and not DSResource
  // records.
  Ref<List<Resource>> Resources, StashResources;
  // A map value cannot be repeated in protobuf, so each inner list travels in a message of one
  // field.
  Ref<Dictionary<int64_t, List<Int64>>> BuffMap;
  RECORD_FIELDS(Indexes, Start, Duration, SkipDuration, LoopDuration, LoopTimes, ResourceTime, ResourceTides,
                ResourceTidCountMap, Resources, StashResources, BuffMap)
};
STATE_RECORD(DSFlowRunning, flow_running);

struct DSEntityData {
  Ref<Int64> Uid, Tid, Index, Parent;
  Ref<List<Int64>> Children;
  Ref<Int64> Owner;
  Ref<List<Int64>> Entities;
  // Values may differ in kind from key to key, since each is a DSAnyValue.
  Ref<Dictionary<int64_t, DSAnyValue>> DynamicProperty;
  Ref<Dictionary<int64_t, DSFlowRunning>> FlowRunning;
  // Qualified because the member has the same name as the type. Its elements come from
  // TarnwickUtility::NewBuff, not from DSBuff.
  Ref<List<tarnwick::Buff>> Buff;
  RECORD_FIELDS(Uid, Tid, Index, Parent, Children, Owner, Entities, DynamicProperty, FlowRunning, Buff)
};
STATE_RECORD(DSEntity, entity);

}  // namespace rules
