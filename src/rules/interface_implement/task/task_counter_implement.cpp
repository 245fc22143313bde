/*
 * Connects the task counters to the tables, the server and the persistent data. Counter events are
 * resolved to a counter tid through the index table and sent as add or reset commands; pushes from
 * the server come back through the registered callbacks. Raising to a maximum is built on reset,
 * with the values still under way kept in a shared record so that a lower request cannot overtake
 * a higher one. Logins fill the counter maps, and commits write their changes into the outgoing
 * data_sync.
 */
#include "rules/interface_implement/task/task_counter_implement.h"

#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "rules/base/data_sync_manager.h"
#include "rules/interface_implement/task/task_changes.h"
#include "rules/interface_implement/task/task_requests.h"
#include "rules/protobuf/login_section.pb.h"
#include "rules/protobuf/net_task.pb.h"
#include "rules/table/counters.schema.h"

namespace rules {
namespace {

using CounterCommand = RequestCommand<pb::net_counter_change, pb::net_task_request_back>;

/// 0 for none.
Tid CounterOf(const CounterEvent& event) { return CounterIndexTable::Get(event.counterType, event.extTypes); }

// `callback` hears the state from the server's reply, or false from the fallback. Both lambdas
// hold their own copy, since they may run after this function has returned.
void SendCounterChange(CounterCommand command, Tid counterId, const CounterEvent& event, ResultCallback callback) {
  command.OrElse(
      CounterChangeMessage({counterId, event.dynamicId, event.value}),
      [callback](const pb::net_task_request_back& reply) { callback(reply.state()); }, [callback] { callback(false); });
}

// `event` is captured by reference, so listeners added after the registration are heard too. The
// object that owns the event must therefore outlive the handler.
Callback<void(const pb::net_counter_change&)> CounterPushHandler(const TaskCounterImplement::PushEvent& event,
                                                                 TaskCounterImplement::ChangeCallback callback) {
  return [&event, callback](const pb::net_counter_change& push) {
    // A listener that throws is logged here, so that the push still reaches `callback` below.
    try {
      event(push.counter_id(), push.dynamic_id(), push.value(), push.trace_id());
    } catch (const std::exception& exception) {
      Log::Error(exception.what());
    }
    callback({push.counter_id(), push.dynamic_id(), push.value()});
  };
}

}  // namespace

/// The values that counters are being raised to, and do not show yet. Any thread.
class PendingMaxima : public RefCounted {
 public:
  /// (counter tid, dynamic id)
  using Key = std::pair<Tid, int64_t>;

  /// Gives the value to send.
  int64_t Raise(Key key, int64_t value) {
    std::lock_guard lock(m_Mutex);
    // try_emplace leaves an existing entry alone, and max then lifts it if needed: with 5 pending,
    // raising to 3 gives 5 and raising to 8 gives 8.
    int64_t& highest = m_Values.try_emplace(key, value).first->second;
    return highest = std::max(highest, value);
  }

  /// Unless a value above `upTo` has been asked for.
  void Forget(Key key, int64_t upTo = std::numeric_limits<int64_t>::max()) {
    std::lock_guard lock(m_Mutex);
    // With the default `upTo` the entry goes whatever its value. Otherwise a newer, higher wish
    // survives: after 5 was sent and 8 asked for, forgetting up to 5 keeps the 8.
    if (const auto found = m_Values.find(key); found != m_Values.end() && found->second <= upTo) m_Values.erase(found);
  }

