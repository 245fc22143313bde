// A book's level: the points of its counter walked over the level rows of the book's table.
#pragma once

#include "binding/base/data_provider_of.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "project/bound/tasks/task_waiter.h"

namespace project {

/// The level that a book's points reach among the `level_point` column of `Row`, in table order; the storages that are
/// set receive the points inside the level and those it spans, and `isMaxLevel` true at the top. Without the counter
/// bridge there is no value. A book without a counter of `kCounterType` has none either if `kNoneWithoutCounter`;
/// otherwise it asks for counter 0, which the counters report as missing. The leaf names the storages in its
/// description.
template <class Row, Tid kCounterType, bool kNoneWithoutCounter>
class BookLevelProvider : public ComputedProvider<Int64> {
 protected:
  Weak<DPStorageForInt64> inLevel;
  Weak<DPStorageForInt64> span;
  Weak<DPStorageForBool> isMaxLevel;

  Ref<Object> Initialize() override {
    const auto counters = TaskCounterManager::ExternalAction();
    if (!counters || !TaskCounterManager::Instance()) return nullptr;
    m_Counters = counters->GetCountersByType(kCounterType, {});
    if (kNoneWithoutCounter && m_Counters.empty()) return nullptr;
    return ComputedProvider::Initialize();
  }
  int64_t Compute() override {
    const Ref<Int64> points =
        Track(TaskCounterManager::Instance()->GetCounter(m_Counters.empty() ? 0 : m_Counters.front()));
    std::vector<int64_t> thresholds;
    for (const Row& row : Row::Get()) thresholds.push_back(row.level_point);
    const LevelReached reached = WalkLevels(thresholds, ValueOf(points));
    WriteLevel(reached, inLevel, span, isMaxLevel);
    return reached.level;
  }

 private:
  std::vector<Tid> m_Counters;
};

}  // namespace project
