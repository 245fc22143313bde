// The pop-up that tells the player of new tasks and of tasks that can be handed in, and what holds it back.
#pragma once

#include "binding/base/data_consumer.h"
#include "binding/provider/storage/storage.h"
#include "engine/frame/routine.h"
#include "orvanta/task/task.h"
#include "project/base/held_back.h"
#include "project/common.h"

namespace project {

/// Watches the tasks of its types, queues new ones and those that can be handed in, and at the end of each frame puts
/// the next notice on screen through its storages; one that can be handed in goes first. While something holds it
/// back, no notice opens, and a showing one closes. There is one in a game. Main thread.
class DRTaskNotice : public DataRenderer, public HeldBack<DRTaskNotice> {
  REFLECTED(DRTaskNotice);

 public:
  /// None when there is none, or it has gone.
  static Ptr<DRTaskNotice> Instance() { return s_Instance; }

  /// Whether a task-over notice waits or shows.
  bool State() const;
  /// Takes the showing notice off the screen, its task back to the front of its queue.
  void Close();

  /// Task types whose tasks are noticed.
  std::vector<int64_t> taskType;
  Weak<DPStorageForBool> isShowing;
  Weak<DPStorageForInt64> taskTidStorage;
  Weak<DPStorageForBool> isNewTaskNotice;
  Weak<DPStorageForBool> isTaskOverNotice;

 private:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void Initialize() override;
  /// Drops the tasks put away that are over or gone.
  void ForgetOverTasks();
  void Dispose() override { m_CounterEventMap.Clear(); }
  void Execute() override {}
  void OnEachValueChange(const ValueChange& change) override;
  void OnEachItemAdd(const ItemEvent& item) override;
  void OnEachItemDeleted(const ItemEvent& item) override;

  Routine Check();
  void CheckOnce();
  void OnGuideShow(int64_t variableId);
  void OnGuideHide(int64_t variableId);

  bool Watched(Tid tid) const;
  /// Says whether the task's counters could be read.
  bool WatchCounters(const Ptr<Task>& task);
  void WatchState(const Ptr<Task>& task);
  void Handle(const Ptr<Task>& task);
  /// Queues a task that can be handed in, at the back or first, unless it waits there already.
  void QueueOver(Tid tid, bool first = false);
  void OverIfSubTasksOver(Tid subTask, bool onlyFirst);
  bool AllSubTasksOver(Tid parent) const;
  static bool IsSubTask(Tid tid);
  bool Get(const Weak<DPStorageForBool>& flag) const;
  Tid ShownTid() const;
  void Show(Tid tid, bool over);

  static inline Weak<DRTaskNotice> s_Instance;

  std::deque<int64_t> m_NewTaskList;
  std::deque<int64_t> m_CanOverTaskList;
  OrderedMap<int64_t, std::vector<int64_t>> m_TaskSubTaskMap;
  /// How many watched tasks listen to each counter.
  OrderedMap<int64_t, int32_t> m_CounterEventMap;
  bool m_GuideState = false;
  bool m_IsShowing = false;
  std::vector<Subscription> m_GuideEvents;
};

}  // namespace project
