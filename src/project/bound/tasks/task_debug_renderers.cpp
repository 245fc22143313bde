// Renderers that move tasks: raising counters to a floor, and the debugging tool that ends a task on this device alone.
#include "binding/base/data_consumer.h"
#include "binding/renderer/renderer.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "project/scene/other_player_display_manager.h"
#include "rules/base/data_sync_manager.h"
#include "rules/interface_implement/resource/resource_implement.h"
#include "rules/interface_implement/task/task_counter_implement.h"
#include "rules/interface_implement/task/task_implement.h"
#include "rules/table/counters.schema.h"
#include "rules/table/story.schema.h"
#include "rules/table/tasks.schema.h"

namespace project {

/// Raises the counters of a type to at least a value, trying again when refused, and once more after each login
/// until it succeeds.
class DRTaskCounterSetMax : public SourceRenderer<Int64> {
  REFLECTED(DRTaskCounterSetMax);

 public:
  /// A negative count tries without end.
  static void SetMax(int64_t counterType, int64_t value, int32_t retry, std::vector<int64_t> extTypes) {
    const auto request = std::make_shared<Request>(Request{counterType, value, retry, std::move(extTypes), {}});
    // The request keeps itself through its subscription, until it succeeds.
    request->reConnectCallback = DataSyncManager::LoginSuccessEvent.Subscribe([request] {
      const auto [counterType, value, retry, extTypes] = request->Again();
      request->reConnectCallback = {};  // attempts still on the way hold the request
      SetMax(counterType, value, retry, extTypes);
    });
    TrySetMax(request, retry);
  }

 private:
  struct Request {
    int64_t counterType = 0;
    int64_t value = 0;
    int32_t retry = 0;
    std::vector<int64_t> extTypes;
    Subscription reConnectCallback;

    std::tuple<int64_t, int64_t, int32_t, std::vector<int64_t>> Again() const {
      return {counterType, value, retry, extTypes};
    }
  };

  static void TrySetMax(const std::shared_ptr<Request>& request, int32_t retry) {
    const Ptr<TaskCounterManager> counters = TaskCounterManager::Instance();
    if (!counters) return;
    // An attempt keeps its request: one that a login has replaced goes on with its own count.
    counters->SetMax(
        request->counterType, request->value,
        [request, retry](bool succeeded) {
          if (succeeded) return void(request->reConnectCallback = {});
          // Once the count is spent, the request waits for the next login.
          if (retry != 0) TrySetMax(request, retry - 1);
        },
        request->extTypes);
  }

  void Execute() override {
    if (!OtherPlayerDisplayManager::EntityUidSet.Empty()) return;
    std::vector<int64_t> extTypes;
    for (const Input<Int64>& extension : extensionDataProviders) extTypes.push_back(extension.Or(0));
    SetMax(*dataProvider, *maxValueProvider, retryCount, std::move(extTypes));
  }

  Input<Int64> dataProvider;
  Input<Int64> maxValueProvider;
  std::vector<Input<Int64>> extensionDataProviders;
  int32_t retryCount = 5;
};

DESCRIBE(DRTaskCounterSetMax, "Tarnwick.DataRenderer")
    .Relied(FIELD(dataProvider), "计数器类型")
    .Relied(FIELD(maxValueProvider), "最大值")
    .Relied(FIELD(extensionDataProviders), "扩展类型")
    .Field(FIELD(retryCount), "重试次数");

/// For testing: ends a task, and every task that it waits for, on this device alone, in one transaction that a failure
/// rolls back. A task already on the way is not entered again, so tasks that name each other end.
class DRTaskOverForGM : public SourceRenderer<Int64> {
  REFLECTED(DRTaskOverForGM);

 public:
  /// On the worker, inside a transaction.
  static bool DoOver(int64_t taskTid) {
    std::unordered_set<int64_t> path;
    return DoOver(taskTid, path);
  }

 private:
  static constexpr std::string_view kBlackMask = "Project.Story.Point.StoryPointBlackMask";

  void Execute() override {
    const int64_t taskTid = *dataProvider;
    ThreadManager::Instance()->Do(nullptr, [taskTid] { Run(taskTid); }, "DRTaskOverForGM");
  }

  static void Run(int64_t taskTid) {
    const auto resources = ResourceImplement::Installed();
    const auto counters = TaskCounterImplement::Installed();
    const auto tasks = TaskImplement::Installed();
    const bool resourcesServer = resources && resources->ExistServer(),
               countersServer = counters && counters->ExistServer(), tasksServer = tasks && tasks->ExistServer();
    // Every change is made here, and the server is not asked.
    if (resources) resources->SetExistServer(false);
    if (counters) counters->SetExistServer(false);
    if (tasks) tasks->SetExistServer(false);
    TransactionManager& transactions = *TransactionManager::Instance();
    transactions.Start();
    try {
      if (DoOver(taskTid)) {
        transactions.Commit(false);
      } else {
        Log::Error("完成任务[{0}]失败！", taskTid);
        transactions.Break();
      }
    } catch (...) {
      transactions.Break();
      Restore(resources, counters, tasks, resourcesServer, countersServer, tasksServer);
      throw;
    }
    Restore(resources, counters, tasks, resourcesServer, countersServer, tasksServer);
  }

