// What the task screens ask of single tasks: the onboarding tasks in progress, a task's instance and its extras, whose
// task a sprite gives or takes, whether a task is in a state or of a family, and whether its sub tasks are over.
#include "binding/base/data_provider_of.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "rules/table/tasks.schema.h"
#include "rules/talk/sprite_task_completion.h"
#include "rules/talk/talk_manager.h"

namespace project {
namespace {

Ptr<TaskManager> TaskStateManager() { return TaskManager::Instance(); }

bool TaskIsOver(Tid taskTid) {
  const Ptr<TaskManager> tasks = TaskStateManager();
  return tasks && tasks->IsOver(taskTid);
}

/// The first entry of the task's `master_task`; 0 without a row or an entry.
Tid FirstMasterTask(Tid taskTid) {
  const RowPtr<TaskInfoTable> info = TaskInfoTable::Get(taskTid);
  return info && info->master_task.Count() > 0 ? info->master_task[0] : 0;
}

/// The task itself, or its first master task when that has a task row.
Tid RepresentativeTask(Tid taskTid) {
  const Tid master = FirstMasterTask(taskTid);
  return master != 0 && TaskTable::Get(master) ? master : taskTid;
}

/// Deletes the value's first element that holds the tid.
void DeleteFirst(Ptr<List<Int64>> value, Tid tid) {
  if (!value) return;
  const int index = value->GetItemIndexWhere([&](const Ref<Int64>& each) { return ValueOf(each) == tid; });
  if (index >= 0) value->DelItem(index);
}

bool Erase(std::vector<Tid>& tids, Tid tid) {
  const auto found = std::ranges::find(tids, tid);
  if (found == tids.end()) return false;
  tids.erase(found);
  return true;
}

constexpr int64_t kMainFamily[] = {TaskTypeCode::MAIN, TaskTypeCode::MAIN_HIDE, TaskTypeCode::MAIN_HIDE_AUTO_START,
                                   TaskTypeCode::MAIN_HIDE_AUTO_COMPLETE,
                                   TaskTypeCode::MAIN_HIDE_AUTO_START_AUTO_COMPLETE};
constexpr int64_t kBranchFamily[] = {TaskTypeCode::BRANCH, TaskTypeCode::BRANCH_HIDE,
                                     TaskTypeCode::BRANCH_HIDE_AUTO_START, TaskTypeCode::BRANCH_HIDE_AUTO_COMPLETE,
                                     TaskTypeCode::BRANCH_HIDE_AUTO_START_AUTO_COMPLETE};

}  // namespace

/// The onboarding tasks in progress: in table order those running or complete at the start, then the others as their
/// first instances appear. They leave at Over, a condition task as soon as its conditions are met.
class DPTaskOnBoarding : public DataProviderOf<List<Int64>> {
  REFLECTED(DPTaskOnBoarding);

  Ref<Object> Initialize() override {
    m_RunningTaskList.clear();
    m_NotStartedTaskList.clear();
    Ref<List<Int64>> value = List<Int64>::New();
    const Ptr<TaskManager> tasks = TaskStateManager();
    for (const OnBoardingTaskInfoTable& row : OnBoardingTaskInfoTable::Get()) {
      if (tasks && tasks->IsOver(row.tid)) continue;
      if (tasks && tasks->IsRunningOrComplete(row.tid)) {
        value->AddItem(Int64::New(row.tid));
        m_RunningTaskList.push_back(row.tid);
      } else {
        m_NotStartedTaskList.push_back(row.tid);
      }
    }
    Listen(TaskHandleAutoComplete::TaskCompleteEvent, &Self::OnTaskCompleteChange);
    Listen(TaskHandleAutoComplete::TaskStateChangeEvent, &Self::OnTaskStateChange);
    if (tasks) {
      // The walk holds a storage of the map that the worker does not change, and runs no handler.
      for (const auto& [tid, instances] : *tasks->GetTaskMap()) OnTaskContainerAdd(value, instances);
      RegisterCollectionEvent(tasks->GetTaskMap());
    }
    return value;
  }
  void Dispose() override {
    m_RunningTaskList.clear();
    m_NotStartedTaskList.clear();
  }

