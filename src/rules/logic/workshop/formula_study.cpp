// A formula that the player has learnt is studied if there is a machine that fits it, and otherwise waits for one.
#include "orvanta/data_structure/id_list.h"
#include "rules/logic/base/game_unit.h"
#include "rules/table/capsule.schema.h"
#include "tarnwick/compute_unit/base/family_unit.h"
#include "tarnwick/external_action/formula_catalogues.h"

namespace rules::logic {
namespace {

/// What a formula asks for.
struct FormulaNeeds {
  // Level and rank must match exactly; they are not minimums, so a formula of level 3 is refused
  // by a machine of level 4. An absent rank takes on the rank asked for and passes, while a given
  // rank of 0 is compared like any other and fails against a 2.
  bool Fits(int64_t machineLevel, std::optional<int64_t> machineRank) const {
    return (level <= 0 || machineLevel == level) && (rank <= 0 || machineRank.value_or(rank) == rank);
  }
  // A formula without conditions passes, since all_of holds for an empty range.
  bool ConditionsMet() const {
    return std::ranges::all_of(conditions, [](Tid task) { return Tasks().IsCompleteOrOver(task); });
  }

  // One matching machine kind is enough, while the conditions must all be complete.
  std::vector<Tid> machineKinds, conditions;
  /// Exactly these; any when 0 or less.
  int64_t level = 0, rank = 0;
};

// Describes one family of formulas at compile time, as the System argument of the templates below.
// A further family has to offer the same members: Catalogue, Info, kStudied, kWaiting and
// MachineKinds.
struct ConversionFormulas {
  using Catalogue = IResourceConversion;
  using Info = CapsuleConversionFormulaInfoTable;
  static constexpr Tid kStudied = DynamicPropertyCode::G_STUDIED_CONVERSION_FORMULA;
  static constexpr Tid kWaiting = DynamicPropertyCode::G_STUDIED_CONVERSION_FORMULA_WAIT_LIST;
  static std::vector<Tid> MachineKinds(Catalogue& catalogue, Tid formula) { return catalogue.GetEntities(formula); }
};

struct StaticFormulas {
  using Catalogue = IResourceComposeStatic;
  using Info = CapsuleStaticFormulaInfoTable;
  static constexpr Tid kStudied = DynamicPropertyCode::G_STUDIED_STATIC_FORMULA;
  static constexpr Tid kWaiting = DynamicPropertyCode::G_STUDIED_STATIC_FORMULA_WAIT_LIST;
  // This catalogue gives a single entity for a formula. The list around it lets the templates
  // handle both families alike.
  static std::vector<Tid> MachineKinds(Catalogue& catalogue, Tid formula) { return {catalogue.GetEntity(formula)}; }
};

template <class System>
typename System::Catalogue& CatalogueOf() {
  return *Require(GetExternalAction<typename System::Catalogue>(), "formula catalogue");
}

template <class System>
FormulaNeeds NeedsOf(typename System::Catalogue& catalogue, Tid formula) {
  // A formula without an info row gets level 0 and rank 0, which Fits takes as no demand, so a
  // machine of the right kind is enough.
  const auto info = System::Info::Get(formula);
  // The values follow the field order of FormulaNeeds. Level and rank have the same type, so
  // swapping them would still compile.
  return {System::MachineKinds(catalogue, formula), catalogue.GetConditions(formula), info ? info->level : 0,
          info ? info->rank_limit : 0};
}

// Looks through the machines of each kind asked for and stops at the first that fits. With no such
// machine the answer is false, and the formula is filed as waiting.
bool HasFittingMachine(const FormulaNeeds& needs) {
  const auto fits = [&](const Ref<Entity>& machine) {
    return needs.Fits(ValueOf(machine->GetDynamicProperty<Int64>(tarnwick::DynamicPropertyCode::LEVEL)),
                      ValueOf(machine->GetDynamicProperty<Int64>(DynamicPropertyCode::CAPSULE_STAR)));
  };
  return std::ranges::any_of(needs.machineKinds, [&](Tid kind) {
    return std::ranges::any_of(TarnwickManager::Instance()->EntitiesOfKind(kind), fits);
  });
}

/// Files the formulas that an earlier step names. One whose conditions are open is dropped.
template <class System>
class FormulaStudyForMemory : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    auto& catalogue = CatalogueOf<System>();
    const auto studied = param.GetOrCreateDynamicProperty<List<Int64>>(System::kStudied);
    const auto waiting = param.GetOrCreateDynamicProperty<List<Int64>>(System::kWaiting);
    std::vector<Tid> added;
    for (const Tid formula : Read<std::vector<Tid>>(param, role::FORMULA_LIST)) {
      const FormulaNeeds needs = NeedsOf<System>(catalogue, formula);
      // Tested before the machines, so a formula with an open condition enters neither list. The
      // upgrade unit reads only the wait list and will not pick it up from here.
      if (!needs.ConditionsMet()) continue;
      const bool usable = HasFittingMachine(needs);
      (usable ? studied : waiting)->AddItem(Int64::New(formula));
      // Later steps are told only of what is studied now, not of what was put in the wait list.
      if (usable) added.push_back(formula);
    }
    param.SetMemory(role::STUDIED_FORMULA_LIST, added);
    return Success;
  }
};

