// What the choice and the timing of a scene change read of the game: the logic's dynamic properties, the tasks that
// the reference table names, and the worker's hand-offs. Main thread.
#pragma once

#include "project/common.h"

namespace project {

/// The logic runtime's dynamic property of that code; none without a runtime.
Ref<Object> DynamicPropertyOf(Tid tid);
/// The logic runtime's dynamic property of that code as a number; 0 without a runtime or an Int64 there.
int64_t Int64Property(Tid tid);
/// Whether the task of that TaskTidReferenceTable row is over; false without the row's task or the task manager.
bool IsReferencedTaskOver(int64_t referenceTid);
/// Whether what the worker handed to the main thread is all done; true without a thread manager.
bool WorkerHandOffsDone();

}  // namespace project
