// The rows under a to-do entry of the task type: the progress of the task's counters (all, any, or their sum), or the
// resources that it asks for. Each row is a text id, two numbers and an icon.
#include "binding/base/data_provider_of.h"
#include "orvanta/localization/localization_manager.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/task_manager.h"
#include "rules/table/counters.schema.h"
#include "rules/table/resource.schema.h"
#include "rules/table/settings.schema.h"
#include "rules/table/tasks.schema.h"

namespace project {
namespace {

/// A row as computed, before it is written into the value's objects.
struct TodoRow {
  int64_t text = 0;
  int64_t progress = 0;
  int64_t target = 0;
  std::string icon;
};

/// What the computation of a member may ask of its provider: the task's instance, and to watch a counter.
struct TodoContext {
  Weak<Task> instance;
  std::function<void(Ptr<Int64>)> watch;
};

/// The counter's live value for the instance; none when the counter manager has none.
Ref<Int64> LiveCounter(Tid counter, const Task& instance) {
  const Ptr<TaskCounterManager> counters = TaskCounterManager::Instance();
  if (!counters || !counters->ReadCounter(counter, instance.DynamicId())) return nullptr;
  return counters->GetCounter(counter, instance.DynamicId());
}

/// Progress since the task started, never below 0; the counter is watched when it exists.
int64_t CounterProgress(Tid counter, const TodoContext& context) {
  const Ref<Int64> live = LiveCounter(counter, *context.instance);
  if (!live) return 0;
  context.watch(live);
  const int64_t start = ValueOf(context.instance->StartValueMap()->GetItem(counter));
  return std::max<int64_t>(live->Value() - start, 0);
}

const TaskCounters& TargetsOf(Tid taskTid) { return TaskManager::Catalogue()->GetTaskCounters(taskTid); }

/// The label of a task: its name when it is a sub task, else its brief.
int64_t TaskLabel(Tid taskTid, bool isSubTask) {
  if (isSubTask) {
    const RowPtr<TaskTable> task = TaskTable::Get(taskTid);
    return task ? task->name : 0;
  }
  const RowPtr<TaskInfoTable> info = TaskInfoTable::Get(taskTid);
  return info ? info->brief : 0;
}

std::string TaskIcon(Tid taskTid) {
  const RowPtr<TaskInfoTable> info = TaskInfoTable::Get(taskTid);
  return info ? std::string(info->icon) : std::string();
}

std::vector<TodoRow> AllDoneRows(const TaskTable& task, const TodoContext& context, bool) {
  std::vector<TodoRow> rows;
  const TaskCounters& targets = TargetsOf(task.tid);
  for (const int64_t counter : task.counter) {
    const RowPtr<CounterTable> row = CounterTable::Get(counter);
    if (!row) continue;
    const bool counted = context.instance && targets.Contains(counter);
    rows.push_back({row->name, counted ? CounterProgress(counter, context) : 0, targets.GetOr(counter, 0),
                    std::string(row->icon)});
  }
  return rows;
}

std::vector<TodoRow> AnyDoneRows(const TaskTable& task, const TodoContext& context, bool isSubTask) {
  int64_t done = 0;
  if (context.instance) {
    const TaskCounters& targets = TargetsOf(task.tid);
    for (const int64_t counter : task.counter) {
      if (!CounterTable::Get(counter) || !targets.Contains(counter)) continue;
      // The later ones are still watched, so that the row follows them too.
      const int64_t progress = CounterProgress(counter, context);
      if (progress >= targets.GetOr(counter, 0)) done = 1;
    }
  }
  return {{TaskLabel(task.tid, isSubTask), done, 1, TaskIcon(task.tid)}};
}

std::vector<TodoRow> TotalDoneRows(const TaskTable& task, const TodoContext& context, bool isSubTask) {
  int64_t progress = 0, target = 0;
  const TaskCounters& targets = TargetsOf(task.tid);
  for (const int64_t counter : task.counter) {
    if (!CounterTable::Get(counter)) {
      const Ptr<LocalizationManager> texts = LocalizationManager::Instance();
      const std::string name = texts ? texts->GetString(task.name).value_or("") : "";
      Log::Error("不存在编号为[{0}]的计数器，任务：{1}[{2}]", counter, name, task.tid);
      continue;
    }
    if (!targets.Contains(counter)) continue;
    target += targets.GetOr(counter, 0);
    if (context.instance) progress += CounterProgress(counter, context);
  }
  return {{TaskLabel(task.tid, isSubTask), progress, target, TaskIcon(task.tid)}};
}

/// One member: the relation of counters it serves, how it makes its rows, and whether it has `isSubTask`.
struct TodoKind {
  int64_t relation;
  std::vector<TodoRow> (*rows)(const TaskTable& task, const TodoContext& context, bool isSubTask);
  bool hasSubTask;
};

constexpr TodoKind kAllDone{TaskCounterRelationCode::ALL, &AllDoneRows, false};
constexpr TodoKind kAnyDone{TaskCounterRelationCode::ANY, &AnyDoneRows, true};
constexpr TodoKind kTotalDone{TaskCounterRelationCode::TOTAL, &TotalDoneRows, true};

using TodoRows = List<List<Object>>;

/// Brings the value's rows in line with the computed ones: surplus rows go from the end, missing ones are appended,
/// and each row's objects are written in place, so that what did not change raises nothing.
void WriteRows(TodoRows& dataList, const std::vector<TodoRow>& tempList) {
  const int n = static_cast<int>(tempList.size());
  while (dataList.Count() > n) dataList.DelItem(dataList.Count() - 1);
  while (dataList.Count() < n) {
    Ref<List<Object>> row = List<Object>::New();
    row->AddItem(Int64::New(0));
    row->AddItem(Int64::New(0));
    row->AddItem(Int64::New(0));
    row->AddItem(String::New());
    dataList.AddItem(row);
  }
  for (int i = 0; i < n; ++i) {
    const Ref<List<Object>> row = dataList.GetItem(i);
    Cast<Int64>(row->GetItem(0))->SetValue(tempList[i].text);
    Cast<Int64>(row->GetItem(1))->SetValue(tempList[i].progress);
    Cast<Int64>(row->GetItem(2))->SetValue(tempList[i].target);
    Cast<String>(row->GetItem(3))->SetValue(tempList[i].icon);
  }
}

}  // namespace

/// The base of the row lists: the entry's id and type, and the rows written into the one value as either changes.
class TodoRowsProvider : public DataProviderOf<TodoRows> {
 public:
  Input<Int64> dpTodoId;
  Input<Int64> dpTodoType;

