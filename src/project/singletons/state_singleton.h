// The game-state singletons: each derives one area of game-wide state once the player is logged in, keeps it current
// from the task and logic events, and announces every change by class-wide events. See docs/game/singletons.md.
//
//     class Facility : public StateSingletonOf<Facility> {
//       REFLECTED(Facility);
//       Preconditions Ready() const override { return {&ready::Tasks}; }
//       void Derive() override;
//       void Release() override;
//     };
#pragma once

#include "orvanta/base/singleton.h"
#include "orvanta/task/task.h"
#include "project/common.h"
#include "tarnwick/data_structure/entity.h"

namespace project {

/// When a task counts as done. Each singleton chooses; there is no default.
enum class TaskCounting {
  /// TaskManager::IsComplete: Complete or CompleteInput; a condition task once its counters are reached.
  AtComplete,
  /// TaskManager::IsOver: Over; a condition task once its counters are reached.
  AtOver,
  /// DDAssertTaskState::CalcTaskState(Over): the instance is Over; a condition task once the handle counts it complete.
  AtCalcOver,
};

/// Whether the task counts now. Main thread.
bool TaskCounts(TaskCounting counting, Tid taskTid, Uid taskUid = 0);
/// Whether a task event that reports `state` is the one that `counting` waits for.
bool IsCountingState(TaskCounting counting, TaskState state);

/// The sources that a derivation may need. Each is a predicate, tested once a frame until all hold.
namespace ready {
bool LoggedIn();
bool Tasks();
bool Logic();
bool LogicInitialized();
/// The logic runtime holds at least one entity.
bool Entities();
bool Resources();
template <class Table>
bool Loaded() {
  return static_cast<bool>(Table::Get());
}
}  // namespace ready

/// The first entity of that tid in entity-map order, leaving out another player's copies; none without one.
Ref<Entity> FirstEntityOf(Tid entityTid);

/// Calls `found` once, on the main thread, when the entity of that tid exists: at once if it does, else when the entity
/// map announces it. The wait ends with the object.
class EntityWait {
 public:
  void Start(Tid entityTid, std::function<void(Ptr<Entity>)> found);
  void Stop() { m_Subscription = {}; }
  bool Waiting() const { return static_cast<bool>(m_Subscription); }

 private:
  Subscription m_Subscription;
};

void LogWrongPropertyClass(Tid propertyTid, const TypeInfo& expected, const Ref<Object>& value);

/// Calls `found` once when the property map holds that tid: at once if it does, else when the map announces it; the
/// subscription is dropped then. A value of another class is logged by name, and the wait ends.
template <class T>
class PropertyWait {
 public:
  void Start(Ptr<PropertyMap> map, Tid propertyTid, std::function<void(Ptr<T>)> found) {
    Stop();
    if (!map) return;
    if (Ref<Object> value = map->GetItem(propertyTid)) return Deliver(propertyTid, value, found);
    m_Subscription = map->OnGenericItemAdd.Subscribe(
        [this, propertyTid, found](Ptr<Object>, const int64_t& key, const Ref<Object>& value) {
          if (key != propertyTid) return;
          Stop();
          Deliver(propertyTid, value, found);
        });
  }
  void Stop() { m_Subscription = {}; }
  bool Waiting() const { return static_cast<bool>(m_Subscription); }

 protected:
  static void Deliver(Tid propertyTid, const Ref<Object>& value, const std::function<void(Ptr<T>)>& found) {
    const Ref<T> typed = As<T>(value);
    if (!typed) return LogWrongPropertyClass(propertyTid, TypeOf<T>(), value);
    found(typed);
  }

