/*
 * Gives resource provider tests goods, counters and tasks behind running logic managers, plus the
 * steps to change and read them. The rules are installed as members are built, SetUp fills the
 * packages and then starts the managers, and LogIn loads the holdings. Commit leaves the news of a
 * change pending, while Change also settles and steps.
 */
#pragma once

#include "binding/common.h"
#include "support/binding/binding_test.h"
#include "support/orvanta/memory_tasks.h"
#include "support/tarnwick/logic_test.h"

namespace binding {

using Goods = MemoryResources;

/// The logic runtime with an inventory and tasks. Package 1 is coins and 12 wood, 2 is stone and wood, 3 a minute.
class ResourceProviders : public LogicTest {
 protected:
  void SetUp() override {
    goods->packages[1] = {.resources = {{Goods::kCoin, 30}, {Goods::kWood, 12}}};
    goods->packages[2] = {.resources = {{Goods::kStone, 1}, {Goods::kWood, 2}}};
    goods->packages[3] = {.time = 60'000};
    StartLogic<ResourceManager, TaskCounterManager, TaskManager>();
  }

  // Two passes, each settled: goods and counters are in place before the tasks log in.
  void LogIn(const CountMap& holdings) {
    OnWorker([&] {
      goods->Login(holdings);
      counters->Login({});
    });
    Settle();
    OnWorker([&] { taskRules->Login({}); });
    Settle();
  }
  /// Commits, and steps no frame.
  void Commit(const ResourceChangeSet& change) {
    ASSERT_TRUE(OnWorker([&] { return Inventory().Change(0, change); }));
  }
  void Change(const ResourceChangeSet& change) {
    Commit(change);
    Settle();
    Step();
  }
  void Put(const Ref<Int64>& input, int64_t value) {
    input->SetValue(value);
    Step();
  }

  static ResourceManager& Inventory() { return *ResourceManager::Instance(); }
  // An empty list gives an empty text and a null value gives none, so tests can tell them apart; a
  // lone stack reads like a list of one.
  static std::string Stacks(Ptr<DataProvider> provider) {
    if (const Ptr<Resource> single = As<Resource>(provider->Value())) return StacksText({single});
    return provider->Value() ? StacksText(Shown<List<Resource>>(provider)) : "none";
  }

  const std::shared_ptr<Goods> goods = Goods::Install();
  const std::shared_ptr<MemoryCounters> counters = MemoryCounters::Install();
  const std::shared_ptr<MemoryTasks> taskRules = MemoryTasks::Install();
  const Ref<Int64> chosen = Int64::New();
};

}  // namespace binding
