// A taste can be hot once the player has a way to make a soda of it.
#include "rules/logic/soda_sell/hot_taste.h"
#include "rules/table/capsule.schema.h"
#include "rules/table/crafting.schema.h"
#include "rules/table/soda_making.schema.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"
#include "tarnwick/external_action/formula_catalogues.h"

namespace rules::logic {
namespace {

// Follows each formula to its output, each product of that to its soda row, and adds the row's
// taste tag to the unlocked tastes. All three units below unlock through here.
void UnlockTastesOf(ComputeUnitParam& param, const std::vector<Tid>& formulas) {
  // Created before anything can return, so that the list exists afterwards even if no taste was
  // found.
  param.GetOrCreateDynamicProperty<IdList>(kUnlockedTastes);
  IResourceConversion* catalogue = GetExternalAction<IResourceConversion>();
  if (!catalogue) return;
  for (const Tid formula : formulas) {
    for (const Tid product : Inventory().ParsePackageResourceCount(catalogue->GetOutput(formula)).Keys()) {
      // A formula may yield things that are no soda; those have no row and are passed over, as are
      // sodas with a tag of 0.
      const auto soda = SodaWikiTable::Get(product);
      if (soda && soda->taste_tag != 0) AddToListIn(param, kUnlockedTastes, soda->taste_tag);
    }
  }
}

class CUFSodaSellUnlockTasteByFormulaStudy : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto formula = param.GetMemory<Tid>(role::FORMULA_TID);
    if (formula == 0) return Refuse(role::FORMULA_TID_NOT_EXIST);
    UnlockTastesOf(param, {formula});
    return Success;
  }
};
COMPUTE_UNIT(CUFSodaSellUnlockTasteByFormulaStudy, ComputeUnitCode::F_SODA_SELL_UNLOCK_TASTE_BY_FORMULA_STUDY)
    .Uses({kUnlockedTastes});

class CUFSodaSellUnlockTasteByFormulaBatchStudy : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto formulas = param.RequireMemory<std::vector<Tid>>(role::FORMULA_TID_LIST);
    // With no formulas this is a success that doesn't even create the list of tastes.
    if (!formulas.empty()) UnlockTastesOf(param, formulas);
    return Success;
  }
};
COMPUTE_UNIT(CUFSodaSellUnlockTasteByFormulaBatchStudy,
             ComputeUnitCode::F_SODA_SELL_UNLOCK_TASTE_BY_FORMULA_BATCH_STUDY)
    .Uses({kUnlockedTastes});

// By the machine's tid: true once its formulas have been gone through.
constexpr Tid kMachinesTasted = DynamicPropertyCode::F_CAPSULE_SODA_TASTE_UNLOCK_STATE;

/// Once for each kind of machine, with the formulas that it can use by then.
class CUFSodaSellUnlockTasteBySodaMachine : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto machine = param.GetMemory<Ref<Resource>>(role::SODA_MACHINE_RESOURCE);
    // A second machine of the same kind has nothing to add, so it ends here, as does a run without
    // a machine.
    if (!machine || EntryOf(param.GetDynamicProperty<FlagMap>(kMachinesTasted), machine->Tid())) return Success;
    UnlockTastesOf(param, AvailableFormulas(param, machine->Tid()));
    // Set even if no formula was available. From then on this unit skips the kind, so a formula
    // that becomes usable later has to bring its taste through one of the study units.
    param.GetOrCreateDynamicProperty<FlagMap>(kMachinesTasted)->SetItem(machine->Tid(), true);
    return Success;
  }

  // Collects the formulas made on this machine whose condition is complete or over. One with a
  // study value below 1 is usable at once; the others must be among those studied.
  static std::vector<Tid> AvailableFormulas(const ComputeUnitParam& param, Tid machine) {
    const auto studied = param.GetDynamicProperty<IdList>(DynamicPropertyCode::G_STUDIED_CONVERSION_FORMULA);
    std::vector<Tid> formulas;
    for (const TwResourceConversionTable& formula : TwResourceConversionTable::Get()) {
      const auto info = CapsuleConversionFormulaInfoTable::Get(formula.tid);
      // Formulas without a capsule row belong to no machine and drop out before their condition is
      // looked at.
      if (!info || info->capsule != machine || !Tasks().IsCompleteOrOver(formula.condition)) continue;
      if (formula.study < 1 || Holds(studied, formula.tid)) formulas.push_back(formula.tid);
    }
    return formulas;
  }
};
COMPUTE_UNIT(CUFSodaSellUnlockTasteBySodaMachine, ComputeUnitCode::F_SODA_SELL_UNLOCK_TASTE_BY_SODA_MACHINE)
    .Uses({kUnlockedTastes, kMachinesTasted, DynamicPropertyCode::G_STUDIED_CONVERSION_FORMULA});

}  // namespace
}  // namespace rules::logic
