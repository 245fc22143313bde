// How far the player's business has grown: points make a rank, and unlock tasks raise what may be built and used.
#include "rules/logic/base/common_steps.h"
#include "rules/table/buildings.schema.h"
#include "rules/table/counters.schema.h"
#include "rules/table/tasks.schema.h"

namespace rules::logic {
namespace {

// Adds earned points to the player's total and passes the resulting rank on through a counter.
// Negative points are refused before the total is touched, so this step never lowers it.
class CUFGlobalManagementScaleAdd : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto earned = param.GetMemory<int64_t>(role::POINT);
    if (earned < 0) return Refuse(role::INVALID_POINT);
    const auto points = param.GetOrCreateDynamicProperty<Int64>(DynamicPropertyCode::G_MANAGEMENT_SCALE_POINT);
    points->SetValue(SaturatingAdd(points->Value(), earned));

    int64_t rank = 0;
    // The scan stops at the first row that asks for too much, so the rows must come in order of
    // rising points. If ranks 1, 2 and 3 ask for 0, 100 and 300, a total of 250 gives rank 2. A
    // total below the first row leaves the rank at 0.
    for (const ManagementScaleRankTable& row : ManagementScaleRankTable::Get()) {
      if (row.rank_point > points->Value()) break;
      rank = row.rank;
    }
    Counters().SetMax(CounterTypeCode::MANAGEMENT_SCALE_RANK, rank);
    return Success;
  }
};
COMPUTE_UNIT(CUFGlobalManagementScaleAdd, ComputeUnitCode::F_GLOBAL_MANAGEMENT_SCALE_POINT_ADD)
    .Uses({DynamicPropertyCode::G_MANAGEMENT_SCALE_POINT});

/// What some unlocks grant together.
class ScaleGrants {
 public:
  void Add(const ManagementScaleUnlockTable& unlock) {
    Raise(m_BuildCounts, unlock.build_formula, unlock.build_count);
    Raise(m_BuildLevels, unlock.build_formula, unlock.build_level);
    Raise(m_UtensilLevels, unlock.utensil_type, unlock.utensil_level);
    Raise(m_ShipCounts, unlock.ship, unlock.ship_count);
    for (const Tid formula : unlock.static_formula) m_StaticFormulas.Add(formula);
    for (const Tid formula : unlock.conversion_formula) m_ConversionFormulas.Add(formula);
  }

  void Output(ComputeUnitParam& param) const {
    param.SetMemory(role::MAX_COUNT_MAP, m_BuildCounts);
    param.SetMemory(role::MAX_LEVEL_MAP, m_BuildLevels);
    param.SetMemory(role::UTENSIL_TYPE_MAP, m_UtensilLevels);
    param.SetMemory(role::SHIP_COUNT_MAP, m_ShipCounts);
    param.SetMemory(role::STATIC_LIST, m_StaticFormulas.Keys());
    param.SetMemory(role::DYNAMIC_LIST, m_ConversionFormulas.Keys());
  }

 private:
  // Amounts for the same key add up instead of replacing each other: two unlocks that give 2 and 3
  // for one formula grant 5 together. Amounts of 0 or less are skipped and make no entry.
  static void Raise(CountMap& caps, TableArray<Tid> keys, TableArray<int64_t> amounts) {
    for (int i = 0; i < keys.Count(); ++i) {
      if (amounts[i] > 0) caps[keys[i]] = SaturatingAdd(caps[keys[i]], amounts[i]);
    }
  }

  CountMap m_BuildCounts, m_BuildLevels, m_UtensilLevels, m_ShipCounts;
  OrderedSet<Tid> m_StaticFormulas, m_ConversionFormulas;
};

/// Finishes every open unlock task that asks for no more than the given task does. Later steps apply the grants.
class CUFManagementScaleTaskUnlock : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const int64_t target = Threshold(param.GetMemory<Tid>(role::TASK));
    // The rows are chosen before any task is finished, so finishing one cannot change this choice.
    // With a target of 50, open tasks that ask for 20 and 50 are taken, and one that asks for 80
    // waits.
    std::vector<const ManagementScaleUnlockTable*> reached;
    for (const ManagementScaleUnlockTable& unlock : ManagementScaleUnlockTable::Get()) {
      if (!Tasks().IsOver(unlock.tid) && Threshold(unlock.tid) <= target) reached.push_back(&unlock);
    }
    if (reached.empty()) return Fail();

    ScaleGrants grants;
    for (const ManagementScaleUnlockTable* unlock : reached) {
      // The grants reach memory only after every chosen task has been finished, so a failure here
      // leaves none for later steps.
      if (!Tasks().Over(unlock->tid)) return Fail();
      grants.Add(*unlock);
    }
    grants.Output(param);
    return Success;
  }

  // The first counter value stands for the whole task. A task without a row or without values
  // counts as 0, so any target of 0 or more reaches it.
  static int64_t Threshold(Tid task) {
    const auto row = TaskTable::Get(task);
    return row && !row->counter_value.empty() ? row->counter_value.front() : 0;
  }
};
COMPUTE_UNIT(CUFManagementScaleTaskUnlock, ComputeUnitCode::F_MANAGEMENT_SCALE_TASK_UNLOCK);

}  // namespace
}  // namespace rules::logic
