// What the tracker follows, whether something is tracked, and facts of task lists.
#include "orvanta/task/task_manager.h"
#include "project/bound/general/provider_space.h"
#include "rules/table/tasks.schema.h"

namespace project {
namespace {

/// 0 for a task without a type, or without a catalogue.
Tid TypeOfTask(Tid taskTid) {
  const auto action = TaskManager::ExternalAction();
  return action ? action->GetTaskType(taskTid) : 0;
}

}  // namespace

/// The task the tracker follows by itself: the main task started last, else the branch task started last, else 0.
/// Ties keep the earlier one, and a task that has not started is never chosen.
class DPTargetTrackingAutoTrackTaskId : public ComputedProvider<Int64> {
  REFLECTED(DPTargetTrackingAutoTrackTaskId);

  Input<List<Int64>> taskTidListProvider;

 public:
  static Tid GetTaskTidForAutoTrack(const List<Int64>& tasks) {
    int64_t mainStart = 0, branchStart = 0;
    Tid main = 0, branch = 0;
    const Ptr<TaskManager> manager = TaskManager::Instance();
    for (const Ref<Int64>& tid : tasks.Value()) {
      const Ref<Task> task = tid && manager ? manager->GetTask(tid->Value()) : nullptr;
      if (!task) continue;
      const Tid type = TypeOfTask(tid->Value());
      const int64_t start = ValueOf(task->GetStartTime());
      if (type == TaskTypeCode::MAIN && start > mainStart) {
        std::tie(main, mainStart) = std::pair(tid->Value(), start);
      } else if (type == TaskTypeCode::BRANCH && start > branchStart) {
        std::tie(branch, branchStart) = std::pair(tid->Value(), start);
      }
    }
    return main >= 1 ? main : std::max<Tid>(branch, 0);
  }

 private:
  // It hears the list's items come and go, not the list's own change that comes with each of them.
  void Subscribe() override {
    UnRegisterChangeEvent(taskTidListProvider.Value());
    WatchItems(taskTidListProvider.Provider());
  }
  int64_t Compute() override { return GetTaskTidForAutoTrack(*taskTidListProvider.Value()); }
  // Each task added or taken away writes the choice again, also two in one frame.
  void OnItemAdd() override {}
  void OnItemDeleted() override {}
  void OnEachItemAdd(const ItemEvent&) override { Refresh(); }
  void OnEachItemDeleted(const ItemEvent&) override { Refresh(); }
};
DESCRIBE(DPTargetTrackingAutoTrackTaskId, kProviderSpace)
    .Menu("数据提供器/目标追踪-自动追踪的任务编号(根据进行中任务编号)")
    .Relied(FIELD(taskTidListProvider), "进行中任务编号列表");

/// Whether the custom id is tracked under the type: the two lists are parallel. Elements added later are followed too.
class DPTargetTrackingState : public ComputedProvider<Boolean> {
  REFLECTED(DPTargetTrackingState);

  int64_t targetTrackingType = 0;
  Input<Int64> customIdProvider;
  Input<List<Int64>> typeListProvider;
  Input<List<Int64>> customIdListProvider;

  // It hears the custom id, the ids and the items of their list, but neither list's own change.
  void Subscribe() override {
    UnRegisterChangeEvent(customIdListProvider.Value());
    UnRegisterChangeEvent(typeListProvider.Value());
    WatchItems(customIdListProvider.Provider());
  }
  bool Compute() override {
    const int64_t customId = *customIdProvider;
    const std::vector<Ref<Int64>> ids = customIdListProvider->Value();
    const Ptr<List<Int64>> types = typeListProvider.Value();
    // Every id is watched, and a change of any of them writes the state again.
    for (const Ref<Int64>& id : ids) Track(Ptr<Int64>(id));
    for (int i = 0; i < static_cast<int>(ids.size()); ++i) {
      if (!ids[i] || ids[i]->Value() != customId) continue;
      // A type list shorter than the ids tracks nothing beyond its end.
      if (ValueOf(types->GetItem(i)) == targetTrackingType) return true;
    }
    return false;
  }
  // An id added is watched; it, or one taken away, writes the state only when it is the custom id and the state may
  // turn: an addition while tracked, or a removal while not, changes nothing.
  void OnItemAdd() override {}
  void OnItemDeleted() override {}
  void OnEachItemAdd(const ItemEvent& item) override {
    const Ref<Int64> id = item.Element<Int64>();
    Track(Ptr<Int64>(id));
    if (Result() && !Result()->Value() && ValueOf(id) == *customIdProvider) Refresh();
  }
  void OnEachItemDeleted(const ItemEvent& item) override {
    const Ref<Int64> id = item.Element<Int64>();
    UnRegisterChangeEvent(id);
    if (Result() && Result()->Value() && ValueOf(id) == *customIdProvider) Refresh();
  }
};
DESCRIBE(DPTargetTrackingState, kProviderSpace)
    .Menu("数据提供器/目标追踪-是否正在追踪")
    .Field(FIELD(targetTrackingType), "追踪类型")
    .Relied(FIELD(customIdProvider), "自定义参数")
    .Relied(FIELD(typeListProvider), "追踪类型列表")
    .Relied(FIELD(customIdListProvider), "追踪自定义参数列表");

/// Whether a list of task tids holds a task of the type.
class DPTaskListCheckForTaskType : public ComputedProvider<Boolean> {
  REFLECTED(DPTaskListCheckForTaskType);

  Input<ICollectionList> dataProvider;
  int64_t taskType = 0;

  // It hears the list's items come and go, not the list's own change that comes with each of them.
  void Subscribe() override {
    UnRegisterChangeEvent(dataProvider.Value());
    WatchItems(dataProvider.Provider());
  }
  bool Compute() override {
    if (!TaskManager::ExternalAction()) return false;
    return std::ranges::any_of(dataProvider->Value(),
                               [this](const Ref<Object>& element) { return IsOfType(As<Int64>(element)); });
  }
  bool IsOfType(Ptr<Int64> tid) const { return tid && TypeOfTask(tid->Value()) == taskType && taskType != 0; }
  // A tid added while none is of the type answers by its own type; one taken away while one is, by the list counted
  // again when it was of the type. Else an addition or a removal writes nothing.
  void OnItemAdd() override {}
  void OnItemDeleted() override {}
  void OnEachItemAdd(const ItemEvent& item) override {
    if (Result() && !Result()->Value()) Publish(TaskManager::ExternalAction() && IsOfType(As<Int64>(item.Element())));
  }
  void OnEachItemDeleted(const ItemEvent& item) override {
    if (!Result() || !Result()->Value() || !TaskManager::ExternalAction()) return;
    if (IsOfType(As<Int64>(item.Element()))) Refresh();
  }
};
DESCRIBE(DPTaskListCheckForTaskType, kProviderSpace)
    .Menu("数据提供器/任务-任务编号列表中是否包含目标类型")
    .Relied(FIELD(dataProvider), "目标数据提供器")
    .Field(FIELD(taskType), "任务类型");

class DPTaskTidByTaskData : public ComputedProvider<Int64> {
  REFLECTED(DPTaskTidByTaskData);

  Input<Task> dataProvider;

  int64_t Compute() override { return dataProvider->Tid(); }
};
DESCRIBE(DPTaskTidByTaskData, kProviderSpace)
    .Menu("数据提供器/任务-提取任务编号")
    .Relied(FIELD(dataProvider), "目标数据提供器");

}  // namespace project
