// The management-scale screens: the level an unlock task stands for, the level at which a formula or a ship unlocks,
// the level at which a limit rises next, and a level's rank row and sales icon.
#include "project/bound/progress/management_scale.h"

#include "binding/base/data_provider_of.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "project/bound/progress/rows.h"
#include "rules/logic/soda_sell/sales_awards.h"
#include "rules/table/buildings.schema.h"
#include "rules/table/orders.schema.h"
#include "rules/table/soda_selling.schema.h"
#include "rules/table/tasks.schema.h"

namespace project {
namespace {

using UnlockColumn = TableArray<int64_t> ManagementScaleUnlockTable::*;

/// The counter target of the step's task; 1 when it has none.
int64_t StepLevel(Tid stepTid) {
  const RowPtr<TaskTable> task = TaskTable::Get(stepTid);
  return task && task->counter_value.Count() > 0 ? task->counter_value[0] : 1;
}

/// The first step, reached or not, whose column lists the tid.
int64_t UnlockLevel(UnlockColumn column, Tid tid) {
  for (const ManagementScaleUnlockTable& row : ManagementScaleUnlockTable::Get()) {
    if (ListHolds(row.*column, tid)) return StepLevel(row.tid);
  }
  return 0;
}

/// Whether the row raises the formula by the parallel column: a position with the formula and a raise above 0.
bool RaisesFormula(const ManagementScaleUnlockTable& row, UnlockColumn raise, Tid formula) {
  const TableArray<int64_t>& raises = row.*raise;
  for (int i = 0; i < row.build_formula.Count(); ++i) {
    if (row.build_formula[i] == formula && i < raises.Count() && raises[i] > 0) return true;
  }
  return false;
}

/// The first step not yet reached that the test accepts; 0 without one.
template <class Accept>
int64_t NextStepLevel(Accept accept) {
  for (const ManagementScaleUnlockTable& row : ManagementScaleUnlockTable::Get()) {
    if (!IsTaskOver(row.tid) && accept(row)) return StepLevel(row.tid);
  }
  return 0;
}

int64_t NextOrderCountAddLevel() {
  for (const ExpressOrderUpgradeTable& row : ExpressOrderUpgradeTable::Get()) {
    if (!IsTaskOver(row.tid) && row.order_count_add >= 1) return StepLevel(row.tid);
  }
  return 0;
}

}  // namespace

int64_t CalcStaticFormulaUnlockLevel(Tid formula) {
  return UnlockLevel(&ManagementScaleUnlockTable::static_formula, formula);
}

int64_t CalcStaticFormulaCountAddLevel(Tid formula) {
  return NextStepLevel(
      [&](const auto& row) { return RaisesFormula(row, &ManagementScaleUnlockTable::build_count, formula); });
}

int64_t GetManagementScaleLevelByTask(Tid taskTid) {
  if (!ManagementScaleUnlockTable::Get(taskTid)) return 0;
  return StepLevel(taskTid);
}

/// The level that an unlock task stands for.
class DPManagementScaleLevelByTask : public ComputedProvider<Int64> {
  REFLECTED(DPManagementScaleLevelByTask);

 public:
  Input<Int64> dpTaskTid;

  static int64_t GetLevelByTask(Tid taskTid) { return GetManagementScaleLevelByTask(taskTid); }

 private:
  int64_t Compute() override { return GetLevelByTask(*dpTaskTid); }
};

DESCRIBE(DPManagementScaleLevelByTask, "Project.Tarnwick.DataProvider").Relied(FIELD(dpTaskTid));

/// What an unlock-level provider looks for: the step column that lists its id, and the name of the id's field.
struct UnlockKind {
  UnlockColumn column;
  const char* field;
  /// Whether each change of the id is answered by the value that it carried, rather than by the id read again.
  bool byCarriedValue;
};

/// The level at which the first step that lists the id unlocks it, reached or not; 0 when none does.
template <const UnlockKind& kKind>
class DPManagementScaleLevelUnlock : public ComputedProvider<Int64> {
  REFLECTED(DPManagementScaleLevelUnlock);

