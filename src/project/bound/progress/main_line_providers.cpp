// The story screens' view of the main line: the chapters it has opened, those running or complete, the task a chapter
// waits on, and a chapter's main tasks and those of them that are over.
#include "binding/base/data_provider_of.h"
#include "binding/decorator/assert_task_state.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "project/bound/progress/rows.h"
#include "project/singletons/task_books/chapter_task.h"
#include "rules/table/story.schema.h"
#include "rules/table/tasks.schema.h"

namespace project {
namespace {

/// By the task's own row; a task without one is no main task.
bool IsMainByTable(Tid taskTid) {
  const RowPtr<TaskTable> row = TaskTable::Get(taskTid);
  return row && row->type == TaskTypeCode::MAIN;
}

/// By the installed catalogue; without one no task is a main task.
bool IsMainByCatalogue(Tid taskTid) {
  const auto action = TaskManager::ExternalAction();
  return action && action->GetTaskType(taskTid) == TaskTypeCode::MAIN;
}

template <class List>
bool Holds(const List& list, int64_t tid) {
  return std::ranges::find(list, tid) != list.end();
}

/// The first entry of the value that equals the tid, or -1.
int IndexOf(Ptr<List<Int64>> value, int64_t tid) {
  if (!value) return -1;
  for (int i = 0; i < value->Count(); ++i) {
    if (ValueOf(value->GetItem(i)) == tid) return i;
  }
  return -1;
}

/// The chapter's `task_list` entries that the catalogue calls main tasks, in list order; `overOnly` keeps those over.
std::vector<int64_t> CatalogueMainTasks(Tid chapterTid, bool overOnly) {
  std::vector<int64_t> tids;
  const RowPtr<ChapterInfoTable> chapter = ChapterInfoTable::Get(chapterTid);
  if (!chapter) return tids;
  for (const int64_t task : chapter->task_list) {
    if (IsMainByCatalogue(task) && (!overOnly || IsTaskOver(task))) tids.push_back(task);
  }
  return tids;
}

}  // namespace

/// The chapters the main line has opened: their start task is over and so is one of their main tasks. In table order
/// for those at the start, then in the order they open.
class DPTaskMainLineChapter : public DataProviderOf<List<Int64>> {
  REFLECTED(DPTaskMainLineChapter);

  Ref<Object> Initialize() override {
    m_TaskChapterMap.Clear();
    m_ZeroChapterList.clear();
    Ref<List<Int64>> value = List<Int64>::New();
    for (const ChapterInfoTable& chapter : ChapterInfoTable::Get()) {
      if (chapter.start_task == 0) continue;
      if (!HasMainTask(chapter)) continue;
      if (IsTaskOver(chapter.start_task)) {
        if (OverMainTaskCount(chapter) < 1) {
          m_ZeroChapterList.push_back(chapter.tid);
        } else {
          value->AddItem(Int64::New(chapter.tid));
        }
        continue;
      }
      std::vector<int64_t>& waiting = m_TaskChapterMap[chapter.start_task];
      if (!Holds(waiting, chapter.tid)) waiting.push_back(chapter.tid);
    }
    Listen(TaskHandleAutoComplete::TaskStateChangeEvent, &Self::OnTaskStateChange);
    return value;
  }
  void Dispose() override {
    m_TaskChapterMap.Clear();
    m_ZeroChapterList.clear();
  }

  static bool HasMainTask(const ChapterInfoTable& chapter) {
    return std::ranges::any_of(chapter.task_list, IsMainByTable);
  }
  static int64_t OverMainTaskCount(const ChapterInfoTable& chapter) {
    return std::ranges::count_if(chapter.task_list,
                                 [](int64_t task) { return IsMainByTable(task) && IsTaskOver(task); });
  }
  void Open(Tid chapterTid) { Result()->AddItem(Int64::New(chapterTid)); }

