// A task on its way from a message to the framework; see TaskUtility.
#pragma once

#include "rules/common.h"
#include "rules/structure/any_value.h"

namespace rules {

struct DSTaskData {
  Ref<Int64> Tid, State;
  Ref<Dictionary<int64_t, Int64>> StartValue;
  Ref<Dictionary<int64_t, DSAnyValue>> Extra;
  RECORD_FIELDS(Tid, State, StartValue, Extra)
};
STATE_RECORD(DSTask, task);

}  // namespace rules
