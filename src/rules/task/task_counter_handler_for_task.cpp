/*
 * Follows tasks at three depths: the map of lists, the lists of instances, and the state of the
 * instance. A task that ends, or an island whose condition task completes, sets counters; islands
 * are also checked when a counter of their condition task changes. Tasks bound to an entity carry
 * that entity's level in two counters kept per dynamic id, from the time the task is added until
 * it is over or deleted. The worker shares two collections with the main thread, both under
 * m_Lock.
 */
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/task_manager.h"
#include "rules/base/visited_entities.h"
#include "rules/common.h"
#include "rules/table/counters.schema.h"
#include "rules/table/islands.schema.h"
#include "rules/table/tasks.schema.h"
#include "rules/task/own_counts.h"
#include "rules/task/value_watches.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/logic_code.schema.h"

namespace rules {

/// Counts finished tasks, unlocked islands and the levels of the entities that tasks are bound to, for a client that
/// keeps its own counters (no server behind the tasks). Main thread, but for the property changes, which come on the
/// worker.
class TaskCounterHandlerForTask final : public SingletonOf<TaskCounterHandlerForTask> {
  REFLECTED(TaskCounterHandlerForTask);

 public:
  int32_t Priority() const override { return PriorityNextTo<TaskManager>(-1); }

 protected:
  void Initialize() override {
    m_Tasks.Clear();
    if (!Feeds()) return;
    const Ref<TaskMap>& tasks = TaskManager::Instance()->GetTaskMap();
    // Lists that are already there are put through the same method as later ones, so their tasks
    // are watched, bound and, when over, counted.
    for (const auto& [tid, instances] : tasks) OnTaskListAdd(nullptr, tid, instances);
    tasks->OnGenericItemAdd.Add(this, &Self::OnTaskListAdd);
    tasks->OnGenericItemDeleted.Add(this, &Self::OnTaskListDeleted);
    m_Subscriptions.push_back(
        TaskCounterManager::Instance()->OnCounterChange.Subscribe(this, &Self::OnTaskCounterChange));
    // Optional: without this manager BoundEntity finds nothing either, and the level counters stay
    // untouched.
    if (const Ptr<TarnwickManager> logic = TarnwickManager::Instance()) {
      m_Subscriptions.push_back(logic->DynamicPropertyChangeEvent.Subscribe(this, &Self::OnDynamicPropertyChange));
    }
    const std::scoped_lock lock(m_Lock);
    // Inverts the tables so that a counter change finds its islands directly. If island 7 has
    // condition task 20 with counters 3 and 4, the map gets 7 under both 3 and 4.
    for (const IslandTable& island : IslandTable::Get()) {
      if (const RowPtr<TaskTable> condition = TaskTable::Get(island.condition)) {
        for (const Tid counter : condition->counter) m_CounterIslandMap[counter].push_back(island.tid);
      }
    }
  }
  void Shutdown() override {
    if (Feeds()) {
      const Ref<TaskMap>& tasks = TaskManager::Instance()->GetTaskMap();
      // Goes through the deletion path, so that the listeners come off and the level counters of
      // bound tasks return to their unbound values.
      for (const auto& [tid, instances] : tasks) OnTaskListDeleted(nullptr, tid, instances);
      tasks->OnGenericItemAdd.Remove(this, &Self::OnTaskListAdd);
      tasks->OnGenericItemDeleted.Remove(this, &Self::OnTaskListDeleted);
    }
    m_Subscriptions.clear();
    m_Tasks.Clear();
    const std::scoped_lock lock(m_Lock);
    m_CounterIslandMap.clear();
    m_LevelTasks.clear();
  }

 private:
  static bool Feeds() { return KeepsOwnCounts<TaskManager>(); }
  static Ptr<Entity> BoundEntity(const Task& task) {
    const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
    return logic && task.GetDynamicId() ? logic->GetEntity(task.DynamicId()) : nullptr;
  }
  // Level 5 writes 5 to the first counter and ~5, which is -6, to the second. The complement is
  // below 0 for any level from 0 up, even for 0 itself, where it is -1; a plain minus sign would
  // leave 0 at 0.
  static void SetLevel(int64_t dynamicId, int64_t level) {
    const Ptr<TaskCounterManager> counters = TaskCounterManager::Instance();
    counters->ResetForDynamic(CounterTypeCode::BIND_ENTITY_LEVEL_REACHED, dynamicId, level);
    counters->ResetForDynamic(CounterTypeCode::BIND_ENTITY_LEVEL_UNDER, dynamicId, ~level);
  }

  void OnTaskListAdd(Ptr<Object>, const Tid&, const Ref<List<Task>>& instances) {
    instances->OnGenericItemAdd.Add(this, &Self::OnTaskAdd);
    instances->OnGenericItemDeleted.Add(this, &Self::OnTaskDeleted);
    // The list may arrive filled, and the listeners added above hear only later additions.
    for (int i = instances->Count() - 1; i >= 0; --i) OnTaskAdd(nullptr, i, instances->GetItem(i));
  }
  void OnTaskListDeleted(Ptr<Object>, const Tid&, const Ref<List<Task>>& instances) {
    instances->OnGenericItemAdd.Remove(this, &Self::OnTaskAdd);
    instances->OnGenericItemDeleted.Remove(this, &Self::OnTaskDeleted);
    for (int i = instances->Count() - 1; i >= 0; --i) OnTaskDeleted(nullptr, i, instances->GetItem(i));
  }

