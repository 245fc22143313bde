/*
 * Holds the counters' values in two maps, plain ones by tid and dynamic ones by tid and id. A call
 * that names a counter type goes through Change, which either sends a request to the server or
 * picks the counters itself; a push names one counter. Both local routes meet in ChangeLocally,
 * which brings the work to the worker, where Apply does it in one transaction. The outermost
 * commit then hands the maps to the external action. A login replaces the maps' contents and
 * subscribes to the values, whose changes go out through OnCounterChange.
 */
#include "orvanta/task/counter/task_counter_manager.h"

#include "orvanta/thread/thread_manager.h"

namespace orvanta {

DESCRIBE(TaskCounterManager, "Orvanta.Task.Counter");

// The header declares these extern, so the definitions that its users link against have to be made
// here.
template class Collection<Tid, CounterMap, ICollectionDictionary>;
template class Dictionary<Tid, CounterMap>;

namespace {

// Atomic, so that a caller on any thread gets its own shared_ptr and keeps the action alive while
// another one is installed. Its destructor never runs, so threads still going at exit can read it.
[[clang::no_destroy]] std::atomic<std::shared_ptr<ITaskCounterExternalAction>> s_CounterAction;

/// Logs it when the counter is known to be a plain one.
bool MayHaveDynamicValues(Tid counterTid, std::string_view complaint) {
  const auto action = TaskCounterManager::ExternalAction();
  if (!action || action->IsDynamicCounter(counterTid)) return true;
  Log::Error(complaint, counterTid);
  return false;
}

constexpr std::string_view kNoDynamicValue = "计数器[{0}]是不是动态类型计数器！";
constexpr std::string_view kNoSuchCounter = "计数器[{0}]不存在！";

}  // namespace

// What tells adding, resetting and raising apart: `rule` gives the new number for a local change,
// `request` is the server call that takes its place.
struct TaskCounterManager::Operation {
  int64_t (*rule)(int64_t current, int64_t value);
  void (ITaskCounterExternalAction::*request)(const CounterEvent&, ResultCallback);
  ProfilerTag tag;
  /// For using the plain form on a dynamic type.
  std::string_view misuse;
};

// The floor is applied after the sum: 3 with -5 added gives -2, which is stored as 0.
const TaskCounterManager::Operation TaskCounterManager::kAdd{
    [](int64_t current, int64_t value) { return std::max<int64_t>(SaturatingAdd(current, value), 0); },
    &ITaskCounterExternalAction::RequestClientEventAdd, "TaskCounterManager.AddInternal",
    "计数器类型[{0}]是动态类型计数器类型，需要使用动态计数器的接口增加计数器值！"};

const TaskCounterManager::Operation TaskCounterManager::kReset{
    [](int64_t, int64_t value) { return value; }, &ITaskCounterExternalAction::RequestClientEventReset,
    "TaskCounterManager.ResetInternal", "计数器类型[{0}]是动态类型计数器类型，需要使用动态计数器的接口设置计数器值！"};

const TaskCounterManager::Operation TaskCounterManager::kSetMax{
    [](int64_t current, int64_t value) { return std::max(current, value); },
    &ITaskCounterExternalAction::RequestClientEventSetMax, "TaskCounterManager.SetMaxInternal",
    "计数器类型[{0}]是动态类型计数器类型，需要使用动态计数器的接口设置计数器值最大值！"};

std::shared_ptr<ITaskCounterExternalAction> TaskCounterManager::ExternalAction() { return s_CounterAction; }

void TaskCounterManager::SetExternalAction(std::shared_ptr<ITaskCounterExternalAction> action) {
  s_CounterAction = std::move(action);
}

// Without an action the maps are still registered, but no push or login reaches this object, and
// nothing hooks up the callbacks later.
void TaskCounterManager::Initialize() {
  TransactionManager::Instance()->Register(this, m_CounterMap);
  TransactionManager::Instance()->Register(this, m_DynamicCounterMap);
  const auto action = ExternalAction();
  if (!action) return;
  action->RegisterTaskCounterAdd({this, &Self::OnTaskCounterAdd});
  action->RegisterTaskCounterReset({this, &Self::OnTaskCounterReset});
  action->OnLogin({this, &Self::OnLogin});
}

void TaskCounterManager::Shutdown() {
  {
    // Subscriptions go first, so that emptying the maps is not reported as changes.
    std::lock_guard lock(m_SubscriptionsMutex);
    m_Subscriptions.clear();
  }
  m_CounterMap->Clear();
  m_DynamicCounterMap->Clear();
}

void TaskCounterManager::DataPersistent() {
  // With one transaction inside another, the inner commit sees layer 2 and returns; the outer sees
  // 1 and writes once for both.
  if (TransactionManager::Instance()->Layer() > 1) return;
  const auto action = ExternalAction();
  if (!action) return;
  action->DataPersistentWriteCounter(*m_CounterMap);
  action->DataPersistentWriteDynamicCounter(*m_DynamicCounterMap);
}

// Reading

Ref<Int64> TaskCounterManager::GetCounter(Tid counterTid) const {
  if (Ref<Int64> counter = m_CounterMap->GetItem(counterTid)) return counter;
  const auto action = ExternalAction();
  Log::Error(action && action->IsDynamicCounter(counterTid)
                 ? "计数器[{0}]是动态类型计数器，需要使用动态计数器的接口获取计数器信息！"
                 : kNoSuchCounter,
             counterTid);
  return nullptr;
}

Ref<CounterMap> TaskCounterManager::GetCounters(Tid counterTid) const {
  if (!MayHaveDynamicValues(counterTid, "计数器[{0}]不是动态类型计数器！")) return nullptr;
  Ref<CounterMap> counters = m_DynamicCounterMap->GetItem(counterTid);
  if (!counters) Log::Error(kNoSuchCounter, counterTid);
  return counters;
}

Ref<Int64> TaskCounterManager::GetCounter(Tid counterTid, int64_t dynamicId) {
  if (dynamicId == 0) return GetCounter(counterTid);
  if (Ref<Int64> counter = FindDynamic(counterTid, dynamicId)) return counter;
  if (!MayHaveDynamicValues(counterTid, kNoDynamicValue)) return nullptr;

  // A counter known to be plain has been turned away by now, so it does not get a dynamic map. The
  // value is looked up again at the end, so that the caller holds the object that is in the map.
  if (!m_DynamicCounterMap->ContainsKey(counterTid)) m_DynamicCounterMap->SetItem(counterTid, CounterMap::New());
  m_DynamicCounterMap->GetItem(counterTid)->SetItem(dynamicId, Int64::New());
  return FindDynamic(counterTid, dynamicId);
}

std::optional<int64_t> TaskCounterManager::ReadCounter(Tid counterTid, int64_t dynamicId) const {
  if (const Ref<Int64> counter = dynamicId == 0 ? GetCounter(counterTid) : FindDynamic(counterTid, dynamicId)) {
    return counter->Value();
  }
  // A dynamic value not there yet reads as 0 without being added: id 7 of a dynamic counter gives
  // 0, id 7 of a known plain one gives nothing and a log entry.
  if (dynamicId != 0 && MayHaveDynamicValues(counterTid, kNoDynamicValue)) return 0;
  return std::nullopt;
}

Ref<Int64> TaskCounterManager::FindDynamic(Tid counterTid, int64_t dynamicId) const {
  const Ref<CounterMap> counters = m_DynamicCounterMap->GetItem(counterTid);
  return counters ? counters->GetItem(dynamicId) : nullptr;
}

// Changing

void TaskCounterManager::Add(Tid counterType, int64_t value, ResultCallback callback, ExtTypes extTypes) {
  Change(kAdd, counterType, std::nullopt, value, callback, std::move(extTypes));
}

void TaskCounterManager::Reset(Tid counterType, int64_t value, ResultCallback callback, ExtTypes extTypes) {
  Change(kReset, counterType, std::nullopt, value, callback, std::move(extTypes));
}

void TaskCounterManager::SetMax(Tid counterType, int64_t value, ResultCallback callback, ExtTypes extTypes) {
  Change(kSetMax, counterType, std::nullopt, value, callback, std::move(extTypes));
}

void TaskCounterManager::AddForDynamic(Tid counterType, int64_t dynamicId, int64_t value, ResultCallback callback,
                                       ExtTypes extTypes) {
  Change(kAdd, counterType, dynamicId, value, callback, std::move(extTypes));
}

void TaskCounterManager::ResetForDynamic(Tid counterType, int64_t dynamicId, int64_t value, ResultCallback callback,
                                         ExtTypes extTypes) {
  Change(kReset, counterType, dynamicId, value, callback, std::move(extTypes));
}

void TaskCounterManager::SetMaxForDynamic(Tid counterType, int64_t dynamicId, int64_t value, ResultCallback callback,
                                          ExtTypes extTypes) {
  Change(kSetMax, counterType, dynamicId, value, callback, std::move(extTypes));
}

void TaskCounterManager::OnTaskCounterAdd(const TaskCounterReceiveMessage& message) { ChangeByPush(kAdd, message); }

void TaskCounterManager::OnTaskCounterReset(const TaskCounterReceiveMessage& message) { ChangeByPush(kReset, message); }

void TaskCounterManager::Change(const Operation& operation, Tid counterType, DynamicId dynamicId, int64_t value,
                                ResultCallback callback, ExtTypes extTypes) {
  const auto action = ExternalAction();
  if (!action) return;
  // The form of the call must match the type: an id with a plain type, or none with a dynamic one,
  // ends here without a call of the callback.
  if (action->IsDynamic(counterType) != dynamicId.has_value()) {
    return Log::Error(dynamicId ? "计数器类型[{0}]不是动态类型计数器类型！" : operation.misuse, counterType);
  }
  if (action->HasServer()) {
    // Nothing changes here yet; the value follows when the server's push arrives through
    // ChangeByPush.
    return std::invoke(operation.request, *action,
                       CounterEvent{counterType, dynamicId.value_or(0), value, std::move(extTypes)}, callback);
  }
  std::vector<Tid> counterIds = action->GetCountersByType(counterType, extTypes);
  if (!counterIds.empty()) ChangeLocally(operation, std::move(counterIds), dynamicId, value, callback);
}

void TaskCounterManager::ChangeByPush(const Operation& operation, const TaskCounterReceiveMessage& message) {
  const DynamicId dynamicId = message.dynamicId != 0 ? DynamicId(message.dynamicId) : std::nullopt;
  ChangeLocally(operation, {message.counterId}, dynamicId, message.value, nullptr);
}

void TaskCounterManager::ChangeLocally(const Operation& operation, std::vector<Tid> counterIds, DynamicId dynamicId,
                                       int64_t value, ResultCallback callback) {
  // Ids and value are copied, since the step can run after this call has returned. The operation
  // stays a reference because it is one of the three static constants.
  auto step = [=, this, &operation] { return Apply(operation, counterIds, dynamicId, value); };
  const auto threads = ThreadManager::Instance();
  // On the worker, or without a thread manager, the change is made before this returns, and
  // `callback` is dropped.
  if (!threads || threads->IsWorkerThread()) {
    step();
  } else if (callback) {
    threads->DoEmergency(this, std::move(step), [callback](bool done) { callback(done); }, operation.tag);
  } else {
    threads->DoEmergency(this, std::move(step), operation.tag);
  }
}

bool TaskCounterManager::Apply(const Operation& operation, std::span<const Tid> counterIds, DynamicId dynamicId,
                               int64_t value) {
  TransactionScope transaction;
  // False means that no transaction was open and no counter was touched; a posted callback
  // receives this result.
  if (!transaction.IsOpen()) return false;
  for (const Tid counterTid : counterIds) {
    if (!dynamicId) {
      m_CounterMap->SetItem(counterTid, operation.rule(ValueOf(m_CounterMap->GetItem(counterTid)), value));
    } else if (const Ref<Int64> counter = GetCounter(counterTid, *dynamicId)) {
      // GetCounter has added a missing value within this transaction. For a known plain counter it
      // gives none, and the loop goes on with the next.
      counter->SetValue(operation.rule(counter->Value(), value));
    }
  }
  transaction.Commit(/*requireSync=*/false);
  return true;
}

// Logging in

void TaskCounterManager::OnLogin(Ptr<CounterMap> counterMap, Ptr<DynamicCounterMap> dynamicCounterMap) {
  // A login leaves out the counters still at 0. Those of the table are there all the same, so that a counter already
  // held keeps its object: what watches it, a task or a screen, goes on seeing it after a reconnection.
  AddMissingCounters(counterMap, dynamicCounterMap);
  m_CounterMap->Assign(counterMap);
  m_DynamicCounterMap->Assign(dynamicCounterMap);
  if (counterMap) counterMap->Recycle();
  if (dynamicCounterMap) dynamicCounterMap->Recycle();
  // The first pass skips a map that the login did not bring, so the live maps are filled up again
  // here.
  AddMissingCounters(m_CounterMap, m_DynamicCounterMap);

  // Watching starts once the values are in place, so a counter first seen in this login does not
  // report its starting value.
  for (const auto& [counterTid, counter] : m_CounterMap) WatchValue(counterTid, 0, counter);
  for (const auto& [counterTid, counters] : m_DynamicCounterMap) WatchValues(counterTid, counters);
}

// Leaves existing entries as they are and skips an absent map. A dynamic counter gets an empty
// map, since the action lists counters and not their ids.
void TaskCounterManager::AddMissingCounters(Ptr<CounterMap> counters, Ptr<DynamicCounterMap> dynamicCounters) const {
  const auto action = ExternalAction();
  if (!action) return;
  for (const Tid counterTid : action->GetCounters()) {
    if (action->IsDynamicCounter(counterTid)) {
      if (dynamicCounters && !dynamicCounters->ContainsKey(counterTid))
        dynamicCounters->SetItem(counterTid, CounterMap::New());
    } else if (counters && !counters->ContainsKey(counterTid)) {
      counters->SetItem(counterTid, Int64::New());
    }
  }
}

void TaskCounterManager::WatchValue(Tid counterTid, int64_t dynamicId, Ptr<Int64> counter) {
  std::lock_guard lock(m_SubscriptionsMutex);
  // Keyed by the object and not by the tid. A later login that meets the same object finds its
  // subscription set and returns, so a change is not reported twice.
  Subscription& subscription = m_Subscriptions[counter];
  if (subscription) return;
  subscription = counter->OnValueChanged.Subscribe(this, [=, this](Ptr<Object>, int64_t oldValue, int64_t value) {
    OnCounterChange(counterTid, dynamicId, oldValue, value);
  });
}

void TaskCounterManager::WatchValues(Tid counterTid, Ptr<CounterMap> counters) {
  for (const auto& [dynamicId, counter] : counters) WatchValue(counterTid, dynamicId, counter);

  // Locked only after the loop: WatchValue takes the same mutex, and one thread cannot lock a
  // std::mutex twice. The subscription covers ids added later, which would otherwise change
  // without a report.
  std::lock_guard lock(m_SubscriptionsMutex);
  Subscription& subscription = m_Subscriptions[counters];
  if (subscription) return;
  subscription = counters->OnGenericItemAdd.Subscribe(
      this, [=, this](Ptr<Object>, int64_t dynamicId, Ptr<Int64> added) { WatchValue(counterTid, dynamicId, added); });
}

}  // namespace orvanta
