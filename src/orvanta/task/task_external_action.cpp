/*
 * Returns one shared empty map, since the answer is a reference.
 */
#include "orvanta/task/task_external_action.h"

namespace orvanta {

const TaskCounters& ITaskExternalAction::GetTaskCounters(Tid) const {
  [[clang::no_destroy]] static const TaskCounters none;
  return none;
}

}  // namespace orvanta
