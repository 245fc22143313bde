// A capsule is a building in the form of a resource, which a static formula makes.
#include "rules/logic/base/game_unit.h"
#include "rules/logic/resource/unlock.h"
#include "rules/table/capsule.schema.h"
#include "rules/table/crafting.schema.h"
#include "rules/zendik_sdk/reporter/building_reporters.h"
#include "tarnwick/compute_unit/formula/formula_book.h"

namespace rules::logic {
namespace {

// Lets a capsule pass only on the entity whose uid it carries in its ENTITY_UID extra. A flow
// without a resource in memory passes too.
class CUFCapsuleCheckResourceBindEntity : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto capsule = Read<Ref<Resource>>(param, role::RESOURCE);
    if (!capsule) return Success;
    const Uid bound = ValueOf(Cast<Int64>(capsule->GetExtra(tarnwick::ResourcePropertyCode::ENTITY_UID)));
    return SucceedIf(bound == param.entity->Uid());
  }
};
COMPUTE_UNIT(CUFCapsuleCheckResourceBindEntity, ComputeUnitCode::F_CAPSULE_CHECK_RESOURCE_BIND_ENTITY);

/// A formula's own limit, and what the player has raised it by.
int64_t CapsuleLimit(const ComputeUnitParam& param, Tid formulaTid, int64_t CapsuleFormulaInfoTable::* limit,
                     Tid raises) {
  // The member pointer picks the column, so that the count and the level check share this sum. A
  // row limit of 5 raised by 3 gives 8; without a row the raises alone count, here 3. The sum
  // stops at the largest value and does not wrap around to a negative limit.
  const RowPtr<CapsuleFormulaInfoTable> row = CapsuleFormulaInfoTable::Get(formulaTid);
  return SaturatingAdd(row ? (*row).*limit : 0, CountIn(param, raises, formulaTid));
}

/// Also counts the production.
class CUFCapsuleProduceCountLimitCheck : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const Tid formulaTid = Read<Tid>(param, role::FORMULA_ID);
    const int64_t produced = CountIn(param, DynamicPropertyCode::F_CAPSULE_COUNT_MAP, formulaTid);
    const int64_t limit = CapsuleLimit(param, formulaTid, &CapsuleFormulaInfoTable::max_count,
                                       DynamicPropertyCode::F_CAPSULE_MAX_COUNT_MAP);
    // With a limit of 8, a player who has produced 7 passes and is stored with 8; the next attempt
    // is refused.
    if (produced >= limit) return Refuse(role::COUNT_LIMIT);
    param.GetOrCreateDynamicProperty<Counts>(DynamicPropertyCode::F_CAPSULE_COUNT_MAP)
        ->SetItem(formulaTid, produced + 1);
    return Success;
  }
};
COMPUTE_UNIT(CUFCapsuleProduceCountLimitCheck, ComputeUnitCode::F_CAPSULE_PRODUCE_COUNT_LIMIT_CHECK)
    .Uses({DynamicPropertyCode::F_CAPSULE_COUNT_MAP, DynamicPropertyCode::F_CAPSULE_MAX_COUNT_MAP});

// Finds the formula that makes the capsule and compares the level in memory with that formula's
// limit. A level equal to the limit still passes.
class CUFCapsuleLevelLimitCheck : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    // The index is built on the first run and then kept in the unit, so later runs only look it
    // up.
    if (m_CapsuleFormulaMap.Empty()) IndexFormulas();
    const Tid given = Read<Tid>(param, role::CAPSULE_ID);
    // An id with a row in CapsuleMapTable stands for the capsule named there; an id without one is
    // taken as the capsule itself.
    const RowPtr<CapsuleMapTable> mapped = CapsuleMapTable::Get(given);
    const Tid* formulaTid = m_CapsuleFormulaMap.Find(mapped ? mapped->capsule : given);
    // No static formula makes this resource, so there is no limit to compare with.
    if (!formulaTid) return Fail();
    const int64_t limit = CapsuleLimit(param, *formulaTid, &CapsuleFormulaInfoTable::max_level,
                                       DynamicPropertyCode::F_CAPSULE_MAX_LEVEL_MAP);
    return Read<int64_t>(param, role::LEVEL) <= limit ? Success : Refuse(role::LEVEL_LIMIT);
  }

  void IndexFormulas() {
    for (const TwResourceComposeStaticTable& formula : TwResourceComposeStaticTable::Get()) {
      // Table order decides which formula wins: a later one with the same target is logged and
      // left out. The loop covers each static formula, so targets that are not capsules are
      // indexed and checked for duplicates as well.
      if (m_CapsuleFormulaMap.TryAdd(formula.target, formula.tid)) continue;
      Log::Error("有两个配方生成胶囊资源[{0}]！", ResourceName(formula.target));
    }
  }

  /// The first formula that makes each resource.
  OrderedMap<Tid, Tid> m_CapsuleFormulaMap;
};
COMPUTE_UNIT(CUFCapsuleLevelLimitCheck, ComputeUnitCode::F_CAPSULE_LEVEL_LIMIT_CHECK)
    .Uses({DynamicPropertyCode::F_CAPSULE_MAX_LEVEL_MAP});

