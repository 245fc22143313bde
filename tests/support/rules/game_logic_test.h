#pragma once

#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/task_manager.h"
#include "rules/common.h"
#include "rules/logic/compute_unit_code.schema.h"
#include "support/rules/game_resources.h"
#include "support/rules/game_tasks.h"
#include "support/tarnwick/logic_test.h"

namespace rules {

/// LogicTest over the game's own services and tables, with no server: the codec, buffs (TwBuffTable), formulas, error
/// texts, inventory, tasks, counters and talks.
///
///     TEST_F(GameLogicTest, Sells) {
///       Install("table ResourceTable\n  Wood = 7  db_type=2");
///       LogIn({{"Wood", 12}});
///       EXPECT_TRUE(RunSteps("..."));
///       EXPECT_EQ(Owned("Wood"), 9);
///     }
///
/// The content begins with kInventoryContent and kTaskContent, and the test begins logged in with nothing. A fixture
/// that needs more singletons overrides SetUp and names them to StartGame.
class GameLogicTest : public tarnwick::LogicTest {
 public:
  using Amounts = std::vector<std::pair<Named, int64_t>>;

  template <class... Singletons>
  void StartGame() {
    StartGame({&TypeOf<Singletons>()...});
  }
  void StartGame(std::vector<const TypeInfo*> singletons);

  /// Replaces the inventory, the tasks (see MakeTask) and the counters; entities stay. It also opens the containers and
  /// counters that the test has installed since. The stacks get uids from 1, in the order given.
  void LogIn(const Amounts& holdings = {}, const std::vector<Ref<Task>>& tasks = {}, const Amounts& counters = {});

  static ResourceManager& Inventory() { return *ResourceManager::Instance(); }
  static TaskManager& Tasks() { return *TaskManager::Instance(); }
  /// In the resource's home container, or as a currency.
  int64_t Owned(Named resource) const { return Inventory().GetResourceCountByTid(Id(resource)); }
  /// Once the changes under way have been made.
  int64_t Counted(Named counter, int64_t dynamicId = 0);

 protected:
  void SetUp() override { StartGame(); }
  CompiledContent InstallText(std::string_view text) override { return InstallGameContent(text); }
  /// For a fixture that has containers, storage classes or task types of its own under the same tids.
  virtual std::string BaseContent() const { return std::string(kInventoryContent).append(kTaskContent); }

 private:
  CountMap ByTid(const Amounts& amounts) const;
};

}  // namespace rules

namespace rules::logic {

// Tests name a unit's slots and errors by the schema's long constants; units name them by role.
using PropertyCode = ComputeUnitCode::PropertyCode;
using InputMemoryCode = ComputeUnitCode::InputMemoryCode;
using OutputMemoryCode = ComputeUnitCode::OutputMemoryCode;
using ErrorCode = ComputeUnitCode::ErrorCode;

}  // namespace rules::logic
