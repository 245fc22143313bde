// Steps that several progression providers share: waiting for a line of tasks, and walking level thresholds.
#pragma once

#include "binding/provider/storage/storage.h"
#include "orvanta/task/task.h"
#include "project/common.h"

namespace project {

/// Waits for a line of tasks to be over, one after the other: it stands at the first that is not, and steps on when
/// that one is. Its owner listens for task changes only while Waiting.
class TaskWaiter {
 public:
  /// Stands at the first of the tids that is not over.
  void Start(std::vector<Tid> tids);
  /// The tid waited for; 0 once all are over.
  Tid Current() const { return m_Index < m_Tids.size() ? m_Tids[m_Index] : 0; }
  bool Waiting() const { return Current() != 0; }
  /// On a task's change of state: whether the one waited for went over, and so it stepped on.
  bool Step(Ptr<Task> task, TaskState newState);

 private:
  void SkipOver(size_t from);

  std::vector<Tid> m_Tids;
  size_t m_Index = 0;
};

/// Where a total stands among ascending thresholds: the count of those reached, and the points inside the level and
/// that the level spans. At the top, both point figures are 1.
struct LevelReached {
  int64_t level = 0;
  int64_t inLevel = 1;
  int64_t span = 1;
  bool top = true;
};
LevelReached WalkLevels(std::span<const int64_t> thresholds, int64_t total);

/// Writes the walk's points into the storages that are set, and `top` into `isMax` only when it is reached.
void WriteLevel(const LevelReached& reached, Ptr<DPStorageForInt64> inLevel, Ptr<DPStorageForInt64> span,
                Ptr<DPStorageForBool> isMax);

/// The rows of a table that carry a reward task, in table order: `task` of each, above 0.
template <class Row>
std::vector<int64_t> RewardRowTids(int64_t Row::* task) {
  std::vector<int64_t> tids;
  for (const Row& row : Row::Get()) {
    if (row.*task > 0) tids.push_back(row.tid);
  }
  return tids;
}

}  // namespace project