  Input<Int64> id;

  static void Describe(DescriptionOf<Self> type) { type.Relied(FIELD_AS(id, kKind.field)); }
  int64_t Compute() override { return UnlockLevel(kKind.column, *id); }
  // By the carried id, once a change; or by the id read again, once a batch.
  void OnEachValueChange(const ValueChange& change) override {
    if constexpr (kKind.byCarriedValue) Publish(UnlockLevel(kKind.column, change.value.int64Value()));
  }
  void OnValueChange() override {
    if constexpr (!kKind.byCarriedValue) Refresh();
  }
};

constexpr UnlockKind kStaticFormulaUnlock{&ManagementScaleUnlockTable::static_formula, "formulaDataProvider", true};
constexpr UnlockKind kConversionFormulaUnlock{&ManagementScaleUnlockTable::conversion_formula, "formulaDataProvider",
                                              false};
constexpr UnlockKind kShipUnlock{&ManagementScaleUnlockTable::ship, "shipIdDataProvider", false};

/// What a next-rise provider follows: whether an over task's row concerns its id, and the level of the next rise.
struct RiseKind {
  bool (*concerns)(Tid taskTid, Tid id);
  int64_t (*next)(Tid id);
  /// Null for a provider without an id.
  const char* field;
  /// Whether a change of the id recomputes.
  bool watchesId;
};

bool StepListsFormula(Tid taskTid, Tid formula) {
  const RowPtr<ManagementScaleUnlockTable> row = ManagementScaleUnlockTable::Get(taskTid);
  return row && ListHolds(row->build_formula, formula);
}
bool StepListsShip(Tid taskTid, Tid ship) {
  const RowPtr<ManagementScaleUnlockTable> row = ManagementScaleUnlockTable::Get(taskTid);
  return row && ListHolds(row->ship, ship);
}
bool IsOrderStep(Tid taskTid, Tid) { return static_cast<bool>(ExpressOrderUpgradeTable::Get(taskTid)); }

int64_t NextLevelLimitLevel(Tid formula) {
  return NextStepLevel(
      [&](const auto& row) { return RaisesFormula(row, &ManagementScaleUnlockTable::build_level, formula); });
}
int64_t NextShipLevel(Tid ship) {
  return NextStepLevel([&](const auto& row) { return ListHolds(row.ship, ship); });
}
int64_t NextOrderLevel(Tid) { return NextOrderCountAddLevel(); }

/// The level of the next step that raises a limit of the id. It follows steps as they are reached, and stops once no
/// step is left to raise it, until it initialises again.
template <const RiseKind& kKind>
class DPManagementScaleLevelNext : public DataProviderOf<Int64> {
  REFLECTED(DPManagementScaleLevelNext);

  Input<Int64> id;