 protected:
  /// Computes the rows of the entry into the empty list; it may watch more than the entry.
  virtual void UpdateDataToTemp(std::vector<TodoRow>& tempList, Tid id, int64_t type) = 0;

  void UpdateData(TodoRows& dataList, Tid id, int64_t type) {
    std::vector<TodoRow> tempList;
    UpdateDataToTemp(tempList, id, type);
    WriteRows(dataList, tempList);
  }
  void OnValueChange() override {
    if (Ptr<TodoRows> value = Result()) UpdateData(*value, *dpTodoId, *dpTodoType);
  }

 private:
  Ref<Object> Initialize() override {
    Ref<TodoRows> value = TodoRows::New();
    Watch(dpTodoType, dpTodoId);
    UpdateData(*value, *dpTodoId, *dpTodoType);
    return value;
  }
};

/// The counter rows of a to-do task. While the task has no instance it waits for the first, and then shows the real
/// progress; after that it follows the counters it reads.
template <const TodoKind& kKind>
class DPTodoSubItemDataListForTaskCounter : public TodoRowsProvider {
  REFLECTED(DPTodoSubItemDataListForTaskCounter);

 public:
  bool isSubTask = false;

  static void Describe(DescriptionOf<Self> type) {
    type.Relied(FIELD(dpTodoId)).Relied(FIELD(dpTodoType));
    if constexpr (kKind.hasSubTask) type.Field(FIELD(isSubTask));
  }

  void UpdateDataToTemp(std::vector<TodoRow>& tempList, Tid id, int64_t type) override {
    if (type != TargetTrackingCode::TASK) return;
    const RowPtr<TaskTable> task = TaskTable::Get(id);
    if (!task || task->counter_type != kKind.relation || task->counter.Count() == 0) return;
    const Ptr<TaskManager> tasks = TaskManager::Instance();
    const Ref<Task> instance = tasks ? tasks->GetTask(id) : nullptr;
    if (!instance && tasks) WaitForInstance(*tasks, id);
    tempList = kKind.rows(*task, {instance, [this](Ptr<Int64> counter) { RegisterChangeEvent(counter); }}, isSubTask);
  }

