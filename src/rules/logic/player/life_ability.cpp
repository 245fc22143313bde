/*
 * Runs the step in which a player studies one life ability. It first checks that the ability is
 * new, that its rows exist, that its condition is met and that the abilities before it are
 * studied. Only when all of that holds does it stage the cost, list the ability as studied, raise
 * a counter and put the grants in memory, so a refusal comes before the first write.
 */
#include "rules/logic/base/game_unit.h"
#include "rules/table/counters.schema.h"
#include "rules/table/life_abilities.schema.h"
#include "rules/table/resource.schema.h"

namespace rules::logic {
namespace {

constexpr Tid kStudiedAbilities = DynamicPropertyCode::F_LIFE_ABILITY_STUDIED_LIST;

/// Stages the study's cost, and leaves what the ability grants in memory for later steps.
class CUFLifeAbilityStudy : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const Tid abilityTid = Read<Tid>(param, role::ABILITY_ID);
    const auto isStudied = [&](Tid tid) { return IsListedIn(param, kStudiedAbilities, tid); };
    if (isStudied(abilityTid)) return Refuse(role::HAD_STUDIED);
    const RowPtr<LifeAbilityTable> ability = LifeAbilityTable::Get(abilityTid);
    if (!ability) return Refuse(role::NOT_EXIST);
    // A missing stage row is refused in the same way as a condition that is not yet met.
    const RowPtr<LifeAbilityStageTable> stage = LifeAbilityStageTable::Get(ability->stage);
    if (!stage || !Tasks().IsCompleteOrOver(stage->condition.ToVector())) return Refuse(role::CONDITION_NOT_REACHED);
    if (!std::ranges::all_of(ability->necessary_ability, isStudied)) return Refuse(role::FRONT_ABILITY_NOT_STUDY);

    StageCost(param);
    AddToListIn(param, kStudiedAbilities, abilityTid);
    Counters().SetMax(CounterTypeCode::STUDY_LIFE_ABILITY, 1, {}, {abilityTid});
    param.SetMemory(role::MAX_COUNT_MAP, Grants(ability->build_formula, ability->build_count));
    param.SetMemory(role::MAX_LEVEL_MAP, Grants(ability->build_formula, ability->build_level));
    param.SetMemory(role::UTENSIL_TYPE_MAP, Grants(ability->utensil_type, ability->utensil_level));
    param.SetMemory(role::PACKAGE_ID, ability->package);
    return Success;
  }

  // The package goes into the flow's staged counts, which may already hold experience from earlier
  // steps. The amount spent is therefore the difference between the totals before and after: 30
  // before and 80 after add 50 to the property, not 80.
  void StageCost(ComputeUnitParam& param) const {
    const int64_t before = StagedExperience(param);
    CUResourcePackageParse::HandleByPackageTid(param, Read<Tid>(param, role::PACKAGE_ID), /*toResource=*/false);
    const Ref<Int64> spent = param.GetOrCreateDynamicProperty<Int64>(DynamicPropertyCode::G_LIFE_ABILITY_EXP_USED);
    spent->SetValue(SaturatingAdd(spent->Value(), StagedExperience(param) - before));
  }

  static int64_t StagedExperience(const ComputeUnitParam& param) {
    int64_t total = 0;
    for (const auto& [tid, count] : param.flowRunning->ResourceTidCountMap()) {
      if (IsOfResourceType(tid, ResourceTypeCode::LIFE_ABILITY_EXP)) total = SaturatingAdd(total, count->Value());
    }
    return total;
  }

  /// The positive amounts. A key that has two is an error.
  static CountMap Grants(TableArray<Tid> keys, TableArray<int64_t> amounts) {
    // The arrays are parallel and the keys set the length. Keys 5 and 6 with amounts 2 and 0 give
    // a map that holds only 5, with 2.
    CountMap grants;
    for (int i = 0; i < keys.Count(); ++i) {
      if (amounts[i] > 0) grants.Add(keys[i], amounts[i]);
    }
    return grants;
  }
};
COMPUTE_UNIT(CUFLifeAbilityStudy, ComputeUnitCode::F_LIFE_ABILITY_STUDY)
    .Uses({kStudiedAbilities, DynamicPropertyCode::G_LIFE_ABILITY_EXP_USED});

}  // namespace
}  // namespace rules::logic