 private:
  std::mutex m_Mutex;
  // An ordered map, because the standard library has no hash for a pair.
  std::map<Key, int64_t> m_Values;
};

// Reference-counted, since the clean-up after a reply uses the record and may run later than this
// object lives.
TaskCounterImplement::TaskCounterImplement() : m_Maxima(Make<PendingMaxima>()) {}

std::shared_ptr<TaskCounterImplement> TaskCounterImplement::Installed() {
  return std::dynamic_pointer_cast<TaskCounterImplement>(TaskCounterManager::ExternalAction());
}

// The tables

std::span<const Tid> TaskCounterImplement::GetCounters() const {
  std::lock_guard lock(m_Mutex);
  // Filled on the first call that finds rows; an empty table is tried again next time. The result
  // views this vector after the lock is released, so the vector must not change once it is filled.
  if (m_AllCounterIds.empty()) {
    for (const CounterTable& row : CounterTable::Get()) m_AllCounterIds.push_back(row.tid);
  }
  return m_AllCounterIds;
}

Tid TaskCounterImplement::GetCounterType(Tid counterId) const {
  const auto row = CounterTable::Get(counterId);
  // 0 stands for a counter that the table does not have.
  return row ? row->type : 0;
}

bool TaskCounterImplement::IsDynamic(Tid counterType) const {
  const auto row = CounterTypeTable::Get(counterType);
  return row && row->dynamic;
}

std::vector<Tid> TaskCounterImplement::GetCountersByType(Tid counterType, const ExtTypes& extTypes) const {
  const Tid counterId = CounterIndexTable::Get(counterType, extTypes);
  // The index gives one counter at most for a type and its extra types, so the list holds one tid
  // or none.
  return counterId != 0 ? std::vector{counterId} : std::vector<Tid>();
}

// The server

void TaskCounterImplement::RequestClientEventAdd(const CounterEvent& event, ResultCallback callback) {
  const Tid counterId = CounterOf(event);
  // Without a counter, or in a check run, nothing is sent and `callback` is not called.
  if (counterId != 0 && !IsInCheckRun()) SendCounterChange(Cmd::CounterAdd, counterId, event, callback);
}

void TaskCounterImplement::RequestClientEventReset(const CounterEvent& event, ResultCallback callback) {
  const Tid counterId = CounterOf(event);
  if (counterId == 0 || IsInCheckRun()) return;
  // A counter with no value yet equals nothing, so even a reset to 0 is sent for it.
  if (TaskCounterManager::Instance()->ReadCounter(counterId, event.dynamicId) == event.value) return;
  // Otherwise an older maximum would outlive the reset: with 10 pending, a reset to 0 and then a
  // maximum of 3 would send 10.
  m_Maxima->Forget({counterId, event.dynamicId});
  SendCounterChange(Cmd::CounterReset, counterId, event, callback);
}

void TaskCounterImplement::RequestClientEventSetMax(const CounterEvent& event, ResultCallback callback) {
  if (IsInCheckRun()) return;
  const Tid counterId = CounterOf(event);
  if (counterId == 0) {
    // With no counter there is nothing to raise, which counts as success for a type that is not
    // dynamic.
    if (!IsDynamic(event.counterType)) callback(true);
    return;
  }
  // The server knows no maximum, only a reset. The pending value is read first, since it ends up in the counter.
  const PendingMaxima::Key key{counterId, event.dynamicId};
  CounterEvent raised = event;
  // Sends the highest value asked for so far. If the counter shows 4, 9 is under way and 7 is
  // asked for, 9 goes out again, because a 7 arriving after it would set the counter back.
  raised.value = m_Maxima->Raise(key, event.value);
  const std::optional<int64_t> current = TaskCounterManager::Instance()->ReadCounter(counterId, event.dynamicId);
  // The server only sets: a lower value sent on would wipe out the record that the counter holds.
  if (current && *current >= event.value) {
    // Drops the entry that Raise has just made, but not a higher one: with the counter at 10 and 8
    // asked for, an 8 goes while a pending 12 stays.
    m_Maxima->Forget(key, *current);
    return callback(true);
  }

  // Bound to the value sent, so that a higher one asked for in the meantime stays until its own
  // request ends.
  const Action forget(m_Maxima, [maxima = m_Maxima.Get(), key, sent = raised.value] { maxima->Forget(key, sent); });
  // The clean-up is queued whether or not the server accepted, since a refused value must not lift
  // later requests. The lambda uses no member, so it does not need this object when the reply
  // comes.
  SendCounterChange(Cmd::CounterReset, counterId, raised, [=](bool accepted) {
    // Behind the push that brings the value, which may still be waiting for the worker.
    if (const auto threads = ThreadManager::Instance())
      threads->DoEmergency(nullptr, forget, "TaskCounterImplement.SetMax");
    callback(accepted);
  });
}

void TaskCounterImplement::RegisterTaskCounterAdd(ChangeCallback callback) {
  Port::CounterChangeAdd(CounterPushHandler(OnCounterValueAdd, callback));
}

void TaskCounterImplement::RegisterTaskCounterReset(ChangeCallback callback) {
  Port::CounterChangeReset(CounterPushHandler(OnCounterValueChange, callback));
}

void TaskCounterImplement::Login(const pb::task_login& login) {
  // Both maps are complete before the callback gets them, together in one call.
  m_LoginCallback(DataPersistentReadCounter(login), DataPersistentReadDynamicCounter(login));
}

Ref<CounterMap> TaskCounterImplement::DataPersistentReadCounter(const pb::task_login& login) {
  return CounterMap::New(SortedByKey(login.counter_map()));
}

Ref<DynamicCounterMap> TaskCounterImplement::DataPersistentReadDynamicCounter(const pb::task_login& login) {
  const Ref<DynamicCounterMap> map = DynamicCounterMap::New();
  for (const auto& [counterTid, values] : SortedByKey(login.dynamic_counter_map())) {
    // Each tid gets a CounterMap of its own, keyed by dynamic id.
    map->SetItem(counterTid, CounterMap::New(SortedByKey(values.value())));
  }
  return map;
}

void TaskCounterImplement::DataPersistentWriteCounter(const CounterMap& data) {
  // No sync means nothing to write to, and the change is passed over.
  if (const Ptr<pb::data_sync> sync = DataSyncManager::OutgoingSync(ExistServer())) WriteCommittedCounters(data, *sync);
}

void TaskCounterImplement::DataPersistentWriteDynamicCounter(const DynamicCounterMap& data) {
  if (const Ptr<pb::data_sync> sync = DataSyncManager::OutgoingSync(ExistServer()))
    WriteCommittedDynamicCounters(data, *sync);
}

// The owner is looked up when a login arrives, not when this registers, as static initialisation
// runs before any is installed.
[[maybe_unused]] static const bool s_TakesLoginTaskCounters = DataSyncManager::TakeSections(
    DataSyncManager::SectionOwner::TaskCounters, [](const DataSyncManager::LoginSections& login) {
      if (const auto owner = TaskCounterImplement::Installed()) owner->Login(login.tasks);
    });

}  // namespace rules
