// What the commit in progress did to tasks and counters, as messages. For a participant's Commit at the outermost
// layer.
#pragma once

#include "orvanta/task/counter/task_counter_external_action.h"
#include "rules/common.h"

namespace rules {

namespace pb {
class data_sync;
class net_counter_change;
class net_task_change;
}  // namespace pb

// From a client to its server.

/// Every instance of each tid that changed, and the tids that are gone.
void WriteCommittedTasks(const TaskMap& tasks, pb::data_sync& sync);
/// These two write all the counters if any changed.
void WriteCommittedCounters(const CounterMap& counters, pb::data_sync& sync);
void WriteCommittedDynamicCounters(const DynamicCounterMap& counters, pb::data_sync& sync);

// From a server to its client.

/// Empty if no task changed.
pb::net_task_change CommittedTaskPush(const TaskMap& tasks);
/// The new value of each counter that changed, for reset pushes.
std::vector<pb::net_counter_change> CommittedCounterPushes(const CounterMap& counters);
std::vector<pb::net_counter_change> CommittedCounterPushes(const DynamicCounterMap& counters);

pb::net_counter_change CounterChangeMessage(const TaskCounterReceiveMessage& change);

}  // namespace rules
