/*
 * Sums the input packages of all the tasks by resource and then compares each sum with what the
 * player holds, so two tasks that need 3 and 4 of one resource pass only from 7 up.
 */
#include "orvanta/task/task_inputs.h"

#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/task_manager.h"

namespace orvanta {

bool TaskInputs::Enough(std::span<const Tid> taskTids) {
  const auto catalogue = TaskManager::ExternalAction();
  const Ptr<ResourceManager> resources = ResourceManager::Instance();
  CountMap needed;
  for (Tid taskTid : taskTids) {
    const Tid package = catalogue ? catalogue->GetTaskInput(taskTid) : 0;
    if (package == 0) continue;
    for (const auto& [tid, count] : resources->ParsePackageResourceCount(package)) needed[tid] += count;
  }
  return std::ranges::all_of(
      needed, [&](const auto& need) { return resources->GetResourceCountByTid(need.first) >= need.second; });
}

}  // namespace orvanta
