// Providers of what there is to know about one task. Times are whole seconds.
#include "binding/base/source_type.h"
#include "binding/provider/time/now_time.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/task_manager.h"

namespace binding {

class DPTask : public DataProviderOf<Int64> {
  REFLECTED(DPTask);

  int64_t taskTid = 0;

  Ref<Object> Initialize() override { return Int64::New(taskTid); }
};
DESCRIBE(DPTask, "Tarnwick.DataProvider").Field(FIELD(taskTid));

/// Its source is a task, or a tid, which stands for the first instance.
class TaskReader : public WithSourceType<DataProvider, Task, Int64> {
  REFLECTED(TaskReader);

  Input<> dataProvider;

 protected:
  Tid TaskTid() const {
    Ptr<Task> task = As<Task>(dataProvider.Value());
    return task ? task->Tid() : ValueOf(As<Int64>(dataProvider.Value()));
  }
  Tid TaskType() const { return TaskManager::Catalogue()->GetTaskType(TaskTid()); }

  Ref<Task> FindTask() const {
    if (Ptr<Task> task = As<Task>(dataProvider.Value())) return task;
    return TaskManager::Instance() ? TaskManager::Instance()->GetTask(TaskTid()) : nullptr;
  }
  int64_t StartTime() const {
    const Ref<Task> task = FindTask();
    return task ? ValueOf(task->GetStartTime()) : 0;
  }
  Ref<Int64> OwnLife() const {
    const Ref<Task> task = FindTask();
    return task ? task->GetLife() : nullptr;
  }
  /// The shorter of the task's own life and its type's, where one below 1 sets no limit.
  int64_t CombinedLife() const {
    const int64_t own = ValueOf(OwnLife());
    const int64_t ofType = TaskManager::Catalogue()->GetTaskTypeLife(TaskType());
    return own > 0 && ofType > 0 ? std::min(own, ofType) : std::max(own, ofType);
  }
};
DESCRIBE(TaskReader, "Tarnwick.DataProvider").Relied(FIELD(dataProvider), DataProviderBySourceDataTypeAttribute{});

/// For what the catalogue knows by the tid alone.
class TaskTidReader : public TaskReader {
  REFLECTED(TaskTidReader);

  Types SourceType() const override { return TypesOf<Int64>(); }
};

/// The id of the name's text.
class DPTaskName : public ComputedProvider<Int64, TaskTidReader> {
  REFLECTED(DPTaskName);

  int64_t Compute() override { return TaskManager::Catalogue()->GetTaskName(TaskTid()); }
};
DESCRIBE(DPTaskName, "Tarnwick.DataProvider");

class DPTaskStartTime : public ComputedProvider<Int64, TaskReader> {
  REFLECTED(DPTaskStartTime);

  int64_t Compute() override { return StartTime(); }
};
DESCRIBE(DPTaskStartTime, "Tarnwick.DataProvider");

class DPTaskEndTime : public ComputedProvider<Int64, TaskTidReader> {
  REFLECTED(DPTaskEndTime);

  int64_t Compute() override { return TaskManager::Catalogue()->GetTaskTypeEndTime(TaskType()); }
};
DESCRIBE(DPTaskEndTime, "Tarnwick.DataProvider");

class DPTaskLife : public ComputedProvider<Int64, TaskReader> {
  REFLECTED(DPTaskLife);

  int64_t Compute() override {
    Track(OwnLife());
    return CombinedLife();
  }
};
DESCRIBE(DPTaskLife, "Tarnwick.DataProvider");

class DPTaskRemainTime : public ClockedProvider<Int64, TaskReader> {
  REFLECTED(DPTaskRemainTime);

  void Subscribe() override { StartClock("DPTaskRemainTime.OnTimer"); }
  int64_t Compute() override {
    const int64_t start = StartTime();
    const int64_t life = CombinedLife();
    return start > 0 && life > 0 ? std::max<int64_t>((start + life) * 1000 - Now(), 0) / 1000 : 0;
  }
};
DESCRIBE(DPTaskRemainTime, "Tarnwick.DataProvider");

class DPTaskLimits : public ComputedProvider<List<Int64>, TaskTidReader> {
  REFLECTED(DPTaskLimits);

  bool includeTaskTypeLimits = true;

