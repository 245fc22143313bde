/*
 * Installs the game's rules for tasks and counters, and logs both in from one message built out of
 * the test's instances and values.
 */
#include "support/rules/game_tasks.h"
#include "rules/common.h"

#include "rules/protobuf/login_section.pb.h"
#include "rules/structure/task_utility.h"

namespace rules {

void InstallGameTasks(bool hasServer) {
  TaskCounterManager::SetExternalAction(std::make_shared<TaskCounterImplement>());
  TaskManager::SetExternalAction(std::make_shared<TaskImplement>());
  // Installed() has to find the new objects, so this follows the two installs.
  TaskCounterImplement::Installed()->SetExistServer(hasServer);
  TaskImplement::Installed()->SetExistServer(hasServer);
}

void LogInTasks(const std::vector<Ref<Task>>& instances, const CountMap& counterValues) {
  pb::task_login login;
  // Each tid keeps a list, so several instances of one task survive.
  for (const Ref<Task>& task : instances)
    *(*login.mutable_tasks_map())[task->Tid()].add_value() = TaskUtility::ToTask(task);
  for (const auto& [counterTid, value] : counterValues) (*login.mutable_counter_map())[counterTid] = value;
  // Counters go first, so their values are in place when the tasks log in.
  TaskCounterImplement::Installed()->Login(login);
  TaskImplement::Installed()->Login(login);
}

}  // namespace rules