/// The first time for each kind of capsule, unlocks what the player can already make with it.
class CUFCapsuleUnlockResource : public CUResourceUnlock {
  Status Run(ComputeUnitParam& param) override {
    const auto capsule = Read<Ref<Resource>>(param, role::RSOURCE);
    if (!capsule) return Success;
    const auto done =
        param.GetOrCreateDynamicProperty<Dictionary<Tid, Boolean>>(DynamicPropertyCode::F_CAPSULE_UNLOCKED_STATE);
    if (ValueOf(done->GetItem(capsule->Tid()))) return Success;
    // The kind is marked whatever the formulas yield at this moment. A formula that is studied, or
    // whose conditions are met, only later is not picked up by this unit, because the check above
    // then returns early.
    done->SetItem(capsule->Tid(), true);
    return Unlock(param, ProductsOf(param, capsule->Tid()));
  }

  // Gathers the targets of static formulas and the products of conversions in one set, so a
  // resource that several formulas make is unlocked once.
  static std::vector<Tid> ProductsOf(const ComputeUnitParam& param, Tid capsuleTid) {
    // A formula counts when its info row names this capsule, its conditions are met, and it either
    // needs no study (`study` of 0 or less) or is listed as studied. The parameters are generic
    // because the two kinds of formula have different row types, and each kind has its own list of
    // studied formulas.
    const auto canMake = [&](const auto& formula, auto info, Tid studied) {
      return info && info->capsule == capsuleTid && AreConditionsMet(formula.condition.ToVector()) &&
             (formula.study <= 0 || IsListedIn(param, studied, formula.tid));
    };
    OrderedSet<Tid> products;
    for (const TwResourceComposeStaticTable& formula : TwResourceComposeStaticTable::Get()) {
      const auto info = CapsuleStaticFormulaInfoTable::Get(formula.tid);
      if (canMake(formula, info, DynamicPropertyCode::G_STUDIED_STATIC_FORMULA)) products.Add(formula.target);
    }
    for (const TwResourceConversionTable& formula : TwResourceConversionTable::Get()) {
      const auto info = CapsuleConversionFormulaInfoTable::Get(formula.tid);
      if (!canMake(formula, info, DynamicPropertyCode::G_STUDIED_CONVERSION_FORMULA)) continue;
      // A conversion can have several products, where a static formula has the one target.
      for (const Tid tid : ConversionProducts(formula.tid)) products.Add(tid);
    }
    return products.Keys();
  }
};
COMPUTE_UNIT(CUFCapsuleUnlockResource, ComputeUnitCode::F_CAPSULE_UNLOCK_RESOURCE)
    .Uses(CUResourceUnlock::UnlockProperties())
    .Uses({DynamicPropertyCode::F_CAPSULE_UNLOCKED_STATE, DynamicPropertyCode::G_STUDIED_STATIC_FORMULA,
           DynamicPropertyCode::G_STUDIED_CONVERSION_FORMULA});

// Reports the finished capsule. Unlike the units above that let a flow without a resource pass,
// this one requires it.
class CUFCapsuleProduceForSdk : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const Tid capsuleTid = RequireInput<Ref<Resource>>(param, role::RESOURCE)->Tid();
    ReportOnSuccess<BuildingEventReporter>({BuildingEventReporter::EventType::Capsule, capsuleTid});
    return Success;
  }
};
COMPUTE_UNIT(CUFCapsuleProduceForSdk, ComputeUnitCode::F_CAPSULE_PRODUCE_FOR_SDK);

}  // namespace
}  // namespace rules::logic
