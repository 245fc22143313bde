#pragma once

#include "orvanta/task/task_external_action.h"
#include "rules/common.h"
#include "rules/network/commands.h"

namespace rules {

/// Whether the caller is a flow that is only being tried out, and so must not reach the server.
bool IsInCheckRun();

/// The task requests in flight: at most one for each command and instance. Each waits until the server has confirmed
/// the client's own changes, and each is answered, however it fails. Any thread.
class TaskRequests : public RefCounted {
 public:
  using Command = RequestCommand<pb::net_task_request, pb::net_task_request_back>;
  /// The states in which the command has nothing left to do. Nothing stands for an instance that does not exist.
  using DoneStates = std::initializer_list<std::optional<TaskState>>;

  /// Calls back on the main thread, for each task: with true if it is done, and with the verdict on the request that
  /// names it, be that an earlier one. If any task needs a request, that names those that are done as well.
  /// A check run, and a call with an unknown tid, get one true and send nothing.
  void Send(Command command, DoneStates done, const TaskKeys& tasks, const ResultCallback& callback);

 private:
  void Transmit(Command command, const TaskKeys& tasks);
  void Answer(int64_t cmd, const TaskKeys& tasks, bool accepted);

  std::mutex m_Mutex;
  /// By command and instance.
  std::map<std::pair<int64_t, TaskKey>, std::vector<ResultCallback>> m_RequestCallbackMap;
};

}  // namespace rules