  void OnTaskContainerAdd(Ptr<List<Int64>> value, Ptr<List<Task>> instances) {
    if (!instances) return;
    RegisterCollectionEvent(instances);
    const std::vector<Ref<Task>> held = instances->Value();
    for (size_t i = held.size(); i-- > 0;) OnTaskAdd(value, held[i]);
  }
  void OnTaskAdd(Ptr<List<Int64>> value, Ptr<Task> task) {
    if (!task || !value || !Erase(m_NotStartedTaskList, task->Tid())) return;
    m_RunningTaskList.push_back(task->Tid());
    value->AddItem(Int64::New(task->Tid()));
  }
  void OnEachItemAdd(const ItemEvent& item) override {
    const Ptr<TaskManager> tasks = TaskStateManager();
    if (tasks && Same(item.obj, tasks->GetTaskMap())) return OnTaskContainerAdd(Result(), item.Element<List<Task>>());
    OnTaskAdd(Result(), As<Task>(item.value.ObjectValue()));
  }

  void OnTaskStateChange(Ptr<Task> task, TaskState, TaskState newState) {
    if (newState == TaskState::Over && task) Leave(task->Tid());
  }
  void OnTaskCompleteChange(Ptr<Task> task) {
    if (!task) return;
    const RowPtr<TaskTable> row = TaskTable::Get(task->Tid());
    if (row && row->type == TaskTypeCode::CONDITION) Leave(task->Tid());
  }
  void Leave(Tid tid) {
    if (Erase(m_RunningTaskList, tid)) DeleteFirst(Result(), tid);
  }

  /// The onboarding tasks in the value.
  std::vector<Tid> m_RunningTaskList;
  /// Those not started yet.
  std::vector<Tid> m_NotStartedTaskList;
};

DESCRIBE(DPTaskOnBoarding, "Project.Tarnwick.DataProvider");

/// Whether a sprite's main task (or its master task) is complete, running, or may start.
class DPMainTaskIsTargetState : public DataProviderOf<Boolean> {
  REFLECTED(DPMainTaskIsTargetState);

 public:
  enum class MainTaskState : int32_t { Complete = 0, Running = 1, CanStart = 2 };

  Input<Int64> taskTidDataProvider;
  Input<Int64> spriteTidDataProvider;
  MainTaskState targetState = MainTaskState::Complete;

  /// For CanStart it also notes the tasks that hold the task back, so that their changes refresh the value.
  bool CheckTaskState(Tid taskTid, Tid spriteTid, MainTaskState taskState) {
    switch (taskState) {
      case MainTaskState::CanStart: {
        const Ptr<TaskManager> tasks = TaskStateManager();
        if (tasks && tasks->CanStart(taskTid)) return true;
        if (const RowPtr<TaskTable> row = TaskTable::Get(taskTid)) {
          for (const int64_t each : row->limit) m_TaskList.push_back(each);
          for (const int64_t each : row->front) m_TaskList.push_back(each);
        }
        return false;
      }
      case MainTaskState::Running:
        return !CheckComplete(spriteTid, taskTid);
      case MainTaskState::Complete:
        return CheckComplete(spriteTid, taskTid);
    }
    throw Error(Format("taskState is out of range: {0}", static_cast<int32_t>(taskState)));
  }

 private:
  /// As the character's dialogue judges it: talk counters, deemed completion and sub tasks weigh in.
  static bool CheckComplete(Tid spriteTid, Tid taskTid) {
    return SpriteTaskCompletion::CheckComplete(spriteTid, taskTid);
  }

  Ref<Object> Initialize() override {
    Listen(TaskHandleAutoComplete::TaskStateChangeEvent, &Self::OnTaskStateChange);
    Watch(taskTidDataProvider, spriteTidDataProvider);
    m_TaskList.clear();
    const Tid task = RepresentativeTask(*taskTidDataProvider);
    m_TaskList.push_back(task);
    if (const RowPtr<TaskInfoTable> info = TaskInfoTable::Get(task)) {
      for (const int64_t sub : info->sub_task) m_TaskList.push_back(sub);
    }
    return Boolean::New(Check());
  }
  void Dispose() override { m_TaskList.clear(); }
  bool Check() { return CheckTaskState(RepresentativeTask(*taskTidDataProvider), *spriteTidDataProvider, targetState); }
  // Each relied value that changed is answered on its own.
  void OnValueChangeOf(Ptr<Object>, const Reference&) override { Publish(Check()); }
  void OnTaskStateChange(Ptr<Task> task, TaskState, TaskState) {
    if (task && Result() && std::ranges::find(m_TaskList, task->Tid()) != m_TaskList.end()) Publish(Check());
  }

  /// The tasks whose changes of state refresh the value.
  std::vector<Tid> m_TaskList;
};

DESCRIBE_ENUM(DPMainTaskIsTargetState::MainTaskState, "Project.Tarnwick.DataProvider.DPMainTaskIsTargetState", Complete,
              Running, CanStart);
DESCRIBE(DPMainTaskIsTargetState, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(taskTidDataProvider))
    .Relied(FIELD(spriteTidDataProvider))
    .Field(FIELD(targetState));

/// Whether a task (or its master task) is of the main or the branch family.
class DPMainTaskIsTargetType : public ComputedProvider<Boolean> {
  REFLECTED(DPMainTaskIsTargetType);

