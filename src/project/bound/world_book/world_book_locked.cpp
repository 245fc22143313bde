#include "project/bound/world_book/world_book_locked.h"

#include "base/system/fresh_start.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "rules/table/books.schema.h"
#include "rules/table/tasks.schema.h"

namespace project {
namespace {

/// Books by their first report, with whether they have been shown. It outlives every screen, up to a fresh start.
OrderedMap<int64_t, bool>& BookShowedStateMap() {
  static OrderedMap<int64_t, bool> s_Map;
  return s_Map;
}
ON_FRESH_START(WorldBookShowedState) { BookShowedStateMap().Clear(); }

/// The rows whose task is not over yet, by that task. Those that are over are never reported.
template <class Row>
void WatchLockedRows(OrderedMap<int64_t, std::vector<int64_t>>& watching) {
  watching.Clear();
  for (const Row& row : Row::Get())
    if (!TaskManager::Instance()->IsOver(row.condition)) watching[row.condition].push_back(row.tid);
}

/// A condition task unlocks when it is met, any other when it is over.
bool IsConditionTask(Ptr<Task> task) {
  const RowPtr<TaskTable> row = TaskTable::Get(task->Tid());
  return row && row->type == TaskTypeCode::CONDITION;
}

}  // namespace

int64_t DCWorldBookLocked::GetWorldBookShowedState() {
  for (const auto& [tid, shown] : BookShowedStateMap())
    if (!shown) return tid;
  return 0;
}

void DCWorldBookLocked::SetWorldBookShowedState(int64_t tid) {
  if (bool* shown = BookShowedStateMap().Find(tid)) *shown = true;
}

void DCWorldBookLocked::Initialize() {
  WatchLockedRows<WorldBookTable>(m_WatchingTaskBookListMap);
  Listen(TaskHandleAutoComplete::TaskStateChangeEvent, &Self::OnTaskStateChange);
  Listen(TaskHandleAutoComplete::TaskCompleteEvent, &Self::OnTaskComplete);
}

void DCWorldBookLocked::OnTaskStateChange(Ptr<Task> task, TaskState, TaskState newState) {
  if (newState == TaskState::Over) Report(task->Tid());
}

void DCWorldBookLocked::OnTaskComplete(Ptr<Task> task) {
  if (IsConditionTask(task)) Report(task->Tid());
}

/// One book an event: the first that is to be announced. The list stays, so a later event reports it again.
void DCWorldBookLocked::Report(int64_t taskTid) {
  const std::vector<int64_t>* books = m_WatchingTaskBookListMap.Find(taskTid);
  if (!books) return;
  for (const int64_t tid : *books) {
    const RowPtr<WorldBookTable> book = WorldBookTable::Get(tid);
    if (!book || !book->show || !storageProvider || !storageProvider->Value()) continue;
    storageProvider->SetValue(tid);
    BookShowedStateMap().TryAdd(tid, false);
    return;
  }
}

DESCRIBE(DCWorldBookLocked, "Project.Tarnwick.DataControl")
    .Menu(" 数据控制器/世界之书-存储解锁的世界之书编号")
    .Field(FIELD(storageProvider), "世界之书暂存器");

/// Writes the tid of a page that has just unlocked: into the image storage if it shows an image, else into the unlock
/// storage if it announces itself. A page of a book that is still locked is never reported.
class DCWorldBookPageLocked : public DataControl {
  REFLECTED(DCWorldBookPageLocked);

  Weak<DPStorageForInt64> showImageStorageProvider;
  Weak<DPStorageForInt64> showUnlockStorageProvider;
  OrderedMap<int64_t, std::vector<int64_t>> m_WatchingTaskPagesListMap;

  void Initialize() override {
    WatchLockedRows<WorldBookPageTable>(m_WatchingTaskPagesListMap);
    Listen(TaskHandleAutoComplete::TaskStateChangeEvent, [this](Ptr<Task> task, TaskState, TaskState newState) {
      if (newState == TaskState::Over) Report(task->Tid());
    });
    Listen(TaskHandleAutoComplete::TaskCompleteEvent, [this](Ptr<Task> task) {
      if (IsConditionTask(task)) Report(task->Tid());
    });
  }
  void Dispose() override { m_WatchingTaskPagesListMap.Clear(); }

  void Report(int64_t taskTid) {
    const std::vector<int64_t>* pages = m_WatchingTaskPagesListMap.Find(taskTid);
    if (!pages) return;
    for (const int64_t tid : *pages) {
      const RowPtr<WorldBookPageTable> page = WorldBookPageTable::Get(tid);
      if (!page) continue;
      const RowPtr<WorldBookTable> book = WorldBookTable::Get(page->book);
      if (book && book->condition != 0 && !TaskManager::Instance()->IsOver(book->condition)) continue;
      if (page->show_image && showImageStorageProvider && showImageStorageProvider->Value())
        return showImageStorageProvider->SetValue(tid);
      if (page->show_unlock && showUnlockStorageProvider && showUnlockStorageProvider->Value())
        return showUnlockStorageProvider->SetValue(tid);
    }
  }
};

DESCRIBE(DCWorldBookPageLocked, "Project.Tarnwick.DataControl")
    .Menu(" 数据控制器/世界之书-存储解锁的世界之书书页编号")
    .Field(FIELD(showImageStorageProvider), "展示世界之书书页暂存器")
    .Field(FIELD(showUnlockStorageProvider), "吃书世界之书书页暂存器");

/// Opens the next world book that has not been shown yet.
class DRWorldBookShow : public DataRenderer {
  REFLECTED(DRWorldBookShow);

  Weak<DPStorageForInt64> targetTid;

  void Execute() override {
    const int64_t tid = DCWorldBookLocked::GetWorldBookShowedState();
    if (tid == 0) return;
    if (targetTid) targetTid->SetValue(Int64::New(tid));
    DCWorldBookLocked::SetWorldBookShowedState(tid);
  }
};
DESCRIBE(DRWorldBookShow, "Project.Tarnwick.DataRenderer").Field(FIELD(targetTid));

}  // namespace project