  void OnTaskStateChange(Ptr<Task> task, TaskState oldState, TaskState newState) {
    if (newState != TaskState::Over || !task || !Result()) return;
    const Tid tid = task->Tid();
    if (std::vector<int64_t>* waiting = m_TaskChapterMap.Find(tid)) {
      const std::vector<int64_t> released = std::move(*waiting);
      m_TaskChapterMap.Remove(tid);
      for (const int64_t chapterTid : released) {
        const RowPtr<ChapterInfoTable> chapter = ChapterInfoTable::Get(chapterTid);
        if (chapter && OverMainTaskCount(*chapter) >= 1) {
          Open(chapterTid);
        } else {
          m_ZeroChapterList.push_back(chapterTid);
        }
      }
    }
    // Last first, so that the chapters one task releases here join the value in reverse.
    for (size_t i = m_ZeroChapterList.size(); i-- > 0;) {
      const RowPtr<ChapterInfoTable> chapter = ChapterInfoTable::Get(m_ZeroChapterList[i]);
      if (!chapter || !ListHolds(chapter->task_list, tid)) continue;
      const int64_t chapterTid = m_ZeroChapterList[i];
      m_ZeroChapterList.erase(m_ZeroChapterList.begin() + static_cast<std::ptrdiff_t>(i));
      Open(chapterTid);
    }
  }

  /// Start task to the chapters that wait for it to be over.
  OrderedMap<int64_t, std::vector<int64_t>> m_TaskChapterMap;
  /// Chapters whose start task is over, but none of whose main tasks is yet.
  std::vector<int64_t> m_ZeroChapterList;
};

DESCRIBE(DPTaskMainLineChapter, "Project.Tarnwick.DataProvider");

/// A chapter's main tasks that are over: those at the start in chapter order, then the others as they go over.
class DPChapterOverTaskList : public RebuiltProvider<List<Int64>> {
  REFLECTED(DPChapterOverTaskList);

  Input<Int64> dpChapterTid;

  Ref<Object> Initialize() override {
    Watch(dpChapterTid);
    const std::vector<Tid>* chapterTasks = ChapterTask::GetChapterTaskTidList(*dpChapterTid);
    if (!chapterTasks) return nullptr;
    m_TaskList.clear();
    Ref<List<Int64>> value = List<Int64>::New();
    const Ptr<TaskManager> tasks = TaskManager::Instance();
    for (const Tid tid : *chapterTasks) {
      const Ref<Task> task = tasks ? tasks->GetTask(tid) : nullptr;
      if (task && DDAssertTaskState::CalcTaskState(DDAssertTaskState::TaskState::Over, tid, task->Uid())) {
        value->AddItem(Int64::New(tid));
      } else {
        m_TaskList.push_back(tid);
      }
    }
    if (!m_TaskList.empty()) Listen(TaskHandleAutoComplete::TaskStateChangeEvent, &Self::OnTaskStateChange);
    return value;
  }
  void Dispose() override { m_TaskList.clear(); }

  void OnTaskStateChange(Ptr<Task> task, TaskState oldState, TaskState newState) {
    if (newState != TaskState::Over || !task || !Result()) return;
    const Tid tid = task->Tid();
    const auto found = std::ranges::find(m_TaskList, tid);
    if (found == m_TaskList.end()) return;
    m_TaskList.erase(found);
    Result()->AddItem(Int64::New(tid));
    if (m_TaskList.empty()) StopListening(TaskHandleAutoComplete::TaskStateChangeEvent);
  }

  /// The chapter's tasks not yet over.
  std::vector<Tid> m_TaskList;
};

DESCRIBE(DPChapterOverTaskList, "Project.Tarnwick.DataProvider").Relied(FIELD(dpChapterTid));

/// The task a chapter runs; 0 when none. It does not watch chapters start.
class DPChapterRunningTask : public DataProviderOf<Int64> {
  REFLECTED(DPChapterRunningTask);

