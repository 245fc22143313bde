/*
 * Runs the task and counter managers on in-memory tables and records what they ask of a server.
 * Install hands a shared object to a manager, whose registrations fill the callbacks that Login
 * and Count call later, so LogIn starts the singletons before it logs anything in. Task requests
 * become lines of text, and their answer waits in `reply` until a test calls it.
 */
#include "support/orvanta/memory_tasks.h"

namespace orvanta {

std::shared_ptr<MemoryCounters> MemoryCounters::Install() {
  auto counters = std::make_shared<MemoryCounters>();
  TaskCounterManager::SetExternalAction(counters);
  return counters;
}

void MemoryCounters::Note(std::string_view operation, const CounterEvent& event) {
  requests.push_back(Format("{0} {1}/{2} {3}", operation, event.counterType, event.dynamicId, event.value));
}

std::shared_ptr<MemoryTasks> MemoryTasks::Install() {
  auto catalogue = std::make_shared<MemoryTasks>();
  TaskManager::SetExternalAction(catalogue);
  return catalogue;
}

void MemoryTasks::Login(const std::vector<Ref<Task>>& instances) {
  // A row added after this is found by RowOf at once, but AllTaskIds does not list it until the
  // next login.
  m_AllTaskIds = rows.Keys();
  const auto map = TaskMap::New();
  for (const Ref<Task>& task : instances) {
    // Instances that share a tid go into one list, in the order given: 8/1, 7/0, 8/2 makes a list
    // of two for 8 and of one for 7.
    if (!map->ContainsKey(task->Tid())) map->SetItem(task->Tid(), List<Task>::New());
    map->GetItem(task->Tid())->AddItem(task);
  }
  login(map);
}

const MemoryTasks::Row& MemoryTasks::RowOf(Tid tid) const {
  // Static because a reference to it is returned, which GetTaskCounters passes on: a tid without a
  // row reads as type 0, no counters and every flag false.
  static const Row kUnknown;
  const Row* row = rows.Find(tid);
  return row ? *row : kUnknown;
}

const MemoryTasks::Type& MemoryTasks::TypeOf(Tid type) const {
  static const Type kUnknown;
  const Type* row = types.Find(type);
  return row ? *row : kUnknown;
}

void MemoryTasks::Note(std::string target, const TaskKeys& keys, ResultCallback done) {
  for (const auto& [tid, uid] : keys) target += Format(" {0}/{1}", tid, uid);
  requests.push_back(std::move(target));
  // A second request before the first is answered replaces its callback, though both texts stay in
  // `requests`.
  reply = done;
}

Ref<Task> MakeTask(Tid tid, TaskState state, Uid uid) {
  Ref<Task> task = Task::New(tid, state);
  if (uid != 0) task->SetUid(uid);
  return task;
}

std::vector<Ref<Task>> StartedTasks(std::initializer_list<Tid> tids, const std::vector<Tid>& over) {
  std::vector<Ref<Task>> tasks;
  for (const Tid tid : tids) {
    tasks.push_back(MakeTask(tid, std::ranges::find(over, tid) != over.end() ? TaskState::Over : TaskState::Start));
  }
  return tasks;
}

std::string TasksText() {
  std::string text;
  for (const auto& [tid, instances] : TaskManager::Instance()->GetTaskMap()) {
    for (const Ref<Task>& task : instances) {
      const std::string uid = task->GetUid() ? Format("/{0}", task->Uid()) : "";
      text += Format("{0}{1}{2}:{3}", text.empty() ? "" : " ", tid, uid, EnumName(task->GetState()));
    }
  }
  return text;
}

void TaskTest::LogIn(const std::vector<Ref<Task>>& instances, const CountMap& counterValues, const CountMap& holdings) {
  // Later calls skip the start and only log in again.
  if (!tasks) {
    // Put in front, so that the test's own singletons are created after these four.
    singletons.insert(singletons.begin(), {&TypeOf<TransactionManager>(), &TypeOf<ResourceManager>(),
                                           &TypeOf<TaskCounterManager>(), &TypeOf<TaskManager>()});
    Start(singletons);
    tasks = TaskManager::Instance();
  }
  OnWorker([&] {
    inventory->Login(holdings);
    counters->Login(counterValues);
  });
  Settle();  // or the watcher would hear of the inventory's arrival, or not, by chance
  OnWorker([&] { catalogue->Login(instances); });
  Settle();
}

void TaskTest::Count(Tid counterTid, int64_t amount, int64_t dynamicId) {
  // Empty until the counter manager registers it, so LogIn must come first.
  counters->pushAdd({counterTid, dynamicId, amount});
  Settle();
}

}  // namespace orvanta
