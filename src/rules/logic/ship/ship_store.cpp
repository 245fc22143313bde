// Buying ships at the dock. The units stage the price, and the flow's later steps take it.
#include "rules/logic/ship/ship_store.h"

#include "rules/logic/base/common_steps.h"
#include "rules/table/counters.schema.h"
#include "rules/table/ships.schema.h"
#include "rules/zendik_sdk/reporter/progress_reporters.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"

namespace rules::logic {

// Sells ships against an allowance kept for each model. Grants tied to an island raise the
// allowances, and the two buying units read them before they record ownership. Both units then use
// one booking helper, which counts the purchase, hands over the price package and leaves the model
// in the flow's memory. A main ship is owned once and goes into a list, while modules are counted
// per model, so that their price can depend on how many the player has.
Tid ModuleShipPrice(const ShipModuleInfoTable& module, int64_t ordinal) {
  if (module.input.empty()) return 0;
  int tier = 0;
  int64_t highest = 0;
  // The thresholds need no order, since each is compared with the highest one reached so far. With
  // counts {1, 3, 5} and ordinal 4, the loop takes 1, then 3, and skips 5, which leaves tier 1. If
  // none is reached, tier stays 0 and the first package applies.
  for (int i = 0; i < module.count.Count(); ++i) {
    if (module.count[i] < highest || module.count[i] > ordinal) continue;
    highest = module.count[i];
    tier = i;
  }
  return module.input[std::min(tier, module.input.Count() - 1)];
}

namespace {

/// How many of each model the player may own.
constexpr Tid kShipAllowances = DynamicPropertyCode::F_DOCK_SHIP_MAX_COUNT_MAP;

int64_t AllowanceFor(const ComputeUnitParam& param, Tid model) { return CountIn(param, kShipAllowances, model); }

// Checks nothing itself, so callers must have passed their own checks and recorded the ship first.
void BookShipPurchase(ComputeUnitParam& param, Tid model, Tid price) {
  Counters().Add(CounterTypeCode::BUY_SHIP_COUNT, 1, nullptr, {model});
  CUResourcePackageParse::HandleByPackageTid(param, price, /*toResource=*/false);
  param.SetMemory(role::SHIP_TID, model);
}

class CUFShipStoreAddMaxCanBuyCount : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto island = param.GetMemory<Tid>(role::ISLAND_TID);
    if (island == 0) return Fail();
    const auto granted = ShipAddByIslandTable::Get(island);
    // An island that grants no ships is no error, and the flow goes on.
    if (!granted || granted->ship.empty()) return Success;

    const auto allowances = param.GetOrCreateDynamicProperty<Counts>(kShipAllowances);
    // The two columns are read in pairs: count[i] is added to what ship[i] already allows.
    for (int i = 0; i < granted->ship.Count(); ++i) AddToEntry(*allowances, granted->ship[i], granted->count[i]);
    return Success;
  }
};
COMPUTE_UNIT(CUFShipStoreAddMaxCanBuyCount, ComputeUnitCode::F_SHIP_STORE_ADD_MAX_CAN_BUY_COUNT)
    .Uses({kShipAllowances});

class CUFShipStoreBuyMainShip : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto model = param.GetMemory<Tid>(role::SHIP_TID_TO_BUY);
    if (model == 0) return Fail();
    const auto ship = ShipInfoTable::Get(model);
    const auto mainShip = ShipMainInfoTable::Get(model);
    if (!ship || !mainShip) return Refuse(role::SHIP_TID_INVALID);
    if (!IsConditionOver(ship->condition)) return Fail();
    if (Holds(param.GetDynamicProperty<IdList>(DynamicPropertyCode::F_DOCK_OWNED_MAINSHIP_LIST), model)) {
      return Refuse(role::SHIP_HAVE_BOUGHT);
    }
    // Any allowance above none will do, since the check on owned ships already limits the player
    // to one of each model.
    if (AllowanceFor(param, model) == 0) return Fail();

    // Made with the first ship bought, and not by a refusal.
    param.GetOrCreateDynamicProperty<IdList>(DynamicPropertyCode::F_DOCK_OWNED_MAINSHIP_LIST)
        ->AddItem(Int64::New(model));
    BookShipPurchase(param, model, mainShip->input);
    return Success;
  }
};
COMPUTE_UNIT(CUFShipStoreBuyMainShip, ComputeUnitCode::F_SHIP_STORE_BUY_MAINSHIP)
    .Uses({kShipAllowances, DynamicPropertyCode::F_DOCK_OWNED_MAINSHIP_LIST});

class CUFShipStoreBuyModuleShip : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const int64_t kInvalid = ErrorId(role::SHIP_TID_INVALID);
    const Tid model = param.RequireRequestParam<Int64>(kInvalid)->Value();
    const auto ship = ShipInfoTable::Get(model);
    const auto module = ShipModuleInfoTable::Get(model);
    if (!ship || !module) return Fail(kInvalid);
    if (!IsConditionOver(ship->condition)) return Fail();
    const auto owned = param.GetOrCreateDynamicProperty<Counts>(DynamicPropertyCode::F_DOCK_OWNED_MODULESHIP_MAP);
    // A model's count is there from its first try, bought or not.
    if (!owned->ContainsKey(model)) owned->SetItem(model, int64_t{0});
    // Which purchase of this model it would be. With 2 owned it is 3, which an allowance of 3
    // admits and one of 2 does not. The same number then becomes the new count and picks the
    // price.
    const int64_t ordinal = EntryOf(owned, model) + 1;
    if (ordinal > AllowanceFor(param, model)) return Fail();

    owned->SetItem(model, ordinal);
    BookShipPurchase(param, model, ModuleShipPrice(*module, ordinal));
    ReportOnSuccess<ShipModuleLayoutEventReporter>(
        {.eventType = ShipModuleLayoutEventReporter::EventType::Buy, .shipId = model});
    return Success;
  }
};
COMPUTE_UNIT(CUFShipStoreBuyModuleShip, ComputeUnitCode::F_SHIP_STORE_BUY_MODULESHIP)
    .Uses({kShipAllowances, DynamicPropertyCode::F_DOCK_OWNED_MODULESHIP_MAP})
    .TakesRequestParam();

}  // namespace
}  // namespace rules::logic