  static void Describe(DescriptionOf<Self> type) {
    if constexpr (kKind.field != nullptr) type.Relied(FIELD_AS(id, kKind.field));
  }
  Tid Id() const { return id.Provider() ? *id : 0; }
  Ref<Object> Initialize() override {
    if (kKind.field && !id.Value()) return nullptr;
    if (kKind.watchesId) Watch(id);
    Listen(TaskHandleAutoComplete::TaskStateChangeEvent, &Self::OnTaskStateChange);
    return Int64::New(Next());
  }
  void OnValueChange() override { Result()->SetValue(Next()); }
  int64_t Next() {
    const int64_t level = kKind.next(Id());
    if (level == 0) StopListening(TaskHandleAutoComplete::TaskStateChangeEvent);
    return level;
  }
  void OnTaskStateChange(Ptr<Task> task, TaskState oldState, TaskState newState) {
    if (newState != TaskState::Over || !task || !Result() || !kKind.concerns(task->Tid(), Id())) return;
    Result()->SetValue(Next());
  }
};

constexpr RiseKind kFormulaCountAdd{&StepListsFormula, &CalcStaticFormulaCountAddLevel, "formulaDataProvider", false};
constexpr RiseKind kFormulaLevelLimit{&StepListsFormula, &NextLevelLimitLevel, "formulaDataProvider", false};
constexpr RiseKind kShipCountAdd{&StepListsShip, &NextShipLevel, "shipIdDataProvider", true};
constexpr RiseKind kOrderCountAdd{&IsOrderStep, &NextOrderLevel, nullptr, false};

ON_LOAD(ManagementScaleFamilies) {
  DescribeAs<DPManagementScaleLevelUnlock<kStaticFormulaUnlock>>(
      "Project.Tarnwick.DataProvider.DPManagementScaleLevelUnlockFormula");
  DescribeAs<DPManagementScaleLevelUnlock<kConversionFormulaUnlock>>(
      "Project.Tarnwick.DataProvider.DPManagementScaleLevelUnlockConversionFormula");
  DescribeAs<DPManagementScaleLevelUnlock<kShipUnlock>>(
      "Project.Tarnwick.DataProvider.DPManagementScaleLevelUnlockShip");
  DescribeAs<DPManagementScaleLevelNext<kFormulaCountAdd>>(
      "Project.Tarnwick.DataProvider.DPManagementScaleLevelNextFormulaCountAdd");
  DescribeAs<DPManagementScaleLevelNext<kFormulaLevelLimit>>(
      "Project.Tarnwick.DataProvider.DPManagementScaleLevelNextFormulaLevelLimit");
  DescribeAs<DPManagementScaleLevelNext<kShipCountAdd>>(
      "Project.Tarnwick.DataProvider.DPManagementScaleLevelNextShipCountAdd");
  DescribeAs<DPManagementScaleLevelNext<kOrderCountAdd>>(
      "Project.Tarnwick.DataProvider.DPManagementScaleLevelNextOrderCountAdd");
}

/// The rank row of the level that a task stands for; else the first rank row, or 0 without one.
class DPManagementScaleRankTableTidByTask : public ComputedProvider<Int64> {
  REFLECTED(DPManagementScaleRankTableTidByTask);

  Input<Int64> taskDataProvider;

  bool RebuildsOnChange() const override { return true; }
  int64_t Compute() override {
    const RowPtr<TaskTable> task = TaskTable::Get(*taskDataProvider);
    const int64_t level = task && task->counter_value.Count() > 0 ? task->counter_value[0] : 0;
    int64_t first = 0;
    bool any = false;
    for (const ManagementScaleRankTable& rank : ManagementScaleRankTable::Get()) {
      if (!any) first = rank.tid, any = true;
      if (task && level != 0 && rank.rank == level) return rank.tid;
    }
    return first;
  }
};

DESCRIBE(DPManagementScaleRankTableTidByTask, "Project.Tarnwick.DataProvider").Relied(FIELD(taskDataProvider));

/// The sales icon of the band that holds the amount under the greatest key; no value when none does.
class DPManagementScaleIcon : public RebuiltProvider<String> {
  REFLECTED(DPManagementScaleIcon);

  Input<Int64> dpTableTid;
  Input<Dictionary<int64_t, Int64>> dpSellMap;

  Ref<Object> Initialize() override {
    Watch(dpTableTid);
    WatchItems(dpSellMap.Provider());
    const std::optional<std::string> icon = Find();
    return icon ? String::New(*icon) : nullptr;
  }

  std::optional<std::string> Find() const {
    const Ptr<Dictionary<int64_t, Int64>> map = dpSellMap.Value();
    const RowPtr<DailyActivityForSodaSellTable> row = DailyActivityForSodaSellTable::Get(*dpTableTid);
    if (!map || map->Count() == 0 || !row) return std::nullopt;
    const std::vector<int64_t> keys = map->Keys();
    const int64_t amount = ValueOf(map->GetItem(*std::ranges::max_element(keys)));
    const std::optional<int> band = logic::MoneyBandOf(*row, amount);
    if (!band || *band >= row->icon.Count()) return std::nullopt;
    return std::string(row->icon[*band]);
  }
};

DESCRIBE(DPManagementScaleIcon, "Project.Tarnwick.DataProvider").Relied(FIELD(dpTableTid)).Relied(FIELD(dpSellMap));

}  // namespace project
