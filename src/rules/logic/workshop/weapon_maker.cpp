// A making is Input, Output and Success, with the flow's other steps between them. The maker's current task is the
// formula under way.
#include "rules/logic/base/game_unit.h"
#include "rules/table/counters.schema.h"
#include "rules/table/entities.schema.h"
#include "rules/table/resource.schema.h"
#include "rules/table/workshop.schema.h"
#include "tarnwick/compute_unit/base/held_amount.h"
#include "tarnwick/external_action/formula_catalogues.h"

namespace rules::logic {
namespace {

// Ties the steps of a making together. Input sets it and fails while it is present, Output
// requires it and leaves it in place, and Success deletes it, which frees the maker for the next
// making.
constexpr Tid kMakingId = tarnwick::DynamicPropertyCode::QUEUE_CURRENT_TASK;
constexpr Tid kStaminaId = DynamicPropertyCode::F_WEAPON_MAKER_STAMINA;
constexpr Tid kWeaponExpId = DynamicPropertyCode::F_WEAPON_MAKER_EXP;

IResourceComposeStatic& WeaponCatalogue() {
  return *Require(GetExternalAction<IResourceComposeStatic>(), "formula catalogue");
}

bool IsWeaponFormula(Tid formula) { return WeaponCatalogue().GetEntity(formula) == EntityCodeCode::WEAPON_MAKER; }

void GainWeaponExp(ComputeUnitParam& param, int64_t gain) {
  const Ref<Int64> exp = param.GetOrCreateDynamicProperty<Int64>(kWeaponExpId);
  exp->SetValue(SaturatingAdd(exp->Value(), gain));
}

class CUFWeaponMakerUnlockFormula : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto formula = param.GetMemory<Tid>(role::FORMULA);
    // Comes before the row is required, so a formula of another machine ends in a plain failure.
    if (!IsWeaponFormula(formula)) return Fail();
    GainWeaponExp(param, RequireRow<WeaponFormulaTable>(formula).add_exp_by_unlock);
    return Success;
  }
};
COMPUTE_UNIT(CUFWeaponMakerUnlockFormula, ComputeUnitCode::F_WEAPON_MAKER_UNLOCK_FORMULA).Uses({kWeaponExpId});

/// Leaves the taking of what is fed to a later step.
class CUFWeaponMakerIncreaseStamina : public ComputeUnit {
  // Adds everything up first and writes once at the end, so a bad entry fails the run before the
  // stamina has changed.
  Status Run(ComputeUnitParam& param) override {
    const auto stamina = param.GetDynamicProperty<Int64>(kStaminaId);
    if (!stamina) return Success;
    const auto most = param.RequireStaticValue<int64_t>(role::MAX_STAMINA);
    const auto fed = param.RequireMemory<CountMap>(role::UID_COUNT_MAP);
    const auto container = param.RequireStaticValue<Tid>(role::CONTAINER);
    // A full maker refuses food. Below the maximum, overshoot is accepted and cut off: 90 of 100
    // plus two foods of 20 makes 130, which is stored as 100.
    if (stamina->Value() >= most) return Fail();

    int64_t total = stamina->Value();
    for (const auto& [uid, count] : fed) {
      const Ref<Resource> food = Inventory().GetResourceFromContainer(uid, container);
      // A negative count would lower the total. A count of 0 passes and adds nothing.
      if (!food || count < 0) return Fail();
      // Food without a row in this table adds no stamina, but does not fail the feeding.
      if (const auto row = ResourceExtensionForWeaponMakerTable::Get(food->Tid()))
        total = SaturatingAdd(total, SaturatingMultiply(count, row->stamina));
    }
    stamina->SetValue(std::min(total, most));
    return Success;
  }
};
COMPUTE_UNIT(CUFWeaponMakerIncreaseStamina, ComputeUnitCode::F_WEAPON_MAKER_INCREASE_STAMINA).Uses({kStaminaId});

class CUFWeaponMakerInput : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto formula = param.GetMemory<Tid>(role::FORMULA);
    if (param.GetDynamicProperty(kMakingId) || !IsWeaponFormula(formula)) return Fail();
    const auto cost = param.RequireStaticValue<int64_t>(role::STAMINA_COST);
    const auto stamina = param.GetDynamicProperty<Int64>(kStaminaId);
    // With too little stamina the run ends here with its own reason, before any material is staged
    // or the making is recorded.
    if (!TakeIfHeld(stamina, cost)) return Refuse(role::STAMINA_LIMIT);

    StageMaterials(param, formula);
    param.SetDynamicProperty(kMakingId, formula);
    return Success;
  }

  /// The first making of a formula costs no currency.
  static void StageMaterials(ComputeUnitParam& param, Tid formula) {
    // The counter is raised by CUFWeaponMakerSuccess, so only finished makings count.
    const bool madeBefore = TimesMade(formula) > 0;
    for (const auto& [tid, count] : Inventory().ParsePackageResourceCount(WeaponCatalogue().GetInput(formula))) {
      // Other materials are staged in full for each making, the first included. The buff applies
      // to currency alone.
      if (!IsCurrency(tid)) {
        StageCount(param, tid, count);
      } else if (madeBefore) {
        StageCount(param, tid, TarnwickBuffSettlement::CalcBuffEffectValue(param, BuffTypeCode::CURRENCY_INPUT, count));
      }
    }
  }

  static int64_t TimesMade(Tid formula) {
    // The braces pass the one formula as a list of length 1. An index of 0 means that there is no
    // counter, and the formula then counts as never made.
    const Tid counter = CounterIndexTable::Get(CounterTypeCode::MAKE_WEAPON_FORMULA_TIMES, {&formula, 1});
    return counter == 0 ? 0 : Counters().ReadCounter(counter).value_or(0);
  }
};
COMPUTE_UNIT(CUFWeaponMakerInput, ComputeUnitCode::F_WEAPON_MAKER_INPUT).Uses({kMakingId, kStaminaId});

