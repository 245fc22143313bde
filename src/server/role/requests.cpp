/*
 * Checks a client's flows, counter changes and task changes against the tables, then hands them to
 * the managers. Flows and tasks run inside one TransactionScope per request, and returning before
 * its Commit gives up what the earlier items did. Drops noted in LaidDrops are outside that
 * transaction, so a failed flow's drops are cut back separately.
 */
#include "server/role/requests.h"

#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/task_manager.h"
#include "rules/network/commands.h"
#include "rules/structure/protobuf_utility.h"
#include "rules/table/counters.schema.h"
#include "rules/table/tasks.schema.h"
#include "server/role/laid_drops.h"
#include "tarnwick/runtime/compute_unit.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/logic.schema.h"

namespace server {
namespace {

/// They run once, when the role is made.
bool IsStartupFlow(Tid flowTid) {
  return std::ranges::any_of(StartupTable::Get(),
                             [flowTid](const StartupTable& row) { return row.flowTid == flowTid; });
}

bool RunOneFlow(const pb::net_tarnwick_single& flow) {
  if (IsStartupFlow(flow.flow_id())) return false;
  RequestParams params;
  for (const auto& [unitTid, values] : SortedByKey(flow.parameter())) {
    for (const pb::any_value& value : values.value()) params[unitTid].push_back(SerializeMessage(value));
  }
  // The client asks for a suspended flow when its wait is over, also for one that it may not start.
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  const Ref<Entity> entity = logic->GetEntity(flow.entity_uid());
  // A flow already in the entity's running map is being resumed, so the client check is skipped
  // for it; a fresh start still has to pass it.
  const bool resumes = entity && entity->FlowRunningMap()->ContainsKey(flow.flow_id());
  const size_t drops = LaidDrops::Count();
  if (logic->DoNow(flow.entity_uid(), flow.flow_id(), std::move(params), {.ignoreClientCheck = resumes})) return true;
  LaidDrops::ForgetSince(drops);
  return false;
}

void WriteFlowError(const FlowError& error, pb::net_tarnwick_back& reply) {
  reply.set_error_flow(error.flowId);
  reply.set_error(error.errorId);
  for (const Any& param : error.params) {
    // One that cannot travel keeps its place.
    pb::any_value& message = *reply.add_error_parameter();
    // A null parameter leaves its added message blank, so later parameters keep their positions.
    if (const Ref<Object> value = Object::FromObject(param)) {
      message = ProtobufUtility::ToAny(ProtobufUtility::ToCode(value), value).value_or(message);
    }
  }
}

bool ChangeOneTask(int64_t command, Tid tid, Uid uid) {
  TaskManager& tasks = *TaskManager::Instance();
  switch (command) {
    case Cmd::TaskStart.id:
      return tasks.Start(tid);
    case Cmd::TaskComplete.id:
      return tasks.Complete(tid, uid);
    case Cmd::TaskCompleteInput.id:
      return tasks.CompleteInput(tid, uid);
    case Cmd::TaskOver.id:
      return tasks.Over(tid, uid);
    case Cmd::TaskGiveUp.id:
      return tasks.GiveUp(tid, uid);
    default:
      // Any command without a case above ends up deleting the task, so a new command needs its own
      // case.
      return tasks.Delete(tid, uid);
  }
}

}  // namespace

bool RunFlows(const pb::net_tarnwick& request, pb::net_tarnwick_back& reply) {
  TransactionScope transaction;
  int failures = 0;
  for (const pb::net_tarnwick_single& flow : request.requests()) {
    // Clears an error left by an earlier flow, which would otherwise be reported as this one's.
    ComputeUnit::ExtractError();
    if (RunOneFlow(flow)) continue;
    // A refused start-up flow leaves no error to extract, so the reply then carries just its flow
    // id.
    if (failures++ == 0) WriteFlowError(ComputeUnit::ExtractError().value_or(FlowError{flow.flow_id()}), reply);
    // With partial failure allowed, two failures out of three still commit the third flow; a third
    // failure makes the counts equal and nothing is committed. A request without flows skips the
    // loop and succeeds.
    if (!request.allow_partial_failure() || failures == request.requests_size()) return false;
  }
  transaction.Commit(/*requireSync=*/false);
  return true;
}

bool ChangeCounter(int64_t command, const pb::net_counter_change& request) {
  const TaskCounterReceiveMessage change{request.counter_id(), request.dynamic_id(), request.value()};
  if (!CounterTable::Get(change.counterId)) return false;
  // A dynamic counter needs a nonzero dynamic id and a plain one needs 0: a plain counter sent
  // with id 5 compares false with true and is refused.
  if (TaskCounterManager::ExternalAction()->IsDynamicCounter(change.counterId) != (change.dynamicId != 0)) return false;
  TaskCounterManager& counters = *TaskCounterManager::Instance();
  command == Cmd::CounterAdd.id ? counters.OnTaskCounterAdd(change) : counters.OnTaskCounterReset(change);
  return true;
}

bool ChangeTasks(int64_t command, const pb::net_task_request& request) {
  if (request.tid_size() != request.uid_size()) return false;
  TransactionScope transaction;
  for (int i = 0; i < request.tid_size(); ++i) {
    // If the third of three tasks is unknown or refused, the first two are given up with it.
    if (!TaskTable::Get(request.tid(i)) || !ChangeOneTask(command, request.tid(i), request.uid(i))) return false;
  }
  transaction.Commit(/*requireSync=*/false);
  return true;
}

}  // namespace server