  Input<Int64> dpChapterTid;

  Ref<Object> Initialize() override {
    Watch(dpChapterTid);
    const Tid tid = ChapterTask::GetChapterRunningTaskTid(*dpChapterTid);
    if (tid > 0) Listen(TaskHandleAutoComplete::TaskStateChangeEvent, &Self::OnTaskStateChange);
    return Int64::New(tid);
  }
  void OnValueChange() override { Recompute(); }

  void Recompute() {
    StopListening(TaskHandleAutoComplete::TaskStateChangeEvent);
    const Tid tid = ChapterTask::GetChapterRunningTaskTid(*dpChapterTid);
    if (Result()) Result()->SetValue(tid);
    if (tid > 0) Listen(TaskHandleAutoComplete::TaskStateChangeEvent, &Self::OnTaskStateChange);
  }
  // ChapterTask subscribed to the same event before it named any running task, so its handler has already moved the
  // chapter on when this one runs.
  void OnTaskStateChange(Ptr<Task> task, TaskState oldState, TaskState newState) {
    if (newState != TaskState::Over || !task || !Result()) return;
    if (task->Tid() == Result()->Value()) Recompute();
  }
};

DESCRIBE(DPChapterRunningTask, "Project.Tarnwick.DataProvider").Relied(FIELD(dpChapterTid));

/// The complete chapters among a source list, in source order, then as they complete.
class DPCompletedChapterList : public DataProviderOf<List<Int64>> {
  REFLECTED(DPCompletedChapterList);

  Input<List<Int64>> dpSourceList;

  Ref<Object> Initialize() override {
    Watch(dpSourceList);
    WatchItems(dpSourceList.Provider());
    StopListening(ChapterTask::OnChapterCompleted);
    Ref<List<Int64>> value = List<Int64>::New();
    int source = 0;
    for (const Ref<Int64>& chapter : *dpSourceList.Value()) {
      ++source;
      if (ChapterTask::IsChapterComplete(ValueOf(chapter))) value->AddItem(Int64::New(ValueOf(chapter)));
    }
    if (value->Count() < source) Listen(ChapterTask::OnChapterCompleted, &Self::OnChapterCompleted);
    return value;
  }
  void OnValueChange() override { ReDoInitialize(); }
  void OnEachItemAdd(const ItemEvent& item) override {
    const Tid chapterTid = ValueOf(item.Element<Int64>());
    if (Result() && ChapterTask::IsChapterComplete(chapterTid)) Result()->AddItem(Int64::New(chapterTid));
  }
  void OnEachItemDeleted(const ItemEvent& item) override {
    const int index = IndexOf(Result(), ValueOf(item.Element<Int64>()));
    if (index >= 0) Result()->DelItem(index);
  }

  void OnChapterCompleted(Tid chapterTid) {
    const Ptr<List<Int64>> source = dpSourceList.Value();
    if (Result() && IndexOf(source, chapterTid) >= 0) Result()->AddItem(Int64::New(chapterTid));
  }
};

DESCRIBE(DPCompletedChapterList, "Project.Tarnwick.DataProvider").Relied(FIELD(dpSourceList));

/// Whether one chapter is complete; false for a chapter without a row.
class DPIsChapterCompleted : public DataProviderOf<Boolean> {
  REFLECTED(DPIsChapterCompleted);

  Input<Int64> dpChapterTid;

  Ref<Object> Initialize() override {
    Watch(dpChapterTid);
    if (!ChapterInfoTable::Get(*dpChapterTid)) return Boolean::New(false);
    const bool complete = ChapterTask::IsChapterComplete(*dpChapterTid);
    if (!complete) Listen(ChapterTask::OnChapterCompleted, &Self::OnChapterCompleted);
    return Boolean::New(complete);
  }
  void OnValueChange() override {
    StopListening(ChapterTask::OnChapterCompleted);
    const bool complete = ChapterTask::IsChapterComplete(*dpChapterTid);
    if (Result()) Result()->SetValue(complete);
    if (!complete) Listen(ChapterTask::OnChapterCompleted, &Self::OnChapterCompleted);
  }