class CUFWeaponMakerOutput : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const Tid making = param.RequireDynamicProperty<Int64>(kMakingId)->Value();
    IResourceComposeStatic& catalogue = WeaponCatalogue();
    const auto& formula = RequireRow<WeaponFormulaTable>(making);
    // A row without qualities has one fixed weapon, which the catalogue names. Otherwise the
    // weapon is drawn by weight.
    const Tid target = formula.quality.empty() ? catalogue.GetResource(formula.tid) : CalcTarget(param, formula);
    const Ref<Resource> weapon = RequireNewResource(target);
    constexpr Tid kDurability = tarnwick::ResourcePropertyCode::DURABILITY;
    const int64_t durability = ValueOf(Cast<Int64>(weapon->GetExtra(kDurability)));
    // The buff works on the durability that the new weapon came with, and is stored before the
    // weapon is staged.
    weapon->SetExtra(kDurability, TarnwickBuffSettlement::CalcBuffEffectValue(
                                      param, BuffTypeCode::WEAPON_MAKER_DURABILITY, durability));
    StageResources(param, {weapon});
    return Success;
  }

  /// Draws the weapon of normal, middle or high quality; 0 when the row does not allow that.
  static Tid CalcTarget(const ComputeUnitParam& param, const WeaponFormulaTable& formula) {
    // The weights are read by position, 0 for normal, 1 for middle and 2 for high, so three are
    // needed.
    if (formula.weight.size() < 3) {
      Log::Error("配置不允许");
      return 0;
    }
    int64_t total = 0;
    for (const int64_t weight : formula.weight) total = SaturatingAdd(total, weight);
    // Keeps the division below from a total of zero or less.
    if (total < 1) return 0;

    // Turns a weight into its share of the total and then applies the buff. Weights 70, 20 and 10
    // give 0.2 for middle and 0.1 for high before buffs; without the cast, the integer division
    // would give 0 for both.
    const auto buffedChance = [&](int quality, int64_t buffType) {
      return TarnwickBuffSettlement::CalcBuffEffectValue(param, buffType,
                                                         static_cast<double>(formula.weight[quality]) / total);
    };
    const int quality =
        DrawQuality(buffedChance(1, BuffTypeCode::MIDDLE_QUALITY), buffedChance(2, BuffTypeCode::HIGH_QUALITY));
    // The quality is also the position in the resource list. A list too short for the drawn
    // quality gives 0.
    return quality < formula.resource.Count() ? formula.resource[quality] : 0;
  }

  /// Normal quality gets what the others leave.
  static int DrawQuality(double middle, double high) {
    std::array chances{1 - high - middle, middle, high};
    // Buffs can push the two chances past 1 together. Normal then gets 0 and the others are scaled
    // to fill the range: middle 0.9 and high 0.6 become 0.6 and 0.4.
    if (chances[0] < 0) chances = {0, middle / (high + middle), high / (high + middle)};
    // A generator of its own for the draw, seeded with the clock's ticks.
    const double draw = Random::SeededByLocalTicks().Fraction();
    // Walks the running sum until it passes the draw. With chances 0.7, 0.2 and 0.1, a draw of
    // 0.65 is normal, 0.85 middle and 0.95 high. The strict comparison means that a quality with
    // chance 0 is not picked, even by a draw of 0.
    double reach = 0;
    for (int quality = 0; quality < std::ssize(chances); ++quality) {
      reach += chances[quality];
      if (draw < reach) return quality;
    }
    // Reached when rounding leaves the sum slightly below 1 and the draw falls above it.
    return 0;
  }
};
COMPUTE_UNIT(CUFWeaponMakerOutput, ComputeUnitCode::F_WEAPON_MAKER_OUTPUT).Uses({kMakingId});

class CUFWeaponMakerSuccess : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto making = param.GetDynamicProperty<Int64>(kMakingId);
    // With no making under way there is nothing to reward, so a repeated run adds neither
    // experience nor a count.
    if (!making) return Success;
    GainWeaponExp(param, RequireRow<WeaponFormulaTable>(making->Value()).add_exp_by_produce);
    Counters().Add(CounterTypeCode::MAKE_WEAPON_FORMULA_TIMES, 1, {}, {making->Value()});
    // Deleted last, because the experience and the counter both need the formula it holds.
    param.DeleteDynamicProperty(kMakingId);
    return Success;
  }
};
COMPUTE_UNIT(CUFWeaponMakerSuccess, ComputeUnitCode::F_WEAPON_MAKER_SUCCESS).Uses({kMakingId, kWeaponExpId});

}  // namespace
}  // namespace rules::logic
