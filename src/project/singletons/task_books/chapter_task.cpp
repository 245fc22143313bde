/*
 * Flattens the task graph of a chapter into a list of MAIN tasks and tracks how far the chapter
 * has come in it. A chapter whose first listed task is not held waits in m_StartTaskMap; a state
 * change of that task takes it out and looks for the task to enter in m_RunningTaskMap, with the
 * chapter and list index. When a running task is Over the search goes on from the next index, and
 * the chapter completes when nothing is left. Lists are built on demand and cached until Release.
 */
#include "project/singletons/task_books/chapter_task.h"

#include "orvanta/task/task_manager.h"
#include "rules/table/story.schema.h"
#include "rules/table/tasks.schema.h"

namespace project {

namespace {

bool IsMain(Tid taskTid) {
  const auto row = TaskTable::Get(taskTid);
  return row && row->type == TaskTypeCode::MAIN;
}

/// Lists the successors, then walks them, each once per path. A successor that is already on the path is a cycle in
/// the table: the walk does not follow it.
void WalkNext(Tid taskTid, std::vector<Tid>& path, std::vector<Tid>& result) {
  const auto row = TaskTable::Get(taskTid);
  if (!row) return;
  path.push_back(taskTid);
  const auto onPath = [&](Tid tid) { return std::ranges::find(path, tid) != path.end(); };
  // Direct successors are listed before any is walked: if A leads to B and C, and both lead to D,
  // the result is B, C, D, D. A task that is not MAIN is left out of the list but still walked.
  for (const Tid next : row->next) {
    if (onPath(next)) {
      Log::Error("TaskTable: task {0} leads back to {1} by its next tasks", taskTid, next);
      continue;
    }
    if (IsMain(next)) result.push_back(next);
  }
  for (const Tid next : row->next) {
    if (!onPath(next)) WalkNext(next, path, result);
  }
  // Taken off again so that a sibling branch may pass through the same task without it counting as
  // a cycle.
  path.pop_back();
}

Uid HeldUid(Tid taskTid) {
  const Ref<Task> task = TaskManager::Instance()->GetTask(taskTid);
  return task ? task->Uid() : 0;
}

}  // namespace

DESCRIBE(ChapterTask, "Project.Singletons");

// A non-null result is never empty, which callers rely on when they read the front. It points into
// the cache, so it must not be kept past Release.
const std::vector<Tid>* ChapterTask::GetChapterTaskTidList(Tid chapterTid) {
  if (const auto* cached = m_ChapterTaskTidListMap.Find(chapterTid)) return *cached ? &**cached : nullptr;
  const auto row = ChapterInfoTable::Get(chapterTid);
  if (!row) return nullptr;

  std::vector<Tid> work;
  for (const Tid tid : row->task_list) {
    if (const auto task = TaskTable::Get(tid); task && task->front.empty()) work.push_back(tid);
  }
  // The start task leads and the other tasks without predecessors follow by ascending tid: 30, 10,
  // 20 with start task 20 becomes 20, 10, 30. The start task is inserted even when the chapter's
  // list does not hold it.
  std::ranges::stable_sort(work);
  if (work.empty() || work.front() != row->start_task) {
    if (const auto found = std::ranges::find(work, row->start_task); found != work.end()) work.erase(found);
    work.insert(work.begin(), row->start_task);
  }
  std::vector<Tid> result;
  std::vector<Tid> path;
  for (const Tid tid : work) {
    if (IsMain(tid)) result.push_back(tid);
    WalkNext(tid, path, result);
  }
  // An empty result is cached as nullopt, so the walk is not repeated for that chapter.
  auto& cached = m_ChapterTaskTidListMap.Set(chapterTid, result.empty() ? std::nullopt : std::optional(result));
  return cached ? &*cached : nullptr;
}

// May run before Derive. DeriveRunning then fills the maps and attaches the handlers, and Derive
// sees the map and does not do so again.
std::vector<Tid> ChapterTask::GetRunningChapterTides() {
  if (!m_RunningTaskMap) DeriveRunning();
  std::vector<Tid> chapters;
  for (const auto& [task, running] : *m_RunningTaskMap) chapters.push_back(running.chapterTid);
  return chapters;
}

void ChapterTask::DeriveRunning() {
  m_RunningTaskMap.emplace();
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  for (const ChapterInfoTable& row : ChapterInfoTable::Get()) {
    if (row.start_task == 0) continue;
    const std::vector<Tid>* list = GetChapterTaskTidList(row.tid);
    if (!list) continue;
    // This is the first MAIN task of the list, which is not the start task if that has another
    // type.
    const Tid first = list->front();
    if (!tasks->GetTask(first)) {
      m_StartTaskMap.TryAdd(first, row.tid);
      continue;
    }
    // Finds the first held task that is not finished: in 20, 25, 30 with 20 finished and 25 held,
    // 25 is entered with index 1. The scan ends at a task that is not held.
    for (int32_t index = 0; index < std::ssize(*list); ++index) {
      const Tid tid = (*list)[index];
      const Ref<Task> task = tasks->GetTask(tid);
      if (!task) break;
      if (TaskCounts(TaskCounting::AtCalcOver, tid, task->Uid())) continue;
      m_RunningTaskMap->Add(tid, {row.tid, index});
      break;
    }
  }
  if (!m_StartTaskMap.Empty()) AttachToTaskStateChange(&OnStartTaskStateChange);
  if (!m_RunningTaskMap->Empty()) AttachToTaskStateChange(&OnRunningTaskStateChange);
}

void ChapterTask::Derive() {
  if (!m_RunningTaskMap) DeriveRunning();
  Initialized = true;
}

void ChapterTask::Release() {
  Initialized = false;
  DetachFromTaskStateChange(&OnStartTaskStateChange);
  DetachFromTaskStateChange(&OnRunningTaskStateChange);
  m_ChapterTaskTidListMap.Clear();
  // Back to the underived state, which makes the next use build the map again; an empty map would
  // pass for derived.
  m_RunningTaskMap.reset();
  m_StartTaskMap.Clear();
}

// Returns 0 when no task is left; index is then 0 too, so check the result before using it. Unlike
// DeriveRunning it does not stop at a task that is not held, but tests it with uid 0.
Tid ChapterTask::GetNextRunningTask(Tid chapterTid, int32_t& index, int32_t startIndex) {
  index = 0;
  const std::vector<Tid>* list = GetChapterTaskTidList(chapterTid);
  if (!list) return 0;
  for (int32_t at = std::max(startIndex, 0); at < std::ssize(*list); ++at) {
    const Tid tid = (*list)[at];
    if (!TaskCounts(TaskCounting::AtCalcOver, tid, HeldUid(tid))) {
      index = at;
      return tid;
    }
  }
  return 0;
}

bool ChapterTask::HasRunningEntry(Tid chapterTid) {
  if (!m_RunningTaskMap) return false;
  for (const auto& [task, running] : *m_RunningTaskMap) {
    if (running.chapterTid == chapterTid) return true;
  }
  return false;
}

Tid ChapterTask::GetChapterRunningTaskTid(Tid chapterTid) {
  if (!m_RunningTaskMap) return 0;
  for (const auto& [task, running] : *m_RunningTaskMap) {
    if (running.chapterTid == chapterTid) return task;
  }
  return 0;
}

bool ChapterTask::IsChapterRunning(Tid chapterTid) { return HasRunningEntry(chapterTid); }

// Completion is not stored but inferred from absence in both maps, so the answer depends on the
// maps having been derived.
bool ChapterTask::IsChapterComplete(Tid chapterTid) {
  for (const auto& [task, waiting] : m_StartTaskMap) {
    if (waiting == chapterTid) return false;
  }
  return !HasRunningEntry(chapterTid);
}

bool ChapterTask::IsRunningTask(Tid taskTid) { return m_RunningTaskMap && m_RunningTaskMap->Contains(taskTid); }

void ChapterTask::OnStartTaskStateChange(Ptr<Task> task, TaskState, TaskState newState) {
  const Tid taskTid = task->Tid();
  const Tid* waiting = m_StartTaskMap.Find(taskTid);
  if (!waiting) return;
  // Copied before the removal, because the pointer leads into the map.
  const Tid chapter = *waiting;
  m_StartTaskMap.Remove(taskTid);
  Tid running = taskTid;
  if (m_RunningTaskMap && !HasRunningEntry(chapter)) {
    int32_t index = 0;
    if (const Tid next = GetNextRunningTask(chapter, index, 0)) {
      // Tested before the entry is added, so the handler is attached only when the map goes from
      // empty to filled.
      if (m_RunningTaskMap->Empty()) AttachToTaskStateChange(&OnRunningTaskStateChange);
      m_RunningTaskMap->Set(next, {chapter, index});
      running = next;
    }
  }
  OnChapterStarted(chapter);
  OnChapterRunningTaskChanged(running, taskTid, chapter);
  if (newState == TaskState::Over) OnChapterCompleted(chapter);
  if (m_StartTaskMap.Empty()) DetachFromTaskStateChange(&OnStartTaskStateChange);
}

void ChapterTask::OnRunningTaskStateChange(Ptr<Task> task, TaskState, TaskState newState) {
  if (newState != TaskState::Over || !m_RunningTaskMap) return;
  const Tid taskTid = task->Tid();
  const Running* found = m_RunningTaskMap->Find(taskTid);
  if (!found) return;
  const Running running = *found;
  m_RunningTaskMap->Remove(taskTid);
  int32_t newIndex = 0;
  // Starts behind the finished task: from index 1 the search begins at 2, and if that task is
  // finished as well the new entry gets index 3 or later. With 0 the chapter completes, and the
  // change event that follows carries 0 as the new task.
  const Tid next = GetNextRunningTask(running.chapterTid, newIndex, running.index + 1);
  if (next != 0) {
    m_RunningTaskMap->Set(next, {running.chapterTid, newIndex});
  } else {
    OnChapterCompleted(running.chapterTid);
  }
  OnChapterRunningTaskChanged(next, taskTid, running.chapterTid);
  if (m_RunningTaskMap->Empty()) DetachFromTaskStateChange(&OnRunningTaskStateChange);
}

}  // namespace project
