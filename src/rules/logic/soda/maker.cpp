// What the soda maker adds to a production queue: a cost in soda, proficiency in each taste, and high quality.
#include "rules/logic/soda/maker.h"

#include "rules/logic/base/formula_output.h"
#include "rules/logic/base/game_unit.h"
#include "rules/table/column_of.h"
#include "rules/table/counters.schema.h"
#include "rules/table/resource.schema.h"
#include "rules/table/soda_making.schema.h"
#include "rules/zendik_sdk/reporter/soda_reporters.h"

namespace rules::logic {
namespace {

constexpr Tid kProficiencyMapId = DynamicPropertyCode::G_SODA_MAKER_PROFICIENCY_MAP;
/// A flag for each completed task, in their order.
constexpr Tid kQualityListId = DynamicPropertyCode::SODA_QUALITY_IN_COMPLETED_TASK;

}  // namespace

std::vector<int64_t> TasteProficiencyThresholds() {
  std::vector<int64_t> thresholds;
  int64_t needed = 0;
  for (const SodaTasteProficiencyLevelTable& row : SodaTasteProficiencyLevelTable::Get()) {
    thresholds.push_back(needed = SaturatingAdd(needed, row.level_exp));
  }
  return thresholds;
}

int64_t GetTasteProficiencyLevel(int64_t proficiency) {
  int64_t level = 1;
  for (const int64_t needed : TasteProficiencyThresholds()) {
    if (needed > proficiency) break;
    ++level;
  }
  return level;
}

namespace {

/// The player's points in the soda's taste, which begin at 0.
Ref<Int64> ProficiencyFor(Counts& proficiencies, Tid sodaTid) {
  const Tid taste = RequireRow<SodaWikiTable>(sodaTid).taste_tag;
  if (!proficiencies.ContainsKey(taste)) proficiencies.SetItem(taste, 0);
  return proficiencies.GetItem(taste);
}

/// By how many levels the soda is above that proficiency.
int64_t LevelGap(Tid sodaTid, const Int64& proficiency) {
  return RequireRow<ResourceTable>(sodaTid).level - GetTasteProficiencyLevel(proficiency.Value());
}

/// Only a soda below the player's level in its taste can come out in high quality.
class CUFSodaMakerCalculateSodaQuality : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto formula = param.GetDynamicProperty<Int64>(tarnwick::DynamicPropertyCode::QUEUE_CURRENT_TASK);
    if (!formula) return Refuse(role::CURRENT_TASK_NOT_EXIST);
    const auto qualities = param.GetOrCreateDynamicProperty<List<Boolean>>(kQualityListId);
    const auto proficiencies = param.GetOrCreateDynamicProperty<Counts>(kProficiencyMapId);

    for (const Ref<Resource>& stack : OutputStacksOf(formula->Value())) {
      if (!IsOfResourceType(stack->Tid(), ResourceTypeCode::SODA)) continue;
      const bool mastered = LevelGap(stack->Tid(), *ProficiencyFor(*proficiencies, stack->Tid())) < 0;
      qualities->AddItem(Boolean::New(mastered && DrawHighQuality()));
      return Success;
    }
    return Fail();
  }

  static bool DrawHighQuality() {
    const auto rows = SodaMakerHighQualityProbabilityTable::Get();
    // A generator of its own for each roll, seeded by the clock.
    return Random::SeededByLocalTicks().Int32(0, 10'000) < (rows.empty() ? 0 : rows.front().probability);
  }
};
COMPUTE_UNIT(CUFSodaMakerCalculateSodaQuality, ComputeUnitCode::F_SODA_MAKER_CALCULATE_SODA_QUALITY)
    .Uses({tarnwick::DynamicPropertyCode::QUEUE_CURRENT_TASK, kQualityListId, kProficiencyMapId});

/// Each stack of the output counts once, whatever its size.
class CUFSodaMakerProficiencyCalculate : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto formula = param.GetMemory<Tid>(role::FORMULA_TID);
    if (formula == 0) return Fail();
    const auto proficiencies = param.GetOrCreateDynamicProperty<Counts>(kProficiencyMapId);
    for (const Ref<Resource>& stack : OutputStacksOf(formula)) {
      const Ref<Int64> points = ProficiencyFor(*proficiencies, stack->Tid());
      // In single precision, as the server has it: 110% of 15 is exactly 16.5.
      const float factor = static_cast<float>(PercentFor(LevelGap(stack->Tid(), *points))) / 100.0f;
      const float gain = factor * static_cast<float>(RequireRow<SodaWikiTable>(stack->Tid()).proficiency_value);
      points->SetValue(SaturatingAdd(points->Value(), RoundToInt64(gain)));
    }
    return Success;
  }

  /// A gap beyond the listed ones takes the largest or the smallest factor, wherever in the list that stands.
  static int64_t PercentFor(int64_t gap) {
    const auto rows = TasteProficiencyFactorTable::Get();
    if (rows.empty() || rows.front().level_gap.empty() || rows.front().factor.empty())
      ThrowMissingInStep("TasteProficiencyFactorTable row");
    const TasteProficiencyFactorTable& row = rows.front();
    int64_t percent = -1;
    if (const int index = row.level_gap.IndexOf(gap); index >= 0) {
      percent = row.factor[index];
    } else if (gap > std::ranges::max(row.level_gap)) {
      percent = std::ranges::max(row.factor);
    } else if (gap < std::ranges::min(row.level_gap)) {
      percent = std::ranges::min(row.factor);
    }
    return percent < 0 ? 100 : percent;
  }
};
COMPUTE_UNIT(CUFSodaMakerProficiencyCalculate, ComputeUnitCode::F_SODA_MAKER_PROFICIENCY_CALCULATE)
    .Uses({kProficiencyMapId});