  Subscription m_Subscription;
};

/// As PropertyWait, but it stays until stopped: `found` takes the property that the map holds, and each one that the
/// map is given anew (a count that a rolled-back flow made goes, and the next flow makes another).
template <class T>
class PropertyFollow : public PropertyWait<T> {
 public:
  void Start(Ptr<PropertyMap> map, Tid propertyTid, std::function<void(Ptr<T>)> found) {
    this->Stop();
    if (!map) return;
    this->m_Subscription = map->OnGenericItemAdd.Subscribe(
        [propertyTid, found](Ptr<Object>, const int64_t& key, const Ref<Object>& value) {
          if (key == propertyTid) PropertyWait<T>::Deliver(propertyTid, value, found);
        });
    if (Ref<Object> value = map->GetItem(propertyTid)) PropertyWait<T>::Deliver(propertyTid, value, found);
  }
};

/// The property, or none; one of another class is logged by name and gives none.
template <class T>
Ref<T> PropertyOf(Ptr<PropertyMap> map, Tid propertyTid) {
  const Ref<Object> value = map ? map->GetItem(propertyTid) : nullptr;
  if (!value) return nullptr;
  Ref<T> typed = As<T>(value);
  if (!typed) LogWrongPropertyClass(propertyTid, TypeOf<T>(), value);
  return typed;
}

/// Takes the key's list out of the map; empty when the map has none. A caller that tells an absent key from an empty
/// list asks `Contains` first.
template <class K, class V>
V TakeFrom(OrderedMap<K, V>& map, const std::type_identity_t<K>& key) {
  V* found = map.Find(key);
  if (!found) return {};
  V taken = std::move(*found);
  map.Remove(key);
  return taken;
}

/// Task tid to the ids that wait for it, in the order they came, with a set beside each list for membership. `handler`
/// is attached to TaskStateChangeEvent while anything waits, once, and detached when the last wait is taken.
template <class Id = Tid>
class TaskWaits {
 public:
  using Handler = void (*)(Ptr<Task>, TaskState, TaskState);

  explicit TaskWaits(Handler handler) : m_Handler(handler) {}

  /// False when the id waits for that task already.
  bool Add(Tid taskTid, Id id) {
    Waiting& waiting = m_Map[taskTid];
    if (!waiting.members.Add(id)) return false;
    waiting.ids.push_back(id);
    Attach();
    return true;
  }
  /// What waits for the task, which waits no more.
  std::vector<Id> Take(Tid taskTid) {
    Waiting* waiting = m_Map.Find(taskTid);
    if (!waiting) return {};
    std::vector<Id> ids = std::move(waiting->ids);
    m_Map.Remove(taskTid);
    if (m_Map.Empty()) Detach();
    return ids;
  }
  const std::vector<Id>* Find(Tid taskTid) const {
    const Waiting* waiting = m_Map.Find(taskTid);
    return waiting ? &waiting->ids : nullptr;
  }
  bool Contains(Tid taskTid) const { return m_Map.Contains(taskTid); }
  bool Empty() const { return m_Map.Empty(); }
  void Clear() {
    m_Map.Clear();
    Detach();
  }
  auto begin() const { return m_Map.begin(); }
  auto end() const { return m_Map.end(); }

  void Attach() const;
  void Detach() const;

 private:
  struct Waiting {
    std::vector<Id> ids;
    OrderedSet<Id> members;
  };

  const Handler m_Handler;
  OrderedMap<Tid, Waiting> m_Map;
};

void AttachToTaskStateChange(void (*handler)(Ptr<Task>, TaskState, TaskState));
void DetachFromTaskStateChange(void (*handler)(Ptr<Task>, TaskState, TaskState));

template <class Id>
void TaskWaits<Id>::Attach() const {
  AttachToTaskStateChange(m_Handler);
}
template <class Id>
void TaskWaits<Id>::Detach() const {
  DetachFromTaskStateChange(m_Handler);
}

/// What the template does, once for all of them.
class StateSingletonCore {
 public:
  using Precondition = bool (*)();
  using Preconditions = std::vector<Precondition>;

  /// Derived once for the process, until Shutdown.
  bool Derived() const { return m_Derived; }
  /// Releases and derives at once from the state as it is, as a new start after the login would. For measurements.
  void Rederive() {
    Release();
    Derive();
  }
  /// Lets go of what the last derivation kept, as the shutdown does. For measurements.
  void ReleaseDerived() { Release(); }

 protected:
  /// Tests the preconditions (login always), derives when they hold, and else asks again in the next frame, silently.
  void TryToDerive(Ptr<Singleton> self, std::string_view className);
  void Stop();

  /// What must hold beside the login.
  virtual Preconditions Ready() const { return {}; }
  /// False for the few that keep only what the server tells, and start at once.
  virtual bool WaitsForLogin() const { return true; }
  virtual void Derive() = 0;
  /// Detaches every handler, clears the class-wide collections and gives pooled ones back.
  virtual void Release() {}

  ~StateSingletonCore() = default;

 private:
  bool m_Derived = false;
  bool m_Stopped = false;
};

/// Main thread. The state and the events are the class's; the instance lets the manager start and stop it.
template <class T>
class StateSingletonOf : public SingletonOf<T>, public StateSingletonCore {
 protected:
  void Initialize() final { TryToDerive(this, ShortName()); }
  void Shutdown() final {
    Stop();
    Release();
  }

 private:
  static std::string ShortName() { return TypeOf<T>().Name(); }
};

}  // namespace project