  void OnChapterCompleted(Tid chapterTid) {
    if (chapterTid != *dpChapterTid || !Result()) return;
    Result()->SetValue(true);
    StopListening(ChapterTask::OnChapterCompleted);
  }
};

DESCRIBE(DPIsChapterCompleted, "Project.Tarnwick.DataProvider").Relied(FIELD(dpChapterTid));

/// The running chapters, ascending by tid.
class DPRunningChapterList : public DataProviderOf<List<Int64>> {
  REFLECTED(DPRunningChapterList);

  Ref<Object> Initialize() override {
    Listen(ChapterTask::OnChapterStarted, &Self::OnChapterStarted);
    Listen(ChapterTask::OnChapterCompleted, &Self::OnChapterCompleted);
    std::vector<Tid> running = ChapterTask::GetRunningChapterTides();
    std::ranges::stable_sort(running);
    return List<Int64>::New(running);
  }

  /// The new chapter is appended and the whole list sorted: every element keeps the chapter it holds.
  void OnChapterStarted(Tid chapterTid) {
    const Ptr<List<Int64>> running = Result();
    if (!running) return;
    running->AddItem(Int64::New(chapterTid));
    running->Sort([](const Ref<Int64>& a, const Ref<Int64>& b) { return ValueOf(a) <=> ValueOf(b); });
  }
  void OnChapterCompleted(Tid chapterTid) {
    const int index = IndexOf(Result(), chapterTid);
    if (index >= 0) Result()->DelItem(index);
  }
};

DESCRIBE(DPRunningChapterList, "Project.Tarnwick.DataProvider");

/// A chapter's main tasks, in `task_list` order, whatever their states.
class DPTaskChapterAllTaskList : public ComputedProvider<List<Int64>> {
  REFLECTED(DPTaskChapterAllTaskList);

  Input<Int64> dataProvider;

  bool RebuildsOnChange() const override { return true; }
  std::vector<int64_t> Compute() override { return CatalogueMainTasks(*dataProvider, false); }
};

DESCRIBE(DPTaskChapterAllTaskList, "Project.Tarnwick.DataProvider").Relied(FIELD(dataProvider));

/// A chapter's main tasks that are over: in `task_list` order at the start, then as they go over.
class DPTaskChapterTaskList : public DataProviderOf<List<Int64>> {
  REFLECTED(DPTaskChapterTaskList);

  Input<Int64> dataProvider;

  Ref<Object> Initialize() override {
    Watch(dataProvider);
    Listen(TaskHandleAutoComplete::TaskStateChangeEvent, &Self::OnTaskStateChange);
    return List<Int64>::New(CatalogueMainTasks(*dataProvider, true));
  }
  /// Another chapter empties the same list and fills it with new elements: one shown from the last chapter keeps its
  /// task.
  void OnValueChange() override {
    const Ptr<List<Int64>> tasks = Result();
    if (!tasks) return;
    tasks->ClearAndRecycle();
    for (const int64_t tid : CatalogueMainTasks(*dataProvider, true)) tasks->AddItem(Int64::New(tid));
  }

  void OnTaskStateChange(Ptr<Task> task, TaskState oldState, TaskState newState) {
    if (newState != TaskState::Over || !task || !Result()) return;
    const Tid tid = task->Tid();
    const RowPtr<ChapterInfoTable> chapter = ChapterInfoTable::Get(*dataProvider);
    if (IsMainByCatalogue(tid) && chapter && ListHolds(chapter->task_list, tid)) Result()->AddItem(Int64::New(tid));
  }
};

DESCRIBE(DPTaskChapterTaskList, "Project.Tarnwick.DataProvider").Relied(FIELD(dataProvider));

}  // namespace project
