// The achievement screens: the types the player can open, the current task of each chain of a type in display order,
// and how many tasks of a list are over. An achievement is a task; `front` and `next` chain a type's tasks.
#include "binding/base/data_provider_of.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "rules/table/counters.schema.h"
#include "rules/table/tasks.schema.h"

namespace project {
namespace {

bool AchievementTaskIsOver(Tid taskTid) {
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  return tasks && tasks->IsOver(taskTid);
}

bool EraseTid(std::vector<Tid>& tids, Tid tid) {
  const auto found = std::ranges::find(tids, tid);
  if (found == tids.end()) return false;
  tids.erase(found);
  return true;
}

bool IsConditionTask(Tid taskTid) {
  const RowPtr<TaskTable> row = TaskTable::Get(taskTid);
  return row && row->type == TaskTypeCode::CONDITION;
}

}  // namespace

/// The achievement types whose condition task is over (or that have none), in table order. While some type waits, a
/// change of its task starts it afresh.
class DPAchievementsTypeList : public DataProviderOf<List<Int64>> {
  REFLECTED(DPAchievementsTypeList);

  Ref<Object> Initialize() override {
    Listen(TaskHandleAutoComplete::TaskCompleteEvent, &Self::OnTaskCompleteChange);
    Listen(TaskHandleAutoComplete::TaskStateChangeEvent, &Self::OnTaskStateChange);
    m_TaskList.clear();
    Ref<List<Int64>> value = List<Int64>::New();
    for (const AchievementsTypeTable& row : AchievementsTypeTable::Get()) {
      if (row.condition == 0 || AchievementTaskIsOver(row.condition)) {
        value->AddItem(Int64::New(row.tid));
      } else {
        m_TaskList.push_back(row.condition);
      }
    }
    if (m_TaskList.empty()) {
      StopListening(TaskHandleAutoComplete::TaskCompleteEvent);
      StopListening(TaskHandleAutoComplete::TaskStateChangeEvent);
    }
    return value;
  }
  void Dispose() override { m_TaskList.clear(); }
  void OnTaskCompleteChange(Ptr<Task> task) {
    if (task && IsConditionTask(task->Tid()) && Waits(task->Tid())) ReDoInitialize();
  }
  void OnTaskStateChange(Ptr<Task> task, TaskState, TaskState) {
    if (task && Waits(task->Tid())) ReDoInitialize();
  }
  bool Waits(Tid tid) const { return std::ranges::find(m_TaskList, tid) != m_TaskList.end(); }

  /// The condition tasks still awaited.
  std::vector<Tid> m_TaskList;
};

DESCRIBE(DPAchievementsTypeList, "Project.Tarnwick.DataProvider");

/// One entry for each chain of an achievement type: its current task, the first that is not over (or its last).
/// Unfinished first, then those whose show condition is met, then those complete, then by tid. A chain moves on in
/// place when its task goes over.
class DPAchievementsTaskListByType : public RebuiltProvider<List<Int64>> {
  REFLECTED(DPAchievementsTaskListByType);

 public:
  Input<Int64> typeDataProvider;

  static int Compare(Tid t1, Tid t2) {
    const bool over1 = AchievementTaskIsOver(t1), over2 = AchievementTaskIsOver(t2);
    if (over1 != over2) return over1 ? 1 : -1;
    const bool shown1 = ShowConditionMet(t1), shown2 = ShowConditionMet(t2);
    if (shown1 != shown2) return shown1 ? -1 : 1;
    const bool complete1 = TaskHandleAutoComplete::IsComplete(t1), complete2 = TaskHandleAutoComplete::IsComplete(t2);
    if (complete1 != complete2) return complete1 ? -1 : 1;
    return t1 < t2 ? -1 : (t1 > t2 ? 1 : 0);
  }

  /// Moves the chain whose current task went over on to its next task.
  void OnTaskMonitorOver(Tid taskId) {
    const Ptr<List<Int64>> value = Result();
    if (!value || !EraseTid(m_TaskMonitorList, taskId)) return;
    const int index = value->GetItemIndexWhere([&](const Ref<Int64>& each) { return ValueOf(each) == taskId; });
    const RowPtr<TaskTable> row = TaskTable::Get(taskId);
    if (index >= 0 && row && row->next.Count() > 0) {
      const Tid successor = row->next[0];
      value->DelItem(index);
      value->AddItem(Int64::New(successor));
      Sort();
      if (!AchievementTaskIsOver(successor)) m_TaskMonitorList.push_back(successor);
    }
    if (m_TaskMonitorList.empty()) StopListeningToTasks();
  }

 private:
  static bool ShowConditionMet(Tid taskTid) {
    const RowPtr<AchievementsTable> row = AchievementsTable::Get(taskTid);
    return !row || row->show_condition == 0 || AchievementTaskIsOver(row->show_condition);
  }

