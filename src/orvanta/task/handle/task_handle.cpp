/*
 * Turns a target state into a call of the hook for it, so that the chain and TaskHandleCustom need
 * just one entry point.
 */
#include "orvanta/task/handle/task_handle.h"

namespace orvanta {

DESCRIBE(TaskHandle, "Orvanta.Task.Handle.Base");
DESCRIBE(TaskHandleByType, "Orvanta.Task.Handle.Base");

bool TaskRules::StateChange(TaskState state, TaskChange& change) {
  switch (state) {
    case TaskState::Start:
      return OnStart(change);
    case TaskState::Complete:
      return OnComplete(change);
    case TaskState::CompleteInput:
      return OnCompleteInput(change);
    case TaskState::Over:
      return OnOver(change);
    case TaskState::Failure:
      return OnFailure(change);
  }
  // A value outside the named states has no hook and is not vetoed.
  return true;
}

}  // namespace orvanta
