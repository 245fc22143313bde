/*
 * Describes the task record and its enums for reflection, instantiates its collections, and builds
 * and prepares instances.
 */
#include "orvanta/task/task.h"

namespace orvanta {

DESCRIBE(Task, "Orvanta.Task");
DESCRIBE_ENUM(Task::State, "Orvanta.Task.Task", Start, Complete, CompleteInput, Over, Failure);
DESCRIBE_ENUM(Task::CounterType, "Orvanta.Task.Task", Total, All, Any);

template class Collection<int32_t, Task, ICollectionList>;
template class List<Task>;
template class Collection<Tid, List<Task>, ICollectionDictionary>;
template class Dictionary<Tid, List<Task>>;

ON_LOAD(TaskCollections) {
  TypeOf<Enum<TaskState>>();
  TypeOf<List<Task>>();
  TypeOf<TaskMap>();
}

Ref<Task> Task::New(int64_t tid, State state, const StartValues& startValueMap, const Extras& extraMap) {
  Ref<Task> task = New();
  task->Set(&TaskData::Tid, tid);
  task->SetState(state);
  task->StartValueMap()->SetValue(startValueMap);
  task->ExtraMap()->SetValue(extraMap);
  return task;
}

Ref<Int64> Task::GetNumber(int32_t extraId) const { return Cast<Int64>(GetExtra(extraId)); }

// Returns the number that the id held before, not the one just stored.
Ref<Int64> Task::SetNumber(int32_t extraId, int64_t value) { return Cast<Int64>(SetExtra(extraId, value)); }

// The exchange sets the flag and yields its old value: the first call reads false and sets Start,
// while later calls read true and leave the state alone.
void Task::Prepare() {
  RecordOf::Prepare();
  // Only a task that was never handed out before starts out started; one from the pool is as its recycling left it.
  if (!std::exchange(m_HandedOut, true)) SetState(State::Start);
}

// Only logs the two tids; neither record is changed here.
void Task::OnKeyMismatch(const TaskData& own, const TaskData& source) {
  Log::Error("两个Task的Tid[{0}, {1}]不同却进行复制操作", own.Tid, source.Tid);
}

}  // namespace orvanta
