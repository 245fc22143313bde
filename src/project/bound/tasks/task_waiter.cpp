/*
 * Moves an index along a list of tids past tasks already over, and turns a total into a level
 * whose points go to storages.
 */
#include "project/bound/tasks/task_waiter.h"

#include "orvanta/task/task_manager.h"

namespace project {

void TaskWaiter::Start(std::vector<Tid> tids) {
  m_Tids = std::move(tids);
  SkipOver(0);
}

bool TaskWaiter::Step(Ptr<Task> task, TaskState newState) {
  if (!task || newState != TaskState::Over || !Waiting() || task->Tid() != Current()) return false;
  // Later tasks may be over already: with 5, 6, 7 and 6 over, the end of 5 leads to 7.
  SkipOver(m_Index + 1);
  return true;
}

void TaskWaiter::SkipOver(size_t from) {
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  m_Index = from;
  while (m_Index < m_Tids.size() && tasks && tasks->IsOver(m_Tids[m_Index])) ++m_Index;
  // Without a manager the index goes to the end, so Waiting is false.
  if (!tasks) m_Index = m_Tids.size();
}

LevelReached WalkLevels(std::span<const int64_t> thresholds, int64_t total) {
  LevelReached reached;
  int64_t previous = 0;
  for (const int64_t threshold : thresholds) {
    // Thresholds are cumulative: 10 and 30 with total 15 give level 1, 5 points of 20.
    if (threshold > total) return {reached.level, total - previous, threshold - previous, false};
    ++reached.level;
    previous = threshold;
  }
  return reached;
}

void WriteLevel(const LevelReached& reached, Ptr<DPStorageForInt64> inLevel, Ptr<DPStorageForInt64> span,
                Ptr<DPStorageForBool> isMax) {
  if (inLevel) inLevel->SetValue(Int64::New(reached.inLevel));
  if (span) span->SetValue(Int64::New(reached.span));
  if (reached.top && isMax) isMax->SetValue(Boolean::New(true));
}

}  // namespace project
