#pragma once

#include "orvanta/data_structure/observables.h"

namespace orvanta {

/// A task's place on its ladder. A recycled task is in none of them.
enum class TaskState : int32_t {
  Start = 1,
  Complete,       ///< Its counters are reached.
  CompleteInput,  ///< Its input has been handed in.
  Over,           ///< Its output has been granted.
  Failure,
};

/// By extra id. Negative ids are the framework's.
using TaskExtraMap = Dictionary<int32_t, Object>;

struct TaskData {
  int64_t Tid = 0;
  Ref<Enum<TaskState>> State;
  /// By counter tid: where it stood when the task started. Empty for a task that counts from 0.
  Ref<Dictionary<int64_t, Int64>> StartValueMap;
  Ref<TaskExtraMap> ExtraMap;
  RECORD_FIELDS(Tid, State, StartValueMap, ExtraMap)
};

/// One instance of a quest, an order or a chore. See docs/framework/tasks.md.
class Task final : public RecordOf<Task, TaskData> {
  REFLECTED(Task);

 public:
  using State = TaskState;
  /// Whether the counters' sum, each of them or any of them must reach its target.
  enum class CounterType : int32_t { Total, All, Any };
  using StartValues = OrderedMap<int64_t, Ref<Int64>>;
  using Extras = OrderedMap<int32_t, Ref<Object>>;

  /// In seconds of Time::Now.
  static constexpr int32_t EXTRA_START_TIME = -1;
  /// Selects the task's own value of each dynamic counter.
  static constexpr int32_t EXTRA_COUNTER_DYNAMIC_ID = -2;
  /// In seconds from the start time.
  static constexpr int32_t EXTRA_LIFE = -3;
  /// Only where a task may have several instances.
  static constexpr int32_t EXTRA_UID = -4;

  using RecordOf::New;
  /// The task's maps hold the given objects themselves.
  static Ref<Task> New(int64_t tid, State state, const StartValues& startValueMap = {}, const Extras& extraMap = {});

  int64_t Tid() const { return Get(&TaskData::Tid); }
  /// These two are 0 where the task has none.
  int64_t Uid() const { return ValueOf(GetUid()); }
  int64_t DynamicId() const { return ValueOf(GetDynamicId()); }

  /// The observable behind it is `Members().State`.
  State GetState() const { return Members().State->Value(); }
  void SetState(State state) { Members().State->SetValue(state); }

  const Ref<Dictionary<int64_t, Int64>>& StartValueMap() const { return Members().StartValueMap; }
  const Ref<TaskExtraMap>& ExtraMap() const { return Members().ExtraMap; }

  /// None for a free id.
  Ref<Object> GetExtra(int32_t extraId) const { return ExtraMap()->GetItem(extraId); }
  /// Stores an observable or a plain value as Dictionary::SetItem does; nullptr removes the extra. Returns the holder
  /// that the id had before.
  template <class T>
  Ref<Object> SetExtra(int32_t extraId, const T& value) {
    return ExtraMap()->SetItem(extraId, value);
  }

  Ref<Int64> GetStartTime() const { return GetNumber(EXTRA_START_TIME); }
  Ref<Int64> GetDynamicId() const { return GetNumber(EXTRA_COUNTER_DYNAMIC_ID); }
  Ref<Int64> GetLife() const { return GetNumber(EXTRA_LIFE); }
  Ref<Int64> GetUid() const { return GetNumber(EXTRA_UID); }
  Ref<Int64> SetStartTime(int64_t startTime) { return SetNumber(EXTRA_START_TIME, startTime); }
  Ref<Int64> SetDynamicId(int64_t dynamicId) { return SetNumber(EXTRA_COUNTER_DYNAMIC_ID, dynamicId); }
  Ref<Int64> SetLife(int64_t life) { return SetNumber(EXTRA_LIFE, life); }
  Ref<Int64> SetUid(int64_t uid) { return SetNumber(EXTRA_UID, uid); }

 private:
  Ref<Int64> GetNumber(int32_t extraId) const;
  Ref<Int64> SetNumber(int32_t extraId, int64_t value);

  void Prepare() override;
  void OnKeyMismatch(const TaskData& own, const TaskData& source) override;

  bool m_HandedOut = false;
};

/// The instances of each task tid, oldest first.
using TaskMap = Dictionary<Tid, List<Task>>;

extern template class Collection<int32_t, Task, ICollectionList>;
extern template class List<Task>;
extern template class Collection<Tid, List<Task>, ICollectionDictionary>;
extern template class Dictionary<Tid, List<Task>>;

/// The task that an item event carries. An object of another class is a CastError.
inline Ref<Task> GetTask(const Reference& reference) { return Cast<Task>(reference.ObjectValue()); }

}  // namespace orvanta
