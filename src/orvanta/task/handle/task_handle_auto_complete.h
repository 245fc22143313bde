#pragma once

#include "orvanta/resource/resource_container.h"
#include "orvanta/task/counter/task_counter_external_action.h"
#include "orvanta/task/handle/task_handle.h"

namespace orvanta {

/// The events that a kind of task watcher tells the game its changes by, a set of them for each `Watcher`. Main thread,
/// after the commit; a login raises none of them. A condition task appears as a stand-in that is in no map.
template <class Watcher>
struct TaskWatchEvents {
  /// (task, old state, state). A new instance comes from Failure.
  static inline Event<Ptr<Task>, TaskState, TaskState> TaskStateChangeEvent;
  static inline Event<Ptr<Task>> TaskCompleteEvent;
  /// Also when it goes Over or fails.
  static inline Event<Ptr<Task>> TaskUnCompleteEvent;
  static inline Event<Ptr<Task>> TaskDeleteEvent;
  /// (container tid, stack), after its ResourceCountChangedEvent.
  static inline Event<Tid, Ptr<Resource>> ResourceAddEvent;
  static inline Event<Tid, Ptr<Resource>> ResourceDeleteEvent;
  /// (container tid, stack, old count, count). A stack comes from 0 and goes to 0.
  static inline Event<Tid, Ptr<Resource>, int64_t, int64_t> ResourceCountChangedEvent;
  /// (container tid, old amount, amount)
  static inline Event<Tid, int64_t, int64_t> CurrencyCountChangedEvent;
};

/// Knows which tasks are *complete*: their counters are reached and their input is at hand. It asks for a running task
/// to be moved to Complete as soon as it is, and tells the game of every change of tasks and inventory. It vetoes
/// nothing. See docs/framework/tasks.md.
class TaskHandleAutoComplete : public TaskHandle, public TaskWatchEvents<TaskHandleAutoComplete> {
  REFLECTED(TaskHandleAutoComplete);

 public:
  TaskHandleAutoComplete();

  /// How long a refused completion waits for its next try.
  static constexpr int32_t kRetryFrames = 600;

  /// Uid 0 asks for the first instance. A condition task stays complete once it has been, until another role logs in.
  /// False while nobody is logged in. Any thread.
  static bool IsComplete(Tid taskTid, Uid taskUid = 0);

  /// Asks for Complete by the task's tid alone, and again after a refusal for as long as the task runs and is complete.
  void AsyncComplete(Ptr<Task> task);

  int32_t Priority() const override { return std::numeric_limits<int32_t>::max(); }
  void Initialize() override;
  void Shutdown() override;

  /// The events that a watcher tells its changes by.
  struct Events {
    Event<Ptr<Task>, TaskState, TaskState>& taskStateChange;
    Event<Ptr<Task>>& taskComplete;
    Event<Ptr<Task>>& taskUnComplete;
    Event<Ptr<Task>>& taskDelete;
    Event<Tid, Ptr<Resource>>& resourceAdd;
    Event<Tid, Ptr<Resource>>& resourceDelete;
    Event<Tid, Ptr<Resource>, int64_t, int64_t>& resourceCountChanged;
    Event<Tid, int64_t, int64_t>& currencyCountChanged;

    /// Those of the kind `Watcher`.
    template <class Watcher>
    static const Events& Of() {
      static const Events events{Watcher::TaskStateChangeEvent,      Watcher::TaskCompleteEvent,
                                 Watcher::TaskUnCompleteEvent,       Watcher::TaskDeleteEvent,
                                 Watcher::ResourceAddEvent,          Watcher::ResourceDeleteEvent,
                                 Watcher::ResourceCountChangedEvent, Watcher::CurrencyCountChangedEvent};
      return events;
    }
  };

 protected:
  /// A watcher of another kind, with events of its own, that may only watch and ask for nothing.
  TaskHandleAutoComplete(const Events& events, bool requestsComplete);

  /// Whether the counters of the instance are reached. It may be asked with the watcher's lock held, so takes none of
  /// it.
  virtual bool CheckTaskCounterReached(const Task& task) const;
  /// Makes this the watcher that the kind's IsComplete asks; it is ready by then.
  virtual void Publish();
  /// What IsComplete answers for this watcher.
  bool IsCompleteHere(Tid taskTid, Uid taskUid) const;

 private:
  /// A task that is over or has failed when it is first seen is Undecided until its state changes.
  enum class Standing { Undecided, Complete, Incomplete };

  /// (counter tid, dynamic id)
  using DynamicKey = std::pair<Tid, int64_t>;

  struct Watched {
    Tid taskTid = 0;
    Standing standing = Standing::Undecided;
    /// When it got that standing. One change moves its tasks in this order.
    uint64_t since = 0;
    // As they were when the watch began.
    int32_t eventVersion = 0;
    TaskState state{};
    std::vector<DynamicKey> dynamicCounters;
    Subscription onStateChanged;
  };

