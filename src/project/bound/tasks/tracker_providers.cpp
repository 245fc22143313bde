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
  int64_t Compute() override { return GetTaskTidForAutoTrack(*taskTidListProvider.Value()); }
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

  bool Compute() override {
    const int64_t customId = *customIdProvider;
    const std::vector<Ref<Int64>> ids = customIdListProvider->Value();
    const Ptr<List<Int64>> types = typeListProvider.Value();
    for (int i = 0; i < static_cast<int>(ids.size()); ++i) {
      if (!ids[i] || Track(Ptr<Int64>(ids[i]))->Value() != customId) continue;
      // A type list shorter than the ids tracks nothing beyond its end.
      if (ValueOf(types->GetItem(i)) == targetTrackingType) return true;
    }
    return false;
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

  bool Compute() override {
    if (!TaskManager::ExternalAction()) return false;
    return std::ranges::any_of(dataProvider->Value(), [this](const Ref<Object>& element) {
      const Ptr<Int64> tid = As<Int64>(element);
      return tid && TypeOfTask(tid->Value()) == taskType && taskType != 0;
    });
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