/// Counts the staged sodas, and then doubles them if their task came out in high quality.
class CUFSodaMakerHighQualitySodaOutput : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto index = param.GetMemory<int64_t>(role::TASK_INDEX);
    const auto qualities = param.GetDynamicProperty<List<Boolean>>(kQualityListId);
    if (!qualities || index < 0 || index >= qualities->Count()) return Refuse(role::TASK_INDEX_INVALID, index);

    const bool high = qualities->DelItem(static_cast<int>(index))->Value();
    ResourceArray doubles;
    for (const Ref<Resource>& stack : param.flowRunning->ResourceList()->Value()) {
      if (high) std::ranges::move(Inventory().Create(stack->Tid(), stack->Count()), std::back_inserter(doubles));
      AddCountForNormalSoda(stack->Tid(), stack->Count());
    }
    StageResources(param, doubles);
    return Success;
  }

  static void AddCountForNormalSoda(Tid tid, int64_t count) {
    const auto rules = TaskCounterManager::ExternalAction();
    if (!rules) return;
    const std::vector<Tid> counters = rules->GetCountersByType(CounterTypeCode::MAKE_NORMAL_SODA, {tid});
    if (counters.empty()) return;
    if (Counters().ReadCounter(counters.front()).value_or(0) == 0)
      Counters().Add(CounterTypeCode::MAKE_NORMAL_SODA_VARIETIES_COUNT, 1);
    Counters().Add(CounterTypeCode::MAKE_NORMAL_SODA, count, {}, {tid});
  }
};
COMPUTE_UNIT(CUFSodaMakerHighQualitySodaOutput, ComputeUnitCode::F_SODA_MAKER_HIGH_QUALITY_SODA_OUTPUT)
    .Uses({kQualityListId});

void ReportSodaProduction(Tid formula) {
  ReportOnSuccess<SodaEventReporter>({SodaEventReporter::EventType::Produce, FirstOutputOf(formula)});
}

/// The cost of the task that has just been queued.
class CUFSodaMakerSodaEnergyCost : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const std::optional<Tid> formula = NewestQueuedFormula(param);
    if (!formula) return Refuse(role::ALL_TASK_QUEUE_EMPTY);
    param.SetMemory(role::COST_SODA, ColumnOf(&SodaMakerProduceExtraInfoTable::soda_input, *formula));
    ReportSodaProduction(*formula);
    return Success;
  }
};
COMPUTE_UNIT(CUFSodaMakerSodaEnergyCost, ComputeUnitCode::F_SODA_MAKER_SODA_ENERGY_COST)
    .Uses({tarnwick::DynamicPropertyCode::QUEUE_ALL_TASK});

class CUFSodaMakerSodaEnergyCostForMemory : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto formula = param.GetMemory<Tid>(role::FORMULA_TID);
    param.SetMemory(role::COST_SODA, RequireRow<SodaMakerProduceExtraInfoTable>(formula).soda_input);
    ReportSodaProduction(formula);
    return Success;
  }
};
COMPUTE_UNIT(CUFSodaMakerSodaEnergyCostForMemory, ComputeUnitCode::F_SODA_MAKER_SODA_ENERGY_COST_FOR_MEMORY);

}  // namespace
}  // namespace rules::logic