  static void Restore(const std::shared_ptr<ResourceImplement>& resources,
                      const std::shared_ptr<TaskCounterImplement>& counters,
                      const std::shared_ptr<TaskImplement>& tasks, bool resourcesServer, bool countersServer,
                      bool tasksServer) {
    if (resources) resources->SetExistServer(resourcesServer);
    if (counters) counters->SetExistServer(countersServer);
    if (tasks) tasks->SetExistServer(tasksServer);
  }

  template <class Tids>
  static bool DoOverAll(const Tids& tids, std::unordered_set<int64_t>& path) {
    return std::ranges::all_of(tids, [&](int64_t tid) { return DoOver(tid, path); });
  }

  /// `path` holds the tasks on the way to this one: a task reached again by another way is visited again.
  static bool DoOver(int64_t taskTid, std::unordered_set<int64_t>& path) {
    if (!path.insert(taskTid).second) return true;
    const ScopeExit left([&] { path.erase(taskTid); });
    const auto row = table::TaskTable::Get(taskTid);
    if (!row) {
      Log::Error("There is no task {0}", taskTid);
      return false;
    }
    if (!DoOverAll(row->front, path)) return false;
    if (const auto type = table::TaskTypeTable::Get(row->type); type && !DoOverAll(type->limit, path)) return false;
    if (!DoOverAll(row->limit, path)) return false;
    if (const auto info = table::TaskInfoTable::Get(taskTid); info && !DoOverAll(info->sub_task, path)) return false;
    if (const auto points = table::TaskMainStoragePointTable::Get(taskTid);
        points && !DoOverAll(points->storage_points, path)) {
      return false;
    }
    if (const auto story = table::StoryTable::Get(taskTid)) {
      for (const auto& chain : story->nodes) {
        for (const auto& node : chain) {
          if (node.customType != kBlackMask) continue;
          const int64_t masked = std::stoll(std::string(node.parameters.GetOr("taskId", "0")));
          if (!DoOver(masked, path)) return false;
        }
      }
    }

    TaskManager& tasks = *TaskManager::Instance();
    if (tasks.IsOver(taskTid)) {
      Log::Error("任务[{0}]已经是完成状态！", taskTid);
      return true;
    }
    if (!tasks.IsRunning(taskTid) && !tasks.IsComplete(taskTid) && !tasks.Start(taskTid)) {
      Log::Error("开始任务[{0}]失败！", taskTid);
      return false;
    }
    if (tasks.IsRunning(taskTid)) {
      FillCounters(*row, tasks.GetTask(taskTid));
      if (!tasks.Complete(taskTid)) {
        Log::Error("达成任务[{0}]失败！", taskTid);
        return false;
      }
    }
    if (tasks.IsCompleteNoInput(taskTid)) {
      const auto action = TaskManager::ExternalAction();
      int64_t time = 0;
      if (!ResourceManager::Instance()->Change(0, action ? action->GetTaskInput(taskTid) : 0,
                                               ResourceManager::PackageHandleType::Output, time, false)) {
        Log::Error("背包空间不足！[{0}]", taskTid);
        return false;
      }
      if (!tasks.CompleteInput(taskTid)) {
        Log::Error("达成任务投入[{0}]失败！", taskTid);
        return false;
      }
    }
    if (!tasks.Over(taskTid)) {
      Log::Error("结束任务[{0}]失败！", taskTid);
      return false;
    }
    Log::Info("完成任务[{0}]！", taskTid);
    return true;
  }

  /// Adds what each counter lacks of its target.
  static void FillCounters(const table::TaskTable& row, Ptr<Task> task) {
    TaskCounterManager& counters = *TaskCounterManager::Instance();
    const int64_t dynamicId = task ? task->DynamicId() : 0;
    for (size_t i = 0; i < row.counter.size() && i < row.counter_value.size(); ++i) {
      const int64_t counterTid = row.counter[i];
      const Ref<Int64> start = row.reset_counter && task ? task->StartValueMap()->GetItem(counterTid) : nullptr;
      const int64_t base = start ? start->Value() : 0;
      const Ref<Int64> counter =
          dynamicId != 0 ? counters.GetCounter(counterTid, dynamicId) : counters.GetCounter(counterTid);
      const int64_t current = counter ? counter->Value() : 0;
      const auto counterRow = table::CounterTable::Get(counterTid);
      if (!counterRow || current >= base + row.counter_value[i]) continue;
      std::vector<int64_t> extTypes;
      for (const auto& link : counterRow->link) extTypes.push_back(std::stoll(std::string(link)));
      const int64_t difference = base + row.counter_value[i] - current;
      if (dynamicId != 0) {
        counters.AddForDynamic(counterRow->type, dynamicId, difference, {}, extTypes);
      } else {
        counters.Add(counterRow->type, difference, {}, extTypes);
      }
    }
  }

  Input<Int64> dataProvider;
};

DESCRIBE(DRTaskOverForGM, "Tarnwick.DataRenderer").Relied(FIELD(dataProvider), "任务编号");

}  // namespace project
