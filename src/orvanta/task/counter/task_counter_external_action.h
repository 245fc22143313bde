#pragma once

#include "orvanta/task/task_external_action.h"

namespace orvanta {

/// Values by counter tid, or those of one dynamic counter by dynamic id.
using CounterMap = Dictionary<int64_t, Int64>;
/// By counter tid.
using DynamicCounterMap = Dictionary<Tid, CounterMap>;

extern template class Collection<Tid, CounterMap, ICollectionDictionary>;
extern template class Dictionary<Tid, CounterMap>;

/// What narrows a counter type down to a counter, such as the tid of the fish that was caught.
using ExtTypes = std::vector<int64_t>;

/// Something that the player did, as the game reports it.
struct CounterEvent {
  Tid counterType = 0;
  /// 0 for a plain counter.
  int64_t dynamicId = 0;
  int64_t value = 0;
  ExtTypes extTypes;
};

/// One server push.
struct TaskCounterReceiveMessage {
  Tid counterId = 0;
  /// 0 for a plain counter.
  int64_t dynamicId = 0;
  /// The amount to add, or the new value.
  int64_t value = 0;
};

/// What the counters need of the game. Any thread may ask a question, whose answer must not change.
class ITaskCounterExternalAction {
 public:
  using ChangeCallback = Callback<void(const TaskCounterReceiveMessage&)>;
  /// Takes over and recycles the two maps, each of which may be absent.
  using LoginCallback = Callback<void(Ptr<CounterMap>, Ptr<DynamicCounterMap>)>;

  virtual ~ITaskCounterExternalAction() = default;

  /// With a server every change is a request, and nothing changes until its push.
  virtual bool HasServer() const = 0;

  /// Every counter, plain and dynamic.
  virtual std::span<const Tid> GetCounters() const = 0;
  virtual Tid GetCounterType(Tid counterId) const = 0;
  /// Whether the counters of this type hold a value for each dynamic id.
  virtual bool IsDynamic(Tid counterType) const = 0;
  bool IsDynamicCounter(Tid counterId) const { return IsDynamic(GetCounterType(counterId)); }
  /// The counters that such an event changes, in order.
  virtual std::vector<Tid> GetCountersByType(Tid counterType, const ExtTypes& extTypes) const = 0;

  // On the caller's thread, also inside a transaction that is going to be rolled back.
  virtual void RequestClientEventAdd(const CounterEvent& event, ResultCallback callback) = 0;
  virtual void RequestClientEventReset(const CounterEvent& event, ResultCallback callback) = 0;
  virtual void RequestClientEventSetMax(const CounterEvent& event, ResultCallback callback) = 0;

  // Called once each. The callbacks are for every push, on any thread; and for every login, on the worker.
  virtual void RegisterTaskCounterAdd(ChangeCallback callback) = 0;
  virtual void RegisterTaskCounterReset(ChangeCallback callback) = 0;
  virtual void OnLogin(LoginCallback callback) = 0;

  // Called in this order inside every outermost commit, with the live maps: ask them for CommittedChanges.
  virtual void DataPersistentWriteCounter(const CounterMap& data) = 0;
  virtual void DataPersistentWriteDynamicCounter(const DynamicCounterMap& data) = 0;
};

}  // namespace orvanta