  /// Back along `front` to the task with none. Several entries are a content fault: the first is followed.
  static Tid GetFirstTask(Tid taskTid) {
    std::vector<Tid> met;
    Tid at = taskTid;
    while (std::ranges::find(met, at) == met.end()) {
      met.push_back(at);
      const RowPtr<TaskTable> row = TaskTable::Get(at);
      if (!row || row->front.Count() == 0) break;
      if (row->front.Count() > 1) Log::Error("成就任务配置有误，存在多个前置任务 {0}", at);
      at = row->front[0];
    }
    return at;
  }
  /// On along `next` while the task is over. A chain that runs in a circle stops where it comes round.
  static Tid GetLastRunningTask(Tid taskTid) {
    std::vector<Tid> met;
    Tid at = taskTid;
    while (true) {
      met.push_back(at);
      const RowPtr<TaskTable> row = TaskTable::Get(at);
      if (!row) return at;
      if (row->next.Count() > 1) Log::Error("成就任务配置有误，存在多个[下一个任务] {0}", at);
      if (row->next.Count() == 0 || !AchievementTaskIsOver(at)) return at;
      if (std::ranges::find(met, row->next[0]) != met.end()) return at;
      at = row->next[0];
    }
  }

  Ref<Object> Initialize() override {
    Watch(typeDataProvider);
    m_TaskMonitorList.clear();
    Ref<List<Int64>> value = List<Int64>::New();
    const Tid type = *typeDataProvider;
    if (!AchievementsTypeTable::Get(type)) return value;
    std::vector<Tid> heads;
    for (const AchievementsTable& row : AchievementsTable::Get()) {
      if (row.type != type) continue;
      const RowPtr<TaskTable> task = TaskTable::Get(row.tid);
      if (!task) {
        Log::Error("The achievement {0} names no task", row.tid);
        continue;
      }
      if (task->front.Count() == 0) {
        heads.push_back(row.tid);
      } else {
        GetFirstTask(row.tid);  // reports a chain that forks backwards
      }
    }
    for (const Tid head : heads) {
      const Tid current = GetLastRunningTask(head);
      value->AddItem(Int64::New(current));
      if (!AchievementTaskIsOver(current)) m_TaskMonitorList.push_back(current);
    }
    if (!m_TaskMonitorList.empty()) {
      Listen(TaskHandleAutoComplete::TaskCompleteEvent, &Self::OnTaskCompleteChange);
      Listen(TaskHandleAutoComplete::TaskStateChangeEvent, &Self::OnTaskStateChange);
    }
    value->Sort([](const Ref<Int64>& a, const Ref<Int64>& b) { return Compare(ValueOf(a), ValueOf(b)); });
    return value;
  }
  void Dispose() override { m_TaskMonitorList.clear(); }

  bool OfThisType(Tid taskTid) const {
    const RowPtr<AchievementsTable> row = AchievementsTable::Get(taskTid);
    const Ptr<Int64> type = typeDataProvider.Value();
    return row && type && row->type == type->Value();
  }
  void Sort() {
    if (Ptr<List<Int64>> value = Result()) {
      value->Sort([](const Ref<Int64>& a, const Ref<Int64>& b) { return Compare(ValueOf(a), ValueOf(b)); });
    }
  }
  void StopListeningToTasks() {
    StopListening(TaskHandleAutoComplete::TaskCompleteEvent);
    StopListening(TaskHandleAutoComplete::TaskStateChangeEvent);
  }
  void OnTaskStateChange(Ptr<Task> task, TaskState, TaskState newState) {
    if (!task || !OfThisType(task->Tid())) return;
    if (newState == TaskState::Over) return OnTaskMonitorOver(task->Tid());
    Sort();
  }
  void OnTaskCompleteChange(Ptr<Task> task) {
    if (task && OfThisType(task->Tid())) Sort();
  }

  /// The listed tasks not over yet.
  std::vector<Tid> m_TaskMonitorList;
};

DESCRIBE(DPAchievementsTaskListByType, "Project.Tarnwick.DataProvider").Relied(FIELD(typeDataProvider));

/// How many tasks of a list are over. It counts up as they go over, and starts afresh when the list changes.
class DPAchievementsOverCount : public RebuiltProvider<Int64> {
  REFLECTED(DPAchievementsOverCount);

  Input<List<Int64>> listDataProvider;

  Ref<Object> Initialize() override {
    Listen(TaskHandleAutoComplete::TaskStateChangeEvent, &Self::OnTaskStateChange);
    Watch(listDataProvider);
    WatchItems(listDataProvider.Provider());
    m_TaskList.clear();
    int64_t count = 0;
    for (const Ref<Int64>& task : *listDataProvider.Value()) {
      if (AchievementTaskIsOver(ValueOf(task))) {
        ++count;
      } else {
        m_TaskList.push_back(ValueOf(task));
      }
    }
    return Int64::New(count);
  }
  void Dispose() override { m_TaskList.clear(); }
  void OnTaskStateChange(Ptr<Task> task, TaskState, TaskState newState) {
    if (newState != TaskState::Over || !task || !Result() || !EraseTid(m_TaskList, task->Tid())) return;
    if (m_TaskList.empty()) StopListening(TaskHandleAutoComplete::TaskStateChangeEvent);
    Result()->SetValue(Result()->Value() + 1);
  }

  /// The listed tasks not over yet.
  std::vector<Tid> m_TaskList;
};

DESCRIBE(DPAchievementsOverCount, "Project.Tarnwick.DataProvider").Relied(FIELD(listDataProvider));

}  // namespace project
