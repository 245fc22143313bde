// Orders and sales lines. order.proto says what the members mean.
#pragma once

#include "rules/common.h"
#include "rules/structure/state_record.h"

namespace rules {

struct DSExpressOrderData {
  Ref<Int64> Tid, DeliveryTime;
  Ref<List<Int64>> Tasks;
  // Filled in ascending order of its keys when read from a message.
  Ref<Dictionary<int64_t, Int64>> OutputTidCountMap;
  Ref<Int64> ShippingTime;
  // Tasks is at position 2 and the map at position 3, as they have to be in the message.
  RECORD_FIELDS(Tid, DeliveryTime, Tasks, OutputTidCountMap, ShippingTime)
};
STATE_RECORD(DSExpressOrder, express_order);

struct DSTimeBoundOrderData {
  Ref<Int64> Index, Tid, Count;
  Ref<Boolean> Over;
  RECORD_FIELDS(Index, Tid, Count, Over)
};
STATE_RECORD(DSTimeBoundOrder, time_bound_order);

struct DSTimeBoundOrderChallengeData {
  Ref<Int64> Tid;
  // Each order is a message of its own, read through DSTimeBoundOrder, which is therefore declared
  // first.
  Ref<List<DSTimeBoundOrder>> OrderList;
  Ref<Int64> StartTime, SettleTime, Reward;
  RECORD_FIELDS(Tid, OrderList, StartTime, SettleTime, Reward)
};
STATE_RECORD(DSTimeBoundOrderChallenge, time_bound_order_challenge);

struct DSSellTasklineData {
  Ref<Int64> Id;
  Ref<Boolean> IsActivity;
  // A map here, whereas the Tasks of DSExpressOrder is a plain list.
  Ref<Dictionary<int64_t, Int64>> Tasks;
  RECORD_FIELDS(Id, IsActivity, Tasks)
};
STATE_RECORD(DSSellTaskline, sell_taskline);

}  // namespace rules
