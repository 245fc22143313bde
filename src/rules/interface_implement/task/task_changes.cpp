/*
 * Turns what a commit changed in the task and counter maps into protobuf messages. The Write
 * functions add to a data_sync that the caller owns, while the push functions return messages of
 * their own. All of them start from CommittedChanges, so they give the right answer only while
 * that commit is in progress.
 */
#include "rules/interface_implement/task/task_changes.h"

#include "rules/protobuf/data_sync.pb.h"
#include "rules/protobuf/net_task.pb.h"
#include "rules/structure/task_utility.h"

namespace rules {
namespace {

// A removal counts as well, since the full list written afterwards shows it only by leaving the
// counter out.
bool ChangedInThisCommit(const auto& dictionary) {
  const auto changes = dictionary.CommittedChanges();
  return !changes.written.empty() || !changes.removed.empty();
}

}  // namespace

void WriteCommittedTasks(const TaskMap& tasks, pb::data_sync& sync) {
  const TaskMap::Changes changes = tasks.CommittedChanges();
  for (const auto& [taskTid, instances] : changes.written) {
    // The index creates the entry, so a written tid whose list is empty still goes out, as an
    // empty array.
    pb::data_sync::task_array& array = (*sync.mutable_update_tasks())[taskTid];
    for (const Ref<Task>& task : instances) *array.add_value() = TaskUtility::ToTask(task);
  }
  for (const Tid taskTid : changes.removed) sync.add_delete_tasks(taskTid);
}

void WriteCommittedCounters(const CounterMap& counters, pb::data_sync& sync) {
  // One change sends the whole map: with three counters of which one rose, three entries are
  // written.
  if (!ChangedInThisCommit(counters)) return;
  for (const auto& [counterTid, counter] : counters)
    (*sync.mutable_update_task_counters())[counterTid] = counter->Value();
}

void WriteCommittedDynamicCounters(const DynamicCounterMap& counters, pb::data_sync& sync) {
  if (!ChangedInThisCommit(counters)) return;
  for (const auto& [counterTid, values] : counters) {
    auto& written = *(*sync.mutable_update_task_dynamic_counters())[counterTid].mutable_value();
    for (const auto& [dynamicId, counter] : values) written[dynamicId] = counter->Value();
  }
}

pb::net_task_change CommittedTaskPush(const TaskMap& tasks) {
  pb::net_task_change push;
  // Works on two levels: the outer map names the tids, then each list tells which of its instances
  // changed. An untouched instance beside a changed one is therefore not pushed. A removed
  // instance goes as its uid alone, a written one as the full task.
  for (const auto& [taskTid, instances] : tasks.CommittedChanges().written) {
    const List<Task>::Changes changes = instances->CommittedChanges();
    for (const Ref<Task>& task : changes.removed) (*push.mutable_deletes())[taskTid].add_value(task->Uid());
    for (const Ref<Task>& task : changes.written) *push.add_tasks() = TaskUtility::ToTask(task);
  }
  return push;
}

std::vector<pb::net_counter_change> CommittedCounterPushes(const CounterMap& counters) {
  std::vector<pb::net_counter_change> pushes;
  for (const auto& [counterTid, counter] : counters.CommittedChanges().written) {
    // A plain counter has dynamic id 0: counter 7 at value 3 becomes {7, 0, 3}.
    pushes.push_back(CounterChangeMessage({counterTid, 0, counter->Value()}));
  }
  return pushes;
}

std::vector<pb::net_counter_change> CommittedCounterPushes(const DynamicCounterMap& counters) {
  std::vector<pb::net_counter_change> pushes;
  for (const auto& [counterTid, values] : counters.CommittedChanges().written) {
    // Only the dynamic ids that changed are pushed, each as a message of its own. A removed one
    // has no new value and gives none.
    for (const auto& [dynamicId, counter] : values->CommittedChanges().written) {
      pushes.push_back(CounterChangeMessage({counterTid, dynamicId, counter->Value()}));
    }
  }
  return pushes;
}

// Also builds the client's own counter requests, so a change here affects both directions. The
// trace id keeps its protobuf default.
pb::net_counter_change CounterChangeMessage(const TaskCounterReceiveMessage& change) {
  pb::net_counter_change message;
  message.set_counter_id(change.counterId);
  message.set_dynamic_id(change.dynamicId);
  message.set_value(change.value);
  return message;
}

}  // namespace rules
