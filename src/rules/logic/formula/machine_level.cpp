// What a machine's level decides: the formulas that it can work, and those that it teaches.
#include "rules/logic/base/game_unit.h"
#include "rules/table/capsule.schema.h"

namespace rules::logic {
namespace {

// Both the level and the rank checks compare against this property.
constexpr Tid kMachineLevel = tarnwick::DynamicPropertyCode::LEVEL;
constexpr Tid kMachineQueue = tarnwick::DynamicPropertyCode::QUEUE_ALL_TASK;

/// Looks only at the formula that was queued last.
template <class Table>
class MachineLevelCheck : public FamilyUnit {
 public:
  // `lowest` is the column with the lowest machine level that a formula accepts, so one template
  // serves several limits.
  explicit MachineLevelCheck(int64_t Table::* lowest) : m_Lowest(lowest) {}

 private:
  Status Run(ComputeUnitParam& param) override {
    const auto queue = param.GetDynamicProperty<ICollectionList>(kMachineQueue);
    if (!queue || queue->Count() == 0) return Refuse(role::ALL_TASK_QUEUE_EMPTY);
    // The last item is the newest one, so this check belongs after the step that queues the
    // formula. The queue must hold formula tids as Int64.
    const Table& formula = RequireRow<Table>(Cast<Int64>(queue->GetItem(queue->Count() - 1))->Value());
    const int64_t level = param.RequireDynamicProperty<Int64>(kMachineLevel)->Value();
    // A formula that asks for 3 passes on a machine of level 3 and is refused at level 2.
    return level >= formula.*m_Lowest ? Success : Refuse(role::ENTITY_LEVEL_NOT_MATCH);
  }

  int64_t Table::* const m_Lowest;
};

// The table type follows from the member pointer, so callers name only the column.
template <class Table>
void DeclareLevelCheck(UnitName name, Tid tid, int64_t Table::* lowest) {
  DeclareUnit<MachineLevelCheck<Table>>(std::move(name), tid, lowest).Uses({kMachineLevel, kMachineQueue});
}

// Adds the formulas listed in memory to the property given at declaration, which is the player's
// list of studied formulas of one kind.
class StudyByLevelUp : public FamilyUnit {
 public:
  using FamilyUnit::FamilyUnit;

 private:
  Status Run(ComputeUnitParam& param) override {
    const auto formulas = param.Read<std::vector<Tid>>(Slot(role::FORMULA_LIST));
    // Creates the list even when there is no formula to add, so that it exists after this step.
    param.GetOrCreateDynamicProperty<List<Int64>>(m_Target);
    for (const Tid formulaTid : formulas) AddToListIn(param, m_Target, formulaTid);
    return Success;
  }
};

ON_LOAD(MachineLevelUnits) {
  using Code = ComputeUnitCode;
  using Synthesis = CapsuleStaticFormulaInfoTable;
  using Conversion = CapsuleConversionFormulaInfoTable;

  DeclareLevelCheck("CUResourceComposeStaticLevelCheck", Code::RESOURCE_COMPOSE_STATIC_LEVEL_CHECK_BY_QUEUE_ALL_LAST,
                    &Synthesis::level);
  // Differs from the level check only in the column: `rank_limit` too is held against the
  // machine's LEVEL.
  DeclareLevelCheck("CUResourceComposeStaticRankCheckByQueueAllLast",
                    Code::RESOURCE_COMPOSE_STATIC_RANK_CHECK_BY_QUEUE_ALL_LAST, &Synthesis::rank_limit);
  DeclareLevelCheck("CUResourceConversionLevelCheck", Code::RESOURCE_CONVERSION_LEVEL_CHECK_BY_QUEUE_ALL_LAST,
                    &Conversion::level);
  DeclareLevelCheck("CUResourceConversionRankCheckByQueueAllLast",
                    Code::RESOURCE_CONVERSION_RANK_CHECK_BY_QUEUE_ALL_LAST, &Conversion::rank_limit);
  DeclareOn<StudyByLevelUp>(DynamicPropertyCode::G_STUDIED_STATIC_FORMULA, "CUResourceComposeStaticStudyByLevelUp",
                            Code::RESOURCE_COMPOSE_STATIC_STUDY_BY_LEVEL_UP);
  DeclareOn<StudyByLevelUp>(DynamicPropertyCode::G_STUDIED_CONVERSION_FORMULA, "CUResourceConversionStudyByLevelUp",
                            Code::RESOURCE_CONVERSION_STUDY_BY_LEVEL_UP);
}

}  // namespace
}  // namespace rules::logic
