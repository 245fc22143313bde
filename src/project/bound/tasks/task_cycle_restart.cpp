// Cycle tasks are taken up again and again: the moment one is over, its instance goes.
#include "binding/base/data_consumer.h"
#include "orvanta/task/task_manager.h"
#include "project/common.h"
#include "rules/table/tasks.schema.h"

namespace project {

/// Watches every task instance while an event listener keeps it listening, and deletes each cycle task that is over.
class DRTaskCycleRestart : public DataRenderer {
  REFLECTED(DRTaskCycleRestart);

  // Without an external action the type cannot be looked up and the task counts as not cyclic, so
  // it is neither watched nor deleted.
  static bool IsCycle(Ptr<Task> task) {
    const auto action = TaskManager::ExternalAction();
    return action && action->GetTaskType(task->Tid()) == TaskTypeCode::CYCLE;
  }

  // Takes the tasks already in the list first, then the list itself, so that later additions reach
  // OnEachItemAdd.
  void WatchList(Ptr<ICollectionList> list) {
    for (const Ref<Object>& element : *list) {
      if (const Ptr<Task> task = As<Task>(element); task && IsCycle(task)) WatchTask(task);
    }
    RegisterCollectionEvent(list);
  }
  // The task travels as the event's parameter, because OnEachValueChange serves all watched tasks
  // and must know whose state moved.
  void WatchTask(Ptr<Task> task) { RegisterChangeEvent(task->Members().State, Reference::New(Ref<Task>(task))); }

  void Initialize() override {
    const Ptr<TaskManager> tasks = TaskManager::Instance();
    if (!tasks) return;
    const Ref<TaskMap> map = tasks->GetTaskMap();
    for (const auto& [tid, list] : *map) WatchList(Cast<ICollectionList>(list));
    // Lets a list that appears later under a new tid be watched too.
    RegisterCollectionEvent(map);
  }
  void Execute() override {}

  void OnEachValueChange(const ValueChange& change) override {
    if (!change.param.Is<Ref<Task>>()) return;
    const Ref<Task> task = change.param.Get<Ref<Task>>();
    const Ptr<TaskManager> tasks = TaskManager::Instance();
    // The uid limits the deletion to this instance among those sharing the tid.
    if (tasks && IsCycle(task) && tasks->IsOver(task->Tid())) tasks->AsyncDelete(nullptr, task->Tid(), task->Uid());
  }

  // Two kinds of addition arrive here: a whole list when the map gains a tid, and a single task
  // when a watched list grows.
  void OnEachItemAdd(const ItemEvent& item) override {
    const Ref<Object> added = item.value.ObjectValue();
    if (const Ptr<ICollectionList> list = As<ICollectionList>(added)) return WatchList(list);
    if (const Ptr<Task> task = As<Task>(added); task && IsCycle(task)) WatchTask(task);
  }

  // Mirrors OnEachItemAdd for lists and single tasks, but without asking IsCycle.
  void OnEachItemDeleted(const ItemEvent& item) override {
    const Ref<Object> removed = item.value.ObjectValue();
    if (const Ptr<ICollectionList> list = As<ICollectionList>(removed)) {
      for (const Ref<Object>& element : *list) {
        if (const Ptr<Task> task = As<Task>(element)) UnRegisterChangeEvent(task->Members().State);
      }
    } else if (const Ptr<Task> task = As<Task>(removed)) {
      UnRegisterChangeEvent(task->Members().State);
    }
  }
};
DESCRIBE(DRTaskCycleRestart, "Project.RendererTrigger").With(OpenEventListenAttribute{});

}  // namespace project