  using Tasks = std::vector<Ref<Task>>;
  /// The task tids that a counter, a resource or a currency container concerns.
  using TaskIndex = std::unordered_map<Tid, OrderedSet<Tid>>;

  /// All that one login has built.
  struct Watch {
    TaskIndex counterTaskMap, resourceTaskMap, currencyTaskMap;
    std::map<DynamicKey, OrderedSet<Ref<Task>>> counterDynamicTaskMap;
    /// Input packages by task tid.
    std::unordered_map<Tid, CountMap> taskResourcesMap;

    std::unordered_map<Ref<Task>, Watched> tasks;
    std::unordered_map<Tid, OrderedSet<Ref<Task>>> tasksByTid;
    uint64_t moves = 0;
    /// By the collection, record or value that they are about, which so never has two sets of them.
    std::unordered_map<Ref<Object>, std::array<Subscription, 2>> subscriptions;
  };

  // The next three groups need m_Mutex, and raise nothing.

  void IndexCatalogue();
  void IndexInput(Tid taskTid, Tid packageTid);
  void WatchInventory();
  void WatchCounters();
  /// Returns those that are ready to be completed.
  Tasks WatchTasks();
  void WatchConditions();

  void WatchContainer(Tid containerTid, Ptr<ResourceContainer> container);
  void WatchResource(Tid containerTid, Ptr<Resource> resource);
  void WatchCurrency(Tid containerTid, Ptr<ResourceCurrencyContainer> container);
  void WatchDynamicCounter(Tid counterTid, Ptr<CounterMap> values);
  void WatchDynamicValue(Tid counterTid, int64_t dynamicId, Ptr<Int64> counter);
  void WatchList(Ptr<List<Task>> taskList);
  /// Returns whether it is complete.
  bool WatchTask(Ptr<Task> task);
  Watched& Track(Ptr<Task> task, Standing standing);
  bool Untrack(Ptr<Task> task);

  bool IsReady(const Task& task, TaskState state) const;
  bool CheckTaskInputEnough(Tid taskTid) const;
  bool Stands(Ptr<Task> task, Standing standing) const;
  Tasks Concerned(TaskIndex Watch::* index, Tid key, Standing standing) const;

  // The rest runs on the main thread, and takes m_Mutex as it needs it.

  /// False if it stood so already, or is no longer watched.
  bool Move(Ptr<Task> task, Standing standing);
  void Promote(Ptr<Task> task, TaskState state);
  void AnnounceComplete(Ptr<Task> task, TaskState state);
  void Demote(Ptr<Task> task);
  bool Forget(Ptr<Object> subject);

  void OnContainerAdd(Ptr<Object>, Tid containerTid, const Ref<ResourceContainer>& container);
  void OnContainerDeleted(Ptr<Object>, Tid containerTid, const Ref<ResourceContainer>& container);
  void OnContainerResourceAdd(Tid containerTid, Ptr<Resource> resource);
  void OnContainerResourceDelete(Tid containerTid, Ptr<Resource> resource);
  void OnContainerResourceChanged(Tid containerTid, Ptr<Resource> resource, int64_t oldValue, int64_t value);
  void OnCurrencyContainerAdd(Ptr<Object>, Tid containerTid, const Ref<ResourceCurrencyContainer>& container);
  void OnCurrencyContainerDeleted(Ptr<Object>, Tid containerTid, const Ref<ResourceCurrencyContainer>& container);
  void OnContainerCurrencyChanged(Tid containerTid, int64_t oldValue, int64_t value);
  void OnStockChanged(Tid containerTid, const Resource& resource, bool rose);
  void OnInputChanged(TaskIndex Watch::* index, Tid key, bool rose);

  void OnTasksAdd(Ptr<Object>, Tid, const Ref<List<Task>>& taskList);
  void OnTasksDeleted(Ptr<Object>, Tid, const Ref<List<Task>>& taskList);
  void OnTaskAdd(Ptr<Object>, int32_t, const Ref<Task>& task);
  void OnTaskDeleted(Ptr<Object>, int32_t, const Ref<Task>& task);
  void OnTaskStateChanged(Ptr<Task> task, TaskState oldValue, TaskState value);
  void OnCounterChanged(Tid counterTid);
  void OnCounterAdd(Tid counterTid, int64_t dynamicId, Ptr<Int64> counter);
  /// A dynamic counter's value left: it is no longer watched.
  void OnCounterDelete(Ptr<Int64> counter);
  void OnDynamicCounterChanged(Tid counterTid, int64_t dynamicId);
  void PromoteIfCountersReached(Tasks candidates);

  const Events& m_Events;
  const bool m_RequestsComplete;

  /// Guards all that follows: logins come on the worker, changes on the main thread. No event is raised under it.
  mutable std::mutex m_Mutex;
  /// From Initialize to Shutdown.
  std::optional<Watch> m_Watch;
  std::unordered_set<Tid> m_CompleteConditionTaskSet;
  /// The role that those belong to.
  RoleKey m_Role;
};

}  // namespace orvanta