  void OnTaskAdd(Ptr<Object>, const int&, const Ref<Task>& task) {
    // A task that is already over sets its TASK_OVER counter but does not touch
    // COMPLETE_TASK_COUNT. The first is set to 1 and can be repeated; the second adds up and would
    // grow again with each start of the handler.
    if (task->GetState() == TaskState::Over) {
      TaskCounterManager::Instance()->SetMax(CounterTypeCode::TASK_OVER, 1, {}, {task->Tid()});
    }
    if (const Ptr<Entity> entity = BoundEntity(*task)) {
      {
        const std::scoped_lock lock(m_Lock);
        const TaskKey key{task->Tid(), task->Uid()};
        // The same task can come by more than once, but its key is kept once.
        if (std::ranges::find(m_LevelTasks, key) == m_LevelTasks.end()) m_LevelTasks.push_back(key);
      }
      // The counters start from the entity's present level, or 0 without one, since the property
      // event reports only later changes.
      const Ref<Int64> level = entity->GetDynamicProperty<Int64>(tarnwick::table::DynamicPropertyCode::LEVEL);
      SetLevel(task->DynamicId(), level ? level->Value() : 0);
    }
    m_Tasks.Watch(this, task,
                  [this](const Task& changed, TaskState old, TaskState now) { OnTaskStateChange(changed, old, now); });
  }

  // Unbind comes first, while the entity can still be looked up through the task.
  void OnTaskDeleted(Ptr<Object>, const int&, const Ref<Task>& task) {
    Unbind(*task);
    m_Tasks.Unwatch(*task);
  }

  void Unbind(const Task& task) {
    if (!BoundEntity(task)) return;
    {
      const std::scoped_lock lock(m_Lock);
      std::erase(m_LevelTasks, TaskKey{task.Tid(), task.Uid()});
    }
    // Leaves 0 and -1 in the two counters, the same values as for a bound entity at level 0.
    SetLevel(task.DynamicId(), 0);
  }

  void OnTaskStateChange(const Task& task, TaskState old, TaskState now) {
    if (old == now) return;
    const Ptr<TaskCounterManager> counters = TaskCounterManager::Instance();
    const Tid tid = task.Tid();
    if (now == TaskState::Over) {
      // A finished task stops following its entity, though it may stay in the list.
      Unbind(task);
      counters->SetMax(CounterTypeCode::TASK_OVER, 1, {}, {tid});
    }
    // Any of these three states unlocks. A task that passes through several of them sets the same
    // counter to 1 again, which changes nothing.
    if (now == TaskState::Complete || now == TaskState::CompleteInput || now == TaskState::Over) {
      for (const IslandTable& island : IslandTable::Get()) {
        if (island.condition == tid) counters->SetMax(CounterTypeCode::UNLOCK_ISLAND, 1, {}, {island.tid});
      }
    }
    if (now == TaskState::Over) {
      // The one count here that adds up, keyed by the task's type and not its tid. The check for
      // equal states at the top keeps a repeated Over from adding a second time.
      counters->Add(CounterTypeCode::COMPLETE_TASK_COUNT, 1, {}, {TaskManager::Catalogue()->GetTaskType(tid)});
    }
  }

  void OnTaskCounterChange(Tid counterTid, int64_t, int64_t, int64_t) {
    std::vector<Tid> islands;
    {
      const std::scoped_lock lock(m_Lock);
      const auto found = m_CounterIslandMap.find(counterTid);
      if (found == m_CounterIslandMap.end()) return;
      // Copied so that the lock is free before SetMax below. A counter change raised from there
      // would come back to this method, and a std::mutex must not be locked twice by one thread.
      islands = found->second;
    }
    for (const Tid islandTid : islands) {
      const RowPtr<IslandTable> island = IslandTable::Get(islandTid);
      // A changed counter does not yet mean a finished condition, so the task itself is asked.
      if (island && TaskManager::Instance()->IsCompleteOrOver(island->condition)) {
        TaskCounterManager::Instance()->SetMax(CounterTypeCode::UNLOCK_ISLAND, 1, {}, {islandTid});
      }
    }
  }

  // Worker thread.
  void OnDynamicPropertyChange(Ptr<Entity> entity, int64_t propertyId, const Any& value, bool) {
    // Unlike the handler for entity levels in general, this one takes changes from the server too:
    // the last argument is ignored.
    if (propertyId != tarnwick::table::DynamicPropertyCode::LEVEL) return;
    if (!entity || VisitedEntities::EntityUids.Contains(entity->Uid())) return;
    const int64_t* level = value.TryGet<int64_t>();
    if (!level) return;
    std::vector<TaskKey> bound;
    {
      const std::scoped_lock lock(m_Lock);
      // A copy, so that the main thread can bind and unbind tasks while the lookups and counter
      // writes below run without the lock.
      bound = m_LevelTasks;
    }
    for (const TaskKey& key : bound) {
      const Ref<Task> task = TaskManager::Instance()->GetTask(key.tid, key.uid);
      // The task may have gone since the copy was taken, hence the check. Several tasks can be
      // bound to the same entity, so the loop goes on after a match.
      if (task && task->GetDynamicId() && task->DynamicId() == entity->Uid()) SetLevel(task->DynamicId(), *level);
    }
  }

  /// Main thread.
  ValueWatches<Task, Enum<TaskState>> m_Tasks{
      [](const Task& task) -> auto& { return task.Members().State->OnValueChanged; }};
  std::vector<Subscription> m_Subscriptions;
  /// Guards the two below, which the worker reads.
  std::mutex m_Lock;
  std::unordered_map<Tid, std::vector<Tid>> m_CounterIslandMap;
  /// The tasks bound to an entity, whose level they follow.
  std::vector<TaskKey> m_LevelTasks;
};

DESCRIBE(TaskCounterHandlerForTask, "Project.Task");

}  // namespace rules