 public:
  enum class MainTaskType : int32_t { Main = 0, Branch = 1 };

  Input<Int64> taskTidDataProvider;
  MainTaskType targetType = MainTaskType::Main;

 private:
  bool Compute() override {
    const RowPtr<TaskTable> row = TaskTable::Get(*taskTidDataProvider);
    if (!row) return false;
    int64_t type = row->type;
    if (const RowPtr<TaskTable> master = TaskTable::Get(FirstMasterTask(*taskTidDataProvider))) type = master->type;
    switch (targetType) {
      case MainTaskType::Main:
        return std::ranges::find(kMainFamily, type) != std::end(kMainFamily);
      case MainTaskType::Branch:
        return std::ranges::find(kBranchFamily, type) != std::end(kBranchFamily);
    }
    return false;
  }
};

DESCRIBE_ENUM(DPMainTaskIsTargetType::MainTaskType, "Project.Tarnwick.DataProvider.DPMainTaskIsTargetType", Main,
              Branch);
DESCRIBE(DPMainTaskIsTargetType, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(taskTidDataProvider))
    .Field(FIELD(targetType));

/// Whether the sprite gives the task (or its master task).
class DPMainTaskClient : public ComputedProvider<Boolean> {
  REFLECTED(DPMainTaskClient);

 public:
  Input<Int64> taskTidDataProvider;
  Input<Int64> spriteTidDataProvider;

  static bool CheckClient(Tid taskTid, Tid spriteTid) {
    if (!TaskInfoTable::Get(taskTid) || !TaskConnectedSpriteTable::Get(taskTid)) return false;
    const Tid master = FirstMasterTask(taskTid);
    const RowPtr<TaskConnectedSpriteTable> row = TaskConnectedSpriteTable::Get(master != 0 ? master : taskTid);
    return row && row->sprite_client == spriteTid;
  }

 private:
  bool Compute() override { return CheckClient(*taskTidDataProvider, *spriteTidDataProvider); }
  /// A change of the task or the sprite starts the provider afresh.
  bool RebuildsOnChange() const override { return true; }
};

DESCRIBE(DPMainTaskClient, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(taskTidDataProvider))
    .Relied(FIELD(spriteTidDataProvider));

/// Whether the sprite can hand the task in through a talk that concludes it.
class DPMainTaskDelivery : public ComputedProvider<Boolean> {
  REFLECTED(DPMainTaskDelivery);

 public:
  Input<Int64> taskTidDataProvider;
  Input<Int64> spriteTidDataProvider;

  static bool CheckDelivery(Tid taskTid, Tid spriteTid) {
    const RowPtr<TaskConnectedTalkTable> row = TaskConnectedTalkTable::Get(taskTid);
    if (!row) return false;
    return std::ranges::any_of(row->start_talk,
                               [&](Tid talk) { return TalkManager::HasOverTalk(talk, taskTid, spriteTid); });
  }

 private:
  bool Compute() override { return CheckDelivery(*taskTidDataProvider, *spriteTidDataProvider); }
  bool RebuildsOnChange() const override { return true; }
};

DESCRIBE(DPMainTaskDelivery, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(taskTidDataProvider))
    .Relied(FIELD(spriteTidDataProvider));

/// Whether every sub task of a parent is over. It waits on the first that is not, one at a time.
class DPTaskChildrenIsAllCompleteBasic : public DataProviderOf<Boolean> {
  REFLECTED(DPTaskChildrenIsAllCompleteBasic);

 public:
  Input<Int64> parentTaskDataProvider;

  bool CheckChildTasks(Tid parentTask) {
    m_TaskChildrenList.clear();
    const RowPtr<TaskInfoTable> info = TaskInfoTable::Get(parentTask);
    if (!info) return false;
    for (const int64_t sub : info->sub_task) {
      if (TaskIsOver(sub)) continue;
      m_TaskChildrenList.push_back(sub);
      return false;
    }
    return true;
  }

 private:
  Ref<Object> Initialize() override {
    Watch(parentTaskDataProvider);
    Listen(TaskHandleAutoComplete::TaskStateChangeEvent, &Self::OnTaskStateChange);
    return Boolean::New(CheckChildTasks(*parentTaskDataProvider));
  }
  void Dispose() override { m_TaskChildrenList.clear(); }
  void OnValueChange() override { Publish(CheckChildTasks(*parentTaskDataProvider)); }
  void OnTaskStateChange(Ptr<Task> task, TaskState, TaskState newState) {
    if (newState != TaskState::Over || !task || !Result()) return;
    if (std::ranges::find(m_TaskChildrenList, task->Tid()) != m_TaskChildrenList.end()) {
      Publish(CheckChildTasks(*parentTaskDataProvider));
    }
  }