  // Dependents hear the list emptied and filled again, and keep what they hold of the old one.
  bool RefillsOnChange() const override { return true; }
  std::vector<int64_t> Compute() override {
    const auto catalogue = TaskManager::Catalogue();
    std::vector<int64_t> limits;
    std::ranges::copy(catalogue->GetTaskLimits(TaskTid()), std::back_inserter(limits));
    if (includeTaskTypeLimits) std::ranges::copy(catalogue->GetTaskTypeLimits(TaskType()), std::back_inserter(limits));
    return limits;
  }
};
DESCRIBE(DPTaskLimits, "Tarnwick.DataProvider").Field(FIELD(includeTaskTypeLimits));

/// A number for each of the task's counters, in the catalogue's order.
template <class Reader>
class TaskCounterReader : public ComputedProvider<Dictionary<int64_t, Int64>, Reader> {
  REFLECTED(TaskCounterReader);

 protected:
  virtual int64_t NumberFor(Tid counterTid, int64_t target) = 0;
  /// Whether this computation is for another source than the last: its entries are then made anew.
  virtual bool IsNewSource() { return true; }

 private:
  TaskCounters Compute() override {
    const bool isNewSource = IsNewSource();
    TaskCounters numbers = TaskManager::Catalogue()->GetTaskCounters(this->TaskTid());
    for (auto& [counterTid, number] : numbers) number = NumberFor(counterTid, number);
    if (const auto result = this->Result(); result && (isNewSource || result->Keys() != numbers.Keys())) {
      this->RecycleElements(result);
      result->Clear();
    }
    return numbers;
  }
};

/// What each counter must reach.
class DPTaskCounterConditionValue : public TaskCounterReader<TaskTidReader> {
  REFLECTED(DPTaskCounterConditionValue);

  int64_t NumberFor(Tid, int64_t target) override { return target; }
};
DESCRIBE(DPTaskCounterConditionValue, "Tarnwick.DataProvider");

/// How far each counter has come since the task started, which may be past its target.
class DPTaskCounterValue : public TaskCounterReader<TaskReader> {
  REFLECTED(DPTaskCounterValue);

  Ref<Object> Initialize() override {
    m_Counted.clear();
    return TaskCounterReader::Initialize();
  }

  bool IsNewSource() override {
    const Ref<Task> task = FindTask();
    if (Same(m_CountedTask, task) && m_CountedTid == TaskTid()) return false;
    m_CountedTask = task;
    m_CountedTid = TaskTid();
    m_Counted.clear();
    return true;
  }

  int64_t NumberFor(Tid counterTid, int64_t) override {
    const Ref<Task> task = FindTask();
    const Ref<Int64> counter = Track(FindCounter(counterTid, task ? task->DynamicId() : 0));
    auto [counted, isNew] = m_Counted.try_emplace(counterTid);
    if (isNew || !Same(counted->second.counter, counter)) {
      counted->second = {counter, task ? ValueOf(task->StartValueMap()->GetItem(counterTid)) : 0};
    }
    return std::max<int64_t>(ValueOf(counter) - counted->second.from, 0);
  }

  // Each change moves the point that progress counts from to where the old reading leaves it, so that a counter set
  // back below it counts on from there. Changes are taken one by one, as several may come in one frame.
  void OnEachValueChange(const ValueChange& change) override {
    for (auto& [counterTid, counted] : m_Counted) {
      if (!Same(change.obj, counted.counter)) continue;
      const int64_t old = change.oldValue.int64Value();
      const int64_t from = std::max<int64_t>(old - std::max<int64_t>(old - counted.from, 0), 0);
      if (std::exchange(counted.from, from) != from) this->Refresh();
      return;
    }
  }

  /// Waits for a missing dynamic value instead of adding it, which the main thread may not do during a transaction.
  Ref<Int64> FindCounter(Tid counterTid, int64_t dynamicId) {
    if (dynamicId == 0) return TaskCounterManager::Instance()->GetCounter(counterTid);
    const Ref<CounterMap> counters = Track(TaskCounterManager::Instance()->GetCounters(counterTid));
    return counters ? counters->GetItem(dynamicId) : nullptr;
  }

  struct Counted {
    Weak<Int64> counter;
    int64_t from = 0;
  };
  Weak<Task> m_CountedTask;
  Tid m_CountedTid = 0;
  std::map<Tid, Counted> m_Counted;
};
DESCRIBE(DPTaskCounterValue, "Tarnwick.DataProvider");

}  // namespace binding
