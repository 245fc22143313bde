// TaskManager and TaskCounterManager over the game's tables, with no server:
//
//     InstallGameContent(std::string(kTaskContent) + "table TaskTable\n  7  type=TaskTypeCode.MAIN counter=[Catches]
//     counter_value=[3]"); InstallGameTasks(); Start<TransactionManager, ResourceManager, TaskCounterManager,
//     TaskManager>(); OnWorker([&] { LogInTasks({MakeTask(7)}, {{kCatches, 2}}); });
//
// Tasks with an input or an output also need an inventory: see game_resources.h.
#pragma once

#include "rules/common.h"
#include "rules/interface_implement/task/task_counter_implement.h"
#include "rules/interface_implement/task/task_implement.h"
#include "support/orvanta/memory_tasks.h"
#include "support/rules/tables.h"

namespace rules {

/// Two task types, and three counters with their types. It has no tasks.
inline constexpr std::string_view kTaskContent = R"(
table TaskTypeTable
  TaskTypeCode.MAIN  auto_receive
  TaskTypeCode.ORDER  allow_multiple
table CounterTypeTable
  Catch = 71
  Pet = 72  dynamic
table CounterTable
  Catches = 7100  type=Catch
  CarpCatches = 7101  type=Catch link=["3", "7"]
  Pets = 7200  type=Pet
)";
inline constexpr Tid kCatchType = 71, kPetType = 72, kCatches = 7100, kCarpCatches = 7101, kPets = 7200;

/// Before the singletons start. With a server, changes are only requested; that needs a GameClientTest.
void InstallGameTasks(bool hasServer = false);

/// Logs in with these instances and plain counters. Worker thread, after the inventory's login if there is one.
void LogInTasks(const std::vector<Ref<Task>>& instances = {}, const CountMap& counterValues = {});

}  // namespace rules