  /// The one sub task waited for.
  std::vector<Tid> m_TaskChildrenList;
};

DESCRIBE(DPTaskChildrenIsAllCompleteBasic, "Project.Tarnwick.DataProvider").Relied(FIELD(parentTaskDataProvider));

/// The task manager's own first instance of a task; none without one. It starts afresh on every change of state but
/// to Over or Failure.
class DPTaskData : public RebuiltProvider<Task> {
  REFLECTED(DPTaskData);

  Input<Int64> dataProvider;

  Ref<Object> Initialize() override {
    Listen(TaskHandleAutoComplete::TaskStateChangeEvent, &Self::OnTaskStateChange);
    Watch(dataProvider);
    const Ptr<TaskManager> tasks = TaskStateManager();
    return tasks ? tasks->GetTask(*dataProvider) : nullptr;
  }
  void OnTaskStateChange(Ptr<Task> task, TaskState, TaskState newState) {
    if (newState == TaskState::Over || newState == TaskState::Failure || !task) return;
    if (const Ptr<Int64> tid = dataProvider.Value(); tid && tid->Value() == task->Tid()) ReDoInitialize();
  }
};

DESCRIBE(DPTaskData, "Project.Tarnwick.DataProvider").Relied(FIELD(dataProvider));

/// One extra value of a task's first instance, read once: it follows neither the task nor the value.
class DPTaskExtraForInt64 : public DataProviderOf<Int64> {
  REFLECTED(DPTaskExtraForInt64);

  Input<Int64> taskTidDataProvider;
  int64_t extraTid = 0;

  Ref<Object> Initialize() override {
    const Ptr<TaskManager> tasks = TaskStateManager();
    const Ref<Task> task = tasks ? tasks->GetTask(*taskTidDataProvider) : nullptr;
    // The key is a 32-bit one.
    return task ? As<Int64>(task->GetExtra(static_cast<int32_t>(extraTid))) : nullptr;
  }
};

DESCRIBE(DPTaskExtraForInt64, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(taskTidDataProvider))
    .Field(FIELD(extraTid));

/// The task that a reference row names; 0 without the row.
class DPTaskTidByReference : public DataProviderOf<Int64> {
  REFLECTED(DPTaskTidByReference);

  int64_t referenceTid = 0;

  Ref<Object> Initialize() override {
    const RowPtr<TaskTidReferenceTable> row = TaskTidReferenceTable::Get(referenceTid);
    return Int64::New(row ? row->task_tid : 0);
  }
};

DESCRIBE(DPTaskTidByReference, "Project.Tarnwick.DataProvider").Field(FIELD(referenceTid));

/// The element of an integer list that was added or changed last; 0 until one is. A list put in the place of this one
/// starts it afresh through its provider: the list's own change event comes with every addition, and is not heard.
class DPChangedItemInList : public DataProviderOf<Int64> {
  REFLECTED(DPChangedItemInList);

  Input<List<Int64>> dpList;

  Ref<Object> Initialize() override {
    for (const Ref<Int64>& element : *dpList.Value()) RegisterChangeEvent(element);
    WatchItems(dpList.Provider());
    return Int64::New(0);
  }
  void OnEachValueChange(const ValueChange& change) override {
    if (const Ptr<Int64> element = As<Int64>(change.obj)) Publish(element->Value());
  }
  void OnEachItemAdd(const ItemEvent& item) override {
    const Ref<Int64> element = item.Element<Int64>();
    RegisterChangeEvent(element);
    Publish(ValueOf(element));
  }
  void OnEachItemDeleted(const ItemEvent& item) override { UnRegisterChangeEvent(item.Element<Int64>()); }
};

DESCRIBE(DPChangedItemInList, "Project.Tarnwick.DataProvider").Relied(FIELD(dpList));

/// Always false: the hand-in check it stands for is made elsewhere.
class DPIsTaskCompleteAndInputEnough : public DataProviderOf<Boolean> {
  REFLECTED(DPIsTaskCompleteAndInputEnough);

  Weak<DataProvider> dpTaskTid;

  Ref<Object> Initialize() override { return Boolean::New(false); }
};

DESCRIBE(DPIsTaskCompleteAndInputEnough, "Project.Tarnwick.DataProvider").Field(FIELD(dpTaskTid));

}  // namespace project
