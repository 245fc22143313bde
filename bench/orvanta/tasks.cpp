#include "orvanta/base/singleton_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "support/figure.h"
#include "support/orvanta/memory_tasks.h"

namespace orvanta {
namespace {

// With no worker, a change is made and all its events are delivered inside the call.
FIGURE("task.change", 2) {
  const auto counters = MemoryCounters::Install();
  const auto catalogue = MemoryTasks::Install();
  SingletonManager::CreateModule<TransactionManager>();
  SingletonManager::CreateModule<ResourceManager>();
  SingletonManager::CreateModule<TaskCounterManager>();
  SingletonManager::CreateModule<TaskManager>();
  SingletonManager::Initialize();
  const ScopeExit stop([] { SingletonManager::ReleaseAll(); });

  const auto among = [&](Tid bystanders) {
    // Task 1 does count the fish, so that the watcher has to look.
    catalogue->rows = {{1, {.counters = {{MemoryCounters::kFish, 1'000}}}}};
    for (Tid tid = 2; tid < 2 + bystanders; ++tid) catalogue->rows[tid] = {.counters = {{MemoryCounters::kCrops, 1}}};
    std::vector<Ref<Task>> instances;
    for (const auto& [tid, row] : catalogue->rows) instances.push_back(MakeTask(tid));
    counters->Login();
    catalogue->Login(instances);

    const double seconds = RunningSeconds([] {
      for (int i = 0; i < 1'000; ++i) TaskCounterManager::Instance()->Add(MemoryCounters::kFish, 1);
    });
    if (!TaskHandleAutoComplete::IsComplete(1)) throw Error("The watcher did not follow the counter");
    return seconds;
  };
  return RatioOfTimes([&] { return among(5'000); }, [&] { return among(100); });
}

}  // namespace
}  // namespace orvanta
