/*
 * Walks the guide chain from its head and keeps one current task, the first that is not over, with
 * two flags that tell whether its entry shows. Derive picks the task at the start; afterwards the
 * two state-change handlers move it along the chain or set a flag. Both ways to a new task lead
 * through SetCurrentTask, which also attaches and detaches the handlers and raises the events.
 */
#include "project/singletons/task_books/guide_task.h"

#include "orvanta/task/task_manager.h"
#include "rules/table/guides.schema.h"
#include "rules/table/tasks.schema.h"

namespace project {

namespace {

/// The guide row of the first of the task's next tasks; 0 when that has none, or the task has no next.
Tid NextGuide(Tid guideTid) {
  const auto task = TaskTable::Get(guideTid);
  if (!task || task->next.empty()) return 0;
  return GuideTaskTable::Get(task->next.front()) ? task->next.front() : 0;
}

/// From `guideTid` on, the first that is not over; 0 at the end of the chain, or where it leads back into itself.
Tid FirstNotOver(Tid guideTid) {
  // Stops a chain of finished tasks that loops: with 5 leading to 6 and 6 back to 5, both over,
  // the third round meets 5 again and gives 0.
  std::unordered_set<Tid> seen;
  for (Tid tid = guideTid; tid != 0; tid = NextGuide(tid)) {
    if (!seen.insert(tid).second) {
      Log::Error("GuideTaskTable: the guide chain leads back to task {0}", tid);
      return 0;
    }
    if (!TaskManager::Instance()->IsOver(tid)) return tid;
  }
  return 0;
}

/// Says whether that changed it.
bool ChangeFlag(bool& flag, bool value) { return std::exchange(flag, value) != value; }

/// Handlers of the guide's events discard what they throw, so that the task module goes on.
void Quietly(const auto& raise) {
  try {
    raise();
  } catch (...) {
  }
}

}  // namespace

DESCRIBE(GuideTask, "Project.Singletons");

StateSingletonCore::Preconditions GuideTask::Ready() const { return {&ready::Tasks, &ready::Loaded<GuideTaskTable>}; }

void GuideTask::Derive() {
  for (const GuideTaskTable& row : GuideTaskTable::Get()) {
    const auto task = TaskTable::Get(row.tid);
    // The first row whose task has nothing in front is the head. The search ends there even when
    // its whole chain is over, and then no task is set.
    if (!task || !task->front.empty()) continue;
    if (const Tid current = FirstNotOver(row.tid)) SetCurrentTask(current);
    return;
  }
}

void GuideTask::Release() {
  DetachFromTaskStateChange(&OnGuideTaskStateChange);
  DetachFromTaskStateChange(&OnDisplayTaskStateChange);
  s_CurrentTask = s_CurrentTaskGuideType = m_DisplayTask = 0;
  s_DisplayState = s_TaskCompleted = false;
}

void GuideTask::SetCurrentTask(Tid guideTid) {
  if (guideTid == s_CurrentTask) return;
  if (guideTid == 0) {
    s_CurrentTask = s_CurrentTaskGuideType = 0;
    DetachFromTaskStateChange(&OnGuideTaskStateChange);
    m_DisplayTask = 0;
    if (!s_DisplayState) {
      DetachFromTaskStateChange(&OnDisplayTaskStateChange);
      OnTaskActiveChanged();
    }
    s_TaskCompleted = false;
    OnCurrentTaskChanged();
    return;
  }
  const auto row = GuideTaskTable::Get(guideTid);
  // The handler stays attached while the chain moves from task to task, so it is attached only
  // when coming from none.
  if (s_CurrentTask == 0) AttachToTaskStateChange(&OnGuideTaskStateChange);
  s_CurrentTask = guideTid;
  s_CurrentTaskGuideType = row ? row->guide_task_type : 0;
  m_DisplayTask = row ? row->display_task : 0;

  const Ref<Task> display = m_DisplayTask ? TaskManager::Instance()->GetTask(m_DisplayTask) : nullptr;
  const bool displayState = m_DisplayTask == 0 || (display && display->GetState() == TaskState::Over);
  const bool displayChanged = ChangeFlag(s_DisplayState, displayState);
  if (displayState) {
    DetachFromTaskStateChange(&OnDisplayTaskStateChange);
  } else {
    AttachToTaskStateChange(&OnDisplayTaskStateChange);
  }
  // Both flags get their new values before either event is raised, so a subscriber never reads one
  // new and one old.
  const bool completedChanged = ChangeFlag(s_TaskCompleted, TaskManager::Instance()->IsComplete(guideTid));
  if (displayChanged || completedChanged) OnTaskActiveChanged();
  OnCurrentTaskChanged();
}

void GuideTask::OnGuideTaskStateChange(Ptr<Task> task, TaskState, TaskState newState) {
  if (task->Tid() != s_CurrentTask) return;
  if (newState == TaskState::Over) {
    const Tid next = NextGuide(task->Tid());
    // A task that names itself as its next ends the chain. A next of 0 ends it too, since
    // FirstNotOver(0) gives 0.
    Quietly([&] { SetCurrentTask(next == task->Tid() ? 0 : FirstNotOver(next)); });
  } else if (newState == TaskState::Complete) {
    s_TaskCompleted = true;
    Quietly([] { OnTaskActiveChanged(); });
  }
}

void GuideTask::OnDisplayTaskStateChange(Ptr<Task> task, TaskState, TaskState newState) {
  if (newState != TaskState::Over || task->Tid() != m_DisplayTask) return;
  s_DisplayState = true;
  Quietly([] { OnTaskActiveChanged(); });
}

}  // namespace project
