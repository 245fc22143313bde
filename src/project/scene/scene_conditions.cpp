/*
 * Answers short questions about properties, tasks and pending thread work for the scene code,
 * giving a plain default when a manager is absent.
 */
#include "project/scene/scene_conditions.h"

#include "orvanta/data_structure/scalar.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "rules/table/column_of.h"
#include "rules/table/tasks.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

Ref<Object> DynamicPropertyOf(Tid tid) {
  const auto logic = TarnwickManager::Instance();
  return logic ? logic->GetDynamicProperty(tid) : nullptr;
}

int64_t Int64Property(Tid tid) { return ValueOf(As<Int64>(DynamicPropertyOf(tid))); }

bool IsReferencedTaskOver(int64_t referenceTid) {
  const int64_t task = ColumnOf(&TaskTidReferenceTable::task_tid, referenceTid);
  const auto tasks = TaskManager::Instance();
  // A reference without a task, 0, never counts as over.
  return task != 0 && tasks && tasks->IsOver(task);
}

bool WorkerHandOffsDone() {
  const auto threads = ThreadManager::Instance();
  // Without a manager nothing is pending; answering false would leave waiting routines stuck.
  return !threads || (threads->CompleteDoOver() && threads->MainDoOver());
}

}  // namespace project
