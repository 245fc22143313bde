/*
 * Answers questions about tasks from the game's tables and moves tasks between the server, the
 * task manager and data_sync. Most lookups read a table column on the spot; the list of all tasks
 * and the counter targets are cached on first use under the mutex. Requests go to one shared
 * TaskRequests, together with the states in which the command has nothing left to do. Login
 * sections and pushes become tasks through TaskUtility::NewTask before the registered callbacks
 * see them.
 */
#include "rules/interface_implement/task/task_implement.h"

#include "orvanta/task/task_manager.h"
#include "rules/base/data_sync_manager.h"
#include "rules/interface_implement/task/task_changes.h"
#include "rules/interface_implement/task/task_requests.h"
#include "rules/protobuf/login_section.pb.h"
#include "rules/protobuf/net_task.pb.h"
#include "rules/structure/task_utility.h"
#include "rules/table/column_of.h"
#include "rules/table/islands.schema.h"
#include "rules/table/tasks.schema.h"

namespace rules {
namespace {

// Hands out a pointer and a length without copying, so the result relies on the column's storage
// outliving the local handle.
template <class Table>
TaskTids TidsOf(TableArray<int64_t> Table::* column, Tid tid) {
  const TableArray<int64_t> tids = ColumnOf(column, tid);
  return {tids.data(), tids.size()};
}

/// The task that this one is a step or a storage point of, or 0.
Tid OwnerOf(Tid taskTid) {
  // The storage point table is asked only when there is no parent. Of several owners the first
  // counts: parents {7, 9} give 7.
  TaskTids owners = TidsOf(&TaskInfoTable::parent, taskTid);
  if (owners.empty()) owners = TidsOf(&TaskMainStoragePointTable::storage_point_owner, taskTid);
  return owners.empty() ? 0 : owners.front();
}

// OwnerOf gives 0 for a task without an owner, so 0 is passed through as "no island" without a
// table lookup.
Tid IslandOf(Tid taskTid) { return taskTid != 0 ? ColumnOf(&TaskInfoTable::island, taskTid) : 0; }

TaskReceiveMessage ToReceiveMessage(const pb::net_task_change& push) {
  TaskReceiveMessage message;
  for (const pb::task& task : push.tasks()) message.changedList.push_back(TaskUtility::NewTask(task));
  // A protobuf map has no fixed iteration order; sorting makes the deletions arrive in the same
  // order for the same push.
  for (const auto& [taskTid, uids] : SortedByKey(push.deletes())) {
    message.deletedList.Add(taskTid, {uids.value().begin(), uids.value().end()});
  }
  return message;
}

}  // namespace

std::shared_ptr<TaskImplement> TaskImplement::Installed() {
  return std::dynamic_pointer_cast<TaskImplement>(TaskManager::ExternalAction());
}

TaskImplement::TaskImplement() : m_Requests(Make<TaskRequests>()) {}

// The catalogue

TaskTids TaskImplement::AllTaskIds() const {
  std::lock_guard lock(m_Mutex);
  // The view that is returned outlives the lock, which works because the filled vector is not
  // touched again.
  if (m_AllTaskIds.empty()) {
    for (const TaskTable& row : TaskTable::Get()) m_AllTaskIds.push_back(row.tid);
  }
  return m_AllTaskIds;
}

const TaskCounters& TaskImplement::GetTaskCounters(Tid taskTid) const {
  const auto row = TaskTable::Get(taskTid);
  if (!row || row->counter.empty()) return ITaskExternalAction::GetTaskCounters(taskTid);
  // Counters and targets are paired by index. Three counters with two values throw here, before
  // the cache gets an entry, so each later call throws too; two counters with three values pass,
  // and the third value is ignored.
  if (row->counter_value.size() < row->counter.size()) {
    throw base::Error(Format("TaskTable row {0}: counter_value has fewer entries than counter", taskTid));
  }

  std::lock_guard lock(m_Mutex);
  // References to elements of an unordered_map survive a rehash, so this one can be returned and
  // used after the lock is gone, while other tasks are added.
  TaskCounters& counters = m_TaskCountersMap[taskTid];
  if (counters.Empty()) {
    for (int index = 0; index < row->counter.Count(); ++index)
      counters.Set(row->counter[index], row->counter_value[index]);
  }
  return counters;
}

Task::CounterType TaskImplement::GetTaskCounterType(Tid taskTid) const {
  const int64_t relation = ColumnOf(&TaskTable::counter_type, taskTid);
  if (relation == TaskCounterRelationCode::ANY) return Task::CounterType::Any;
  // Any code other than ANY and ALL counts as Total.
  return relation == TaskCounterRelationCode::ALL ? Task::CounterType::All : Task::CounterType::Total;
}

Tid TaskImplement::GetTaskAutoStartOwner(Tid taskTid) const {
  const Tid owner = OwnerOf(taskTid);
  // Complements GetTaskAutoStartCondition, which answers only for an owner on an island. Without
  // an owner the result is 0 whichever way the test goes.
  return IslandOf(owner) == 0 && !GetTaskFront(owner).empty() ? owner : 0;
}

Tid TaskImplement::GetTaskAutoStartCondition(Tid taskTid) const {
  const Tid island = IslandOf(OwnerOf(taskTid));
  if (island == 0) return 0;
  // The area's unlock task takes precedence over the island's own condition: 40 and 12 give 40,
  // while 0 and 12 give 12.
  const Tid unlockTask = ColumnOf(&IslandAreaTable::unlock_task, ColumnOf(&IslandTable::island_area, island));
  return unlockTask != 0 ? unlockTask : ColumnOf(&IslandTable::condition, island);
}

int64_t TaskImplement::GetTaskName(Tid taskTid) const { return ColumnOf(&TaskTable::name, taskTid); }
Tid TaskImplement::GetTaskType(Tid taskTid) const { return ColumnOf(&TaskTable::type, taskTid); }
TaskTids TaskImplement::GetTaskFront(Tid taskTid) const { return TidsOf(&TaskTable::front, taskTid); }
TaskTids TaskImplement::GetTaskNext(Tid taskTid) const { return TidsOf(&TaskTable::next, taskTid); }
TaskTids TaskImplement::GetTaskLimits(Tid taskTid) const { return TidsOf(&TaskTable::limit, taskTid); }
bool TaskImplement::IsResetCounter(Tid taskTid) const { return ColumnOf(&TaskTable::reset_counter, taskTid); }
Tid TaskImplement::GetTaskInput(Tid taskTid) const { return ColumnOf(&TaskTable::input, taskTid); }
Tid TaskImplement::GetTaskOutput(Tid taskTid) const { return ColumnOf(&TaskTable::output, taskTid); }

bool TaskImplement::IsAutoStart(Tid taskTid) const {
  return ColumnOf(&TaskTypeTable::start_type, GetTaskType(taskTid)) == TaskStartTypeCode::AUTO;
}
bool TaskImplement::IsAutoComplete(Tid taskTid) const {
  return ColumnOf(&TaskTypeTable::auto_complete, GetTaskType(taskTid));
}
bool TaskImplement::IsAutoReceive(Tid taskTid) const {
  return ColumnOf(&TaskTypeTable::auto_receive, GetTaskType(taskTid));
}
bool TaskImplement::IsIgnoreLimitToStart(Tid taskTid) const {
  return ColumnOf(&TaskTypeTable::force_start, GetTaskType(taskTid));
}
bool TaskImplement::AllowMultiple(Tid taskTid) const {
  return ColumnOf(&TaskTypeTable::allow_multiple, GetTaskType(taskTid));
}

bool TaskImplement::IsConditionType(Tid taskType) const { return taskType == TaskTypeCode::CONDITION; }
TaskTids TaskImplement::GetTaskTypeLimits(Tid taskType) const { return TidsOf(&TaskTypeTable::limit, taskType); }
int64_t TaskImplement::GetTaskTypeStartTime(Tid taskType) const {
  return ColumnOf(&TaskTypeTable::start_time, taskType);
}
int64_t TaskImplement::GetTaskTypeEndTime(Tid taskType) const { return ColumnOf(&TaskTypeTable::end_time, taskType); }
int64_t TaskImplement::GetTaskTypeLife(Tid taskType) const { return ColumnOf(&TaskTypeTable::life, taskType); }

// The server

void TaskImplement::RequestTaskStart(const TaskKeys& tasks, ResultCallback callback, bool) {
  m_Requests->Send(Cmd::TaskStart, {TaskState::Start}, tasks, callback);
}

void TaskImplement::RequestTaskComplete(const TaskKeys& tasks, ResultCallback callback, bool) {
  // CompleteInput counts as done here as well, so a task in that state needs no request. The
  // reverse does not hold: RequestTaskCompleteInput still sends for a task in Complete.
  m_Requests->Send(Cmd::TaskComplete, {TaskState::Complete, TaskState::CompleteInput}, tasks, callback);
}

void TaskImplement::RequestTaskCompleteInput(const TaskKeys& tasks, ResultCallback callback, bool) {
  m_Requests->Send(Cmd::TaskCompleteInput, {TaskState::CompleteInput}, tasks, callback);
}

void TaskImplement::RequestTaskGiveUp(const TaskKeys& tasks, ResultCallback callback, bool) {
  m_Requests->Send(Cmd::TaskGiveUp, {TaskState::Failure}, tasks, callback);
}

void TaskImplement::RequestTaskOver(const TaskKeys& tasks, ResultCallback callback, bool) {
  m_Requests->Send(Cmd::TaskOver, {TaskState::Over}, tasks, callback);
}

void TaskImplement::RequestTaskDelete(const TaskKeys& tasks, ResultCallback callback) {
  // The empty state matches an instance that the task manager no longer has, so deleting one that
  // is gone counts as done.
  m_Requests->Send(Cmd::TaskDelete, {std::nullopt}, tasks, callback);
}

void TaskImplement::RegisterTaskChange(ChangeCallback callback) {
  Port::TaskChange([callback](const pb::net_task_change& push) { callback(ToReceiveMessage(push)); });
}

RoleKey TaskImplement::GetRole() const {
  std::lock_guard lock(m_Mutex);
  return m_Role;
}

void TaskImplement::Login(const pb::task_login& login, RoleKey role) {
  {
    // The role is set before the tasks are handed over, so GetRole already gives the new one
    // during the callback. The lock must end first: GetRole takes the same mutex, which is not
    // recursive.
    std::lock_guard lock(m_Mutex);
    m_Role = role;
  }
  m_LoginCallback(DataPersistentReadTask(login));
}

Ref<TaskMap> TaskImplement::DataPersistentReadTask(const pb::task_login& login) {
  const Ref<TaskMap> map = TaskMap::New();
  for (const auto& [taskTid, tasks] : SortedByKey(login.tasks_map())) {
    map->SetItem(taskTid, List<Task>::New(tasks.value(), &TaskUtility::NewTask));
  }
  return map;
}

void TaskImplement::DataPersistentWriteTask(const TaskMap& data) {
  if (const Ptr<pb::data_sync> sync = DataSyncManager::OutgoingSync(ExistServer())) WriteCommittedTasks(data, *sync);
}

// Registers the handler during static initialization; the variable exists only for that. The
// instance is looked up at each login instead of being captured, so it can be installed later, and
// a login without one is skipped.
[[maybe_unused]] static const bool s_TakesLoginTasks = DataSyncManager::TakeSections(
    DataSyncManager::SectionOwner::Tasks, [](const DataSyncManager::LoginSections& login) {
      if (const auto owner = TaskImplement::Installed()) owner->Login(login.tasks, {login.serverId, login.roleId});
    });

}  // namespace rules
