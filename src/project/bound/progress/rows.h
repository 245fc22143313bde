// Small questions that the chapter and management-scale providers ask of rows and tasks.
#pragma once

#include "orvanta/task/task_manager.h"
#include "project/common.h"
#include "tarnwick/table/rows.h"

namespace project {

inline bool IsTaskOver(Tid taskTid) {
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  return tasks && tasks->IsOver(taskTid);
}

inline bool ListHolds(const TableArray<int64_t>& list, int64_t tid) {
  for (const int64_t each : list) {
    if (each == tid) return true;
  }
  return false;
}

}  // namespace project
