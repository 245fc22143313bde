// What a client may ask of the managers. Each commits at most once, and says whether it did. Worker thread.
#pragma once

#include "rules/protobuf/net_logic.pb.h"
#include "rules/protobuf/net_task.pb.h"
#include "server/common.h"

namespace server {

/// All of the flows or none; or, if the request allows it, those that succeed, of which there must be one. The first
/// failure's error is written into `reply`.
bool RunFlows(const pb::net_tarnwick& request, pb::net_tarnwick_back& reply);

/// `command` is CounterAdd or CounterReset.
bool ChangeCounter(int64_t command, const pb::net_counter_change& request);

/// `command` is one of the six task commands. All of the tasks change, or none.
bool ChangeTasks(int64_t command, const pb::net_task_request& request);

}  // namespace server
