/*
 * Keeps two lists of tids as dynamic properties, unlocked and waiting, and moves tids from one to
 * the other. Each unit works out which tids to ask for, from memory, static configuration or what
 * a formula makes, and passes them to Unlock as targets. UnlockResource then looks at the tid's
 * rule: while a condition is still locked the tid waits, and otherwise it is unlocked and its
 * follow-ons are tried. Nothing scans the waiting list, so a waiting tid moves on only when an
 * unlocked one names it or when it is asked for again.
 */
#include "rules/logic/resource/unlock.h"

#include "rules/logic/base/game_unit.h"
#include "rules/table/resource.schema.h"
#include "tarnwick/external_action/formula_catalogues.h"

namespace rules::logic {

std::vector<Tid> CUResourceUnlock::UnlockProperties() {
  return {DynamicPropertyCode::G_UNLOCKED_RESOURCES, DynamicPropertyCode::G_WAIT_UNLOCK_RESOURCES};
}

void CUResourceUnlock::UnlockResource(ComputeUnitParam& param, Tid tid, bool isTarget) {
  // An unknown tid returns before the lists are fetched, so it does not even create them.
  if (!ResourceTable::Get(tid)) return;
  const auto unlocked = param.GetOrCreateDynamicProperty<List<Int64>>(DynamicPropertyCode::G_UNLOCKED_RESOURCES);
  const auto waiting = param.GetOrCreateDynamicProperty<List<Int64>>(DynamicPropertyCode::G_WAIT_UNLOCK_RESOURCES);
  // Negative when the tid is not waiting. The index stays good down to DelItem, since the one
  // AddItem on this list is followed by a return.
  const int place = waiting->GetItemIndexByValue(tid);
  if (!isTarget && place < 0) return;

  const RowPtr<ResourceUnlockTable> rule = ResourceUnlockTable::Get(tid);
  const auto isUnlocked = [&](Tid other) { return unlocked->GetItemIndexByValue(other) >= 0; };
  // A tid without a rule, or with an empty list of conditions, passes at once. With conditions 11
  // and 12 and only 11 unlocked, it goes to the waiting list; unlocking 12 later tries it again if
  // 12 names it as a follow-on.
  if (rule && !std::ranges::all_of(rule->condition_resources, isUnlocked)) {
    // A tid that is already waiting is not added a second time.
    if (place < 0) waiting->AddItem(Int64::New(tid));
    return;
  }
  // An unlocked tid is not listed twice, but the run goes on, so asking for it again still gives
  // its waiting follow-ons another try.
  if (!isUnlocked(tid)) unlocked->AddItem(Int64::New(tid));
  // Leaving the waiting list first is what ends a cycle of follow-ons.
  waiting->DelItem(place);
  if (!rule) return;
  for (const Tid next : rule->next_resources) UnlockResource(param, next, /*isTarget=*/false);
}

// Succeeds whatever becomes of each tid: one that was put on the waiting list, or that has no row,
// does not stop the flow.
ComputeUnit::Status CUResourceUnlock::Unlock(ComputeUnitParam& param, const std::vector<Tid>& resourceTides) {
  for (const Tid tid : resourceTides) UnlockResource(param, tid, /*isTarget=*/true);
  return Success;
}

std::vector<Tid> ConversionProducts(Tid formulaTid) {
  IResourceConversion* catalogue = GetExternalAction<IResourceConversion>();
  const Tid packageTid = catalogue ? catalogue->GetOutput(formulaTid) : 0;
  // The keys alone are returned, so how many of each product the package holds does not matter.
  return packageTid != 0 ? Inventory().ParsePackageResourceCount(packageTid).Keys() : std::vector<Tid>();
}

namespace {

class CUResourceUnlockByResourceTid : public CUResourceUnlock {
  Status Run(ComputeUnitParam& param) override { return Unlock(param, Read<std::vector<Tid>>(param, role::TID_LIST)); }
};
COMPUTE_UNIT(CUResourceUnlockByResourceTid, ComputeUnitCode::RESOURCE_UNLOCK_BY_RESOURCE_TID)
    .Uses(CUResourceUnlock::UnlockProperties());

class CUResourceUnlockByEntityConfig : public CUResourceUnlock {
  Status Run(ComputeUnitParam& param) override {
    const auto tids = param.GetStaticValue<std::vector<Tid>>(Slot(role::RESOURCE_TID_LIST).id);
    // Only a missing list is refused. One that is present but empty unlocks nothing and succeeds.
    return tids ? Unlock(param, *tids) : Refuse(role::RESOURCE_LIST_NOT_EXIST);
  }
};
COMPUTE_UNIT(CUResourceUnlockByEntityConfig, ComputeUnitCode::RESOURCE_UNLOCK_BY_ENTITY_CONFIG)
    .Uses(CUResourceUnlock::UnlockProperties());

/// Unless the formula makes a capsule, or the inventory has no rules to tell.
class CUResourceUnlockByStaticFormulaStudy : public CUResourceUnlock {
  Status Run(ComputeUnitParam& param) override {
    const Tid formulaTid = Read<Tid>(param, role::FORMULA_TID);
    if (formulaTid == 0) return Refuse(role::FORMULA_ID_NOT_EXIST);
    IResourceComposeStatic* catalogue = GetExternalAction<IResourceComposeStatic>();
    const Tid product = catalogue ? catalogue->GetResource(formulaTid) : 0;
    // Without the inventory's rules a product cannot be told from a capsule, so nothing is unlocked.
    const auto rules = ResourceManager::ExternalAction();
    return !rules || rules->IsResourceType(product, ResourceTypeCode::CAPSULE) ? Success : Unlock(param, {product});
  }
};
COMPUTE_UNIT(CUResourceUnlockByStaticFormulaStudy, ComputeUnitCode::RESOURCE_UNLOCK_BY_STATIC_FORMULA_STUDY)
    .Uses(CUResourceUnlock::UnlockProperties());

class CUResourceUnlockByConversionFormulaStudy : public CUResourceUnlock {
  Status Run(ComputeUnitParam& param) override {
    const Tid formulaTid = Read<Tid>(param, role::FORMULA_TID);
    // Only a zero formula is refused; one with no known products succeeds and unlocks nothing.
    return formulaTid == 0 ? Refuse(role::FORMULA_ID_NOT_EXIST) : Unlock(param, ConversionProducts(formulaTid));
  }
};
COMPUTE_UNIT(CUResourceUnlockByConversionFormulaStudy, ComputeUnitCode::RESOURCE_UNLOCK_BY_CONVERSION_FORMULA_STUDY)
    .Uses(CUResourceUnlock::UnlockProperties());

class CUResourceUnlockByConversionFormulaBatchStudy : public CUResourceUnlock {
  Status Run(ComputeUnitParam& param) override {
    // A set, so a product that several formulas share is asked for once.
    OrderedSet<Tid> products;
    for (const Tid formulaTid : RequireInput<std::vector<Tid>>(param, role::FORMULA_TID_LIST)) {
      for (const Tid tid : ConversionProducts(formulaTid)) products.Add(tid);
    }
    return Unlock(param, products.Keys());
  }
};
COMPUTE_UNIT(CUResourceUnlockByConversionFormulaBatchStudy,
             ComputeUnitCode::RESOURCE_UNLOCK_BY_CONVERSION_FORMULA_BATCH_STUDY)
    .Uses(CUResourceUnlock::UnlockProperties());

}  // namespace
}  // namespace rules::logic
