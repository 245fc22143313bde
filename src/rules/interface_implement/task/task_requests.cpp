/*
 * Merges task requests so that a command already in flight for an instance is joined, not sent
 * again. Send sorts the tasks into pending, done and open ones under the mutex, Transmit sends the
 * request after the client's own changes, and Answer removes the pending entries and passes the
 * verdict to whoever waits on them.
 */
#include "rules/interface_implement/task/task_requests.h"

#include "orvanta/task/task_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "rules/base/data_sync_manager.h"
#include "rules/protobuf/net_task.pb.h"
#include "rules/table/tasks.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace rules {
namespace {

bool IsDone(TaskKey key, TaskRequests::DoneStates done) {
  const Ref<Task> task = TaskManager::Instance()->GetTask(key.tid, key.uid);
  // A missing task compares as nullopt, so it is done only for a command that lists nullopt among
  // its states.
  return std::ranges::count(done, task ? std::optional(task->GetState()) : std::nullopt) > 0;
}

void Accept(const ResultCallback& callback) {
  if (callback)
    ThreadManager::Instance()->DoInMainThread(nullptr, [callback] { callback(true); }, "TaskImplement.Request");
}

}  // namespace

bool IsInCheckRun() {
  const auto threads = ThreadManager::Instance();
  const auto logic = TarnwickManager::Instance();
  return threads && threads->IsWorkerThread() && logic && logic->CheckState();
}

void TaskRequests::Send(Command command, DoneStates done, const TaskKeys& tasks, const ResultCallback& callback) {
  const auto isUnknown = [](TaskKey key) { return !TaskTable::Get(key.tid); };
  // An empty list passes this test outside a check run and then ends without any callback.
  if (IsInCheckRun() || std::ranges::any_of(tasks, isUnknown)) return Accept(callback);

  std::unique_lock lock(m_Mutex);
  const auto isPending = [&](TaskKey key) { return m_RequestCallbackMap.contains({command.id, key}); };
  const auto join = [&](TaskKey key) {
    std::vector<ResultCallback>& waiting = m_RequestCallbackMap[{command.id, key}];
    if (std::ranges::count(waiting, callback) == 0) waiting.push_back(callback);
  };

  int doneCount = 0;
  bool needsServer = false;
  for (const TaskKey key : tasks) {
    if (isPending(key)) {
      join(key);
    } else if (IsDone(key, done)) {
      ++doneCount;
    } else {
      needsServer = true;
    }
  }

  // Once one instance needs the server, the request names every instance that nobody has asked for yet, those that
  // are done included, each once; the callback then hears the verdict for each of them as well.
  TaskKeys sent;
  // With A done, B open and C pending, A and B are sent: the callback hears true for A at once,
  // then the verdict for A and B, and C's from the earlier request. Joining makes a key pending,
  // so a duplicate in the list is skipped.
  for (const TaskKey key : tasks) {
    if (!needsServer || isPending(key)) continue;
    sent.push_back(key);
    join(key);
  }
  // Answer takes this mutex too, so it is released before anything that can lead there.
  lock.unlock();

  for (int i = 0; i < doneCount; ++i) Accept(callback);
  if (needsServer) Transmit(command, sent);
}

void TaskRequests::Transmit(Command command, const TaskKeys& tasks) {
  pb::net_task_request request;
  for (const auto& [tid, uid] : tasks) {
    request.add_tid(tid);
    request.add_uid(uid);
  }
  const auto answer = [this, cmd = command.id, tasks](bool accepted) { Answer(cmd, tasks, accepted); };
  // A failure has to reach Answer as well: an entry left in the map would make later calls join a
  // request that is over.
  const Action fail(this, [answer] { answer(false); });
  const Action send(this, [=, this] {
    const auto onReply = [answer](const pb::net_task_request_back& reply) { answer(reply.state()); };
    const auto showNothing = [] {};
    command.OrElse(request, {this, onReply}, fail, showNothing);
  });
  // A change that arrived after the request would undo what the task has taken or granted.
  const Ptr<DataSyncManager> sync = DataSyncManager::Instance();
  sync ? sync->AfterSync(send, fail) : send();
}

void TaskRequests::Answer(int64_t cmd, const TaskKeys& tasks, bool accepted) {
  std::vector<ResultCallback> callbacks;
  {
    std::lock_guard lock(m_Mutex);
    for (const TaskKey key : tasks) {
      // Extracting ends the pending state before the callbacks run, so one that calls Send again
      // starts a new request.
      if (const auto pending = m_RequestCallbackMap.extract({cmd, key})) {
        std::ranges::copy(pending.mapped(), std::back_inserter(callbacks));
      }
    }
  }
  for (const ResultCallback& callback : callbacks) Guarded([&] { callback(accepted); });
}

}  // namespace rules
