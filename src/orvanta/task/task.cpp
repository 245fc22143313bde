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

Task::~Task() { StopCountingExtras(); }

int64_t Task::Uid() const {
  const uint64_t changes = m_ExtraChanges.load(std::memory_order_acquire);
  const uint64_t read = m_UidRead.load(std::memory_order_acquire);
  // A member swapped for another map is not counted, so it is looked up every time.
  if (read / 2 == changes && read != kUnread && Same(Members().ExtraMap, m_CountedExtras)) {
    if (read % 2 == 0) return 0;
    Ref<Int64> holder;
    {
      std::lock_guard lock(m_Lock);
      if (m_UidRead.load(std::memory_order_relaxed) == read) holder = m_UidHolder;
    }
    if (holder) return holder->Value();
  }
  return ReadUid();
}

int64_t Task::ReadUid() const {
  const ICollection::CountedRead read = ExtraMap()->FindCounted(Reference::New(EXTRA_UID));
  Ref<Int64> holder = Cast<Int64>(read.element);
  if (read.shared && read.counter == &m_ExtraChanges) {
    Ref<Int64> former = holder;  // what the swap lets go of must not be destroyed under the lock
    std::lock_guard lock(m_Lock);
    std::swap(former, m_UidHolder);
    m_UidRead.store(read.changes * 2 + (holder ? 1 : 0), std::memory_order_release);
  }
  return ValueOf(holder);
}

void Task::StopCountingExtras() {
  if (m_CountedExtras) m_CountedExtras->CountChangesIn(nullptr);
  m_CountedExtras = nullptr;
  m_UidHolder = nullptr;
  m_UidRead = kUnread;
}

Ref<Int64> Task::GetNumber(int32_t extraId) const { return Cast<Int64>(GetExtra(extraId)); }

Ref<Int64> Task::SetNumber(int32_t extraId, int64_t value) { return Cast<Int64>(SetExtra(extraId, value)); }

void Task::Prepare() {
  RecordOf::Prepare();
  m_CountedExtras = ExtraMap();
  m_CountedExtras->CountChangesIn(&m_ExtraChanges);
  SetState(State::Start);
}

void Task::Scrub() {
  StopCountingExtras();
  RecordOf::Scrub();
}

void Task::OnKeyMismatch(const TaskData& own, const TaskData& source) {
  Log::Error("两个Task的Tid[{0}, {1}]不同却进行复制操作", own.Tid, source.Tid);
}

}  // namespace orvanta