 private:
  void Dispose() override { UnRegisterEventInternal(); }

  /// On the task's instance list when it has one, else on the task manager's map.
  void WaitForInstance(TaskManager& tasks, Tid id) {
    UnRegisterEventInternal();
    m_TaskList = tasks.GetTaskList(id);
    RegisterCollectionEvent(m_TaskList ? Ptr<Object>(m_TaskList) : Ptr<Object>(tasks.GetTaskMap()));
    m_WaitsOnMap = !m_TaskList;
  }
  void UnRegisterEventInternal() {
    if (m_TaskList) UnRegisterCollectionEvent(m_TaskList);
    m_TaskList = nullptr;
    if (m_WaitsOnMap) {
      if (const Ptr<TaskManager> tasks = TaskManager::Instance()) UnRegisterCollectionEvent(tasks->GetTaskMap());
    }
    m_WaitsOnMap = false;
  }
  void OnEachItemAdd(const ItemEvent& item) override {
    const Ptr<Int64> id = dpTodoId.Value();
    if (!id) return;
    if (m_TaskList && Same(item.obj, m_TaskList)) {
      const Ref<Task> task = As<Task>(item.value.ObjectValue());
      if (task && task->Tid() == id->Value()) OnTaskListItemAdd();
    } else if (m_WaitsOnMap && item.key.Is<int64_t>() && item.key.int64Value() == id->Value()) {
      OnOnGenericItemAdd();
    }
  }
  void OnTaskListItemAdd() {
    UnRegisterEventInternal();
    OnValueChange();
  }
  void OnOnGenericItemAdd() {
    UnRegisterEventInternal();
    OnValueChange();
  }

  /// The task manager's instances of the task, while waiting for the first.
  Ref<List<Task>> m_TaskList;
  bool m_WaitsOnMap = false;
};

/// The resources that a to-do task asks for, one row for each resource, counts merged by tid.
class DPTodoSubItemDataListForTaskInputRes : public TodoRowsProvider {
  REFLECTED(DPTodoSubItemDataListForTaskInputRes);

  void UpdateDataToTemp(std::vector<TodoRow>& tempList, Tid id, int64_t type) override {
    const Ptr<ResourceManager> resources = ResourceManager::Instance();
    if (type != TargetTrackingCode::TASK || !TaskTable::Get(id) || !resources) return;
    // One entry for each tid with the summed count, in the order of each tid's last occurrence.
    std::vector<std::pair<Tid, int64_t>> merged;
    for (const Ref<Resource>& resource : resources->ParsePackage(TaskManager::Catalogue()->GetTaskInput(id))) {
      int64_t count = resource->Count();
      const auto found = std::ranges::find(merged, resource->Tid(), &std::pair<Tid, int64_t>::first);
      if (found != merged.end()) {
        count += found->second;
        merged.erase(found);
      }
      merged.emplace_back(resource->Tid(), count);
    }
    for (const auto& [tid, count] : merged) {
      if (const RowPtr<ResourceTable> row = ResourceTable::Get(tid)) {
        tempList.push_back({row->name, tid, count, std::string(row->icon)});
      }
    }
  }
};

DESCRIBE(DPTodoSubItemDataListForTaskInputRes, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(dpTodoId))
    .Relied(FIELD(dpTodoType));

ON_LOAD(TodoSubItemFamilies) {
  DescribeAs<DPTodoSubItemDataListForTaskCounter<kAllDone>>(
      "Project.Tarnwick.DataProvider.DPTodoSubItemDataListForTaskCounterAllDone");
  DescribeAs<DPTodoSubItemDataListForTaskCounter<kAnyDone>>(
      "Project.Tarnwick.DataProvider.DPTodoSubItemDataListForTaskCounterAnyDone");
  DescribeAs<DPTodoSubItemDataListForTaskCounter<kTotalDone>>(
      "Project.Tarnwick.DataProvider.DPTodoSubItemDataListForTaskCounterTotalDone");
}

}  // namespace project
