#include "rules/task/task_handle_package_resource_output.h"

#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/handle/built_in_handles.h"
#include "orvanta/task/task_manager.h"

namespace rules {

DESCRIBE(TaskHandlePackageResourceOutput, "Project.Task");

int32_t TaskHandlePackageResourceOutput::Priority() const {
  return TaskManager::Instance()->GetTaskHandlePriority<TaskHandleResourceInput>() + 100;
}

void TaskHandlePackageResourceOutput::Initialize() {
  // The chain holds every described handle; the one that this replaces goes before it can grant anything.
  if (const Ptr<TaskManager> tasks = TaskManager::Instance()) tasks->RemoveTaskHandle<TaskHandleResourceOutput>();
}

void TaskHandlePackageResourceOutput::Install() {
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  if (!tasks) return;
  tasks->RemoveTaskHandle<TaskHandleResourceOutput>();
  tasks->AddTaskHandle<TaskHandlePackageResourceOutput>();
}

bool TaskHandlePackageResourceOutput::OnOver(TaskChange& change) {
  // Only a task that was done gets its output; one given up or failed gets none.
  if (!change.task ||
      (change.task->GetState() != TaskState::Complete && change.task->GetState() != TaskState::CompleteInput))
    return true;
  const auto catalogue = TaskManager::Catalogue();
  const Tid package = catalogue ? catalogue->GetTaskOutput(change.taskTid) : 0;
  const Ptr<ResourceManager> inventory = ResourceManager::Instance();
  const ResourceArray resources = inventory->ParsePackage(package, nullptr, /*unpackBox=*/true);
  return inventory->Change(0, {.addList = resources}, /*allowPartialAdd=*/true);
}

}  // namespace rules