/// Studies the waiting formulas that the flow's machine now fits. They stay in the wait list too.
template <class System>
class FormulaStudyForUpgrade : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    std::vector<Tid> added;
    // Without a wait list neither the catalogue nor the studied list is touched, and later steps
    // get an empty list.
    if (const auto waiting = param.GetDynamicProperty<List<Int64>>(System::kWaiting)) {
      auto& catalogue = CatalogueOf<System>();
      const auto studied = param.GetOrCreateDynamicProperty<List<Int64>>(System::kStudied);
      for (const Tid formula : ToPlain(waiting)) {
        const FormulaNeeds needs = NeedsOf<System>(catalogue, formula);
        // The machine is tested before the conditions. A waiting formula for some other machine is
        // thus passed over, while an open condition on one that fits fails the whole run.
        if (!FitsOwnMachine(param, needs)) continue;
        if (!needs.ConditionsMet()) return Fail();
        // Since studied formulas stay in the wait list, a later run meets them again. This keeps
        // them from being listed twice or reported as new.
        if (!AddIfAbsent(*studied, formula)) continue;
        added.push_back(formula);
      }
    }
    param.SetMemory(role::STUDIED_FORMULA_LIST, added);
    return Success;
  }

  /// Unlike at the filing, a machine without stars has whatever rank is asked for.
  static bool FitsOwnMachine(const ComputeUnitParam& param, const FormulaNeeds& needs) {
    // Held as a reference so that a missing star can become nullopt instead of a number. For rank
    // 2, no star passes and a star of 1 fails.
    const auto star = param.GetDynamicProperty<Int64>(DynamicPropertyCode::CAPSULE_STAR);
    return std::ranges::count(needs.machineKinds, param.entity->Tid()) > 0 &&
           needs.Fits(ValueOf(param.GetDynamicProperty<Int64>(tarnwick::DynamicPropertyCode::LEVEL)),
                      star ? std::optional(star->Value()) : std::nullopt);
  }
};

template <class System>
void DeclareStudyForMemory(UnitName name, Tid tid) {
  DeclareUnit<FormulaStudyForMemory<System>>(std::move(name), tid).Uses({System::kStudied, System::kWaiting});
}

template <class System>
void DeclareStudyForUpgrade(UnitName name, Tid tid) {
  // Level and star are declared here because this unit reads them through its own param. The
  // filing unit reads them from the machines it searches.
  DeclareUnit<FormulaStudyForUpgrade<System>>(std::move(name), tid)
      .Uses({System::kStudied, System::kWaiting, tarnwick::DynamicPropertyCode::LEVEL,
             DynamicPropertyCode::CAPSULE_STAR});
}

ON_LOAD(FormulaStudyUnits) {
  DeclareStudyForMemory<ConversionFormulas>("CUFFormulaStudyConversionForMemory",
                                            ComputeUnitCode::F_FORMULA_STUDY_CONVERSION_FOR_MEMORY);
  DeclareStudyForMemory<StaticFormulas>("CUFFormulaStudyStaticForMemory",
                                        ComputeUnitCode::F_FORMULA_STUDY_STATIC_FOR_MEMORY);
  DeclareStudyForUpgrade<ConversionFormulas>("CUFFormulaStudyConversionForUpgrade",
                                             ComputeUnitCode::F_FORMULA_STUDY_CONVERSION_FOR_UPGRADE);
  DeclareStudyForUpgrade<StaticFormulas>("CUFFormulaStudyStaticForUpgrade",
                                         ComputeUnitCode::F_FORMULA_STUDY_STATIC_FOR_UPGRADE);
}

}  // namespace
}  // namespace rules::logic
