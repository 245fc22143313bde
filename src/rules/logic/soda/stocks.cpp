// Where soda is kept: a building's preserve, a machine's energy, and the player's bag.
#include "rules/logic/base/game_unit.h"
#include "rules/table/column_of.h"
#include "rules/table/counters.schema.h"
#include "rules/table/soda_making.schema.h"
#include "tarnwick/compute_unit/base/held_amount.h"
#include "tarnwick/compute_unit/buff/buff_units.h"

namespace rules::logic {
namespace {

/// Fills the preserve by the hour. It waits from one whole unit to the next, and is done when the preserve is full.
class CUFSodaCalculateOriginSodaOutput : public ComputeUnit {
  // Each run credits the time since the last one, then sets the wait to end when the next whole
  // unit is due. With 120 an hour, 45 s is worth 45,000 / 3,600,000 * 120 = 1.5 units: 1 goes into
  // the preserve, 0.5 stays as margin, and the next wait is 0.5 / 120 of an hour, or 15,000 ms.
  Status Run(ComputeUnitParam& param) override {
    const auto most = param.RequireStaticValue<int64_t>(role::PRESERVE_AMOUNT_MAX);
    const auto perHour = param.RequireStaticValue<int64_t>(role::OUTPUT_SPEED);
    const auto preserve = param.GetOrCreateDynamicProperty<Int64>(DynamicPropertyCode::SODA_PRESERVE_AMOUNT);
    if (preserve->Value() == most) return Success;
    if (perHour <= 0) ThrowMissingInStep("positive output speed");

    const FlowRunning& wait = *param.flowRunning;
    // The part of a unit earned in earlier runs. The preserve holds whole units only, so without
    // it each run would lose its fraction.
    double margin = ValueOf(param.GetDynamicProperty<Double>(DynamicPropertyCode::SODA_LAST_OUTPUT_MARGIN));
    bool full = false;
    // A start time of 0 means that no wait has begun yet, so there is no time to credit and the
    // run only sets up the first wait.
    if (const int64_t start = wait.StartTime()->Value(); start != 0) {
      margin += SaturatingAdd(param.nowMillisecond - start, wait.SkipDuration()->Value()) / 3'600'000.0 * perHour;
      if (const double whole = std::floor(margin); whole >= 1) {
        const double total = whole + preserve->Value();
        full = total >= most;
        preserve->SetValue(std::min(most, ToInt64(total)));
        margin -= whole;
      }
      // Written even when no whole unit was reached, because the start time moves on below and the
      // time just credited survives only here. A full preserve drops the fraction.
      param.SetDynamicProperty(DynamicPropertyCode::SODA_LAST_OUTPUT_MARGIN, full ? 0.0 : margin);
      // The skipped time is now in the margin; left in place, it would be credited again in the
      // next run.
      wait.SkipDuration()->SetValue(0);
    }
    wait.StartTime()->SetValue(param.nowMillisecond);
    // The margin is below 1 here, so the wait is positive. Rounding up keeps it from ending a
    // fraction of a millisecond before the unit is due.
    wait.Duration()->SetValue(CeilToInt64((1 - margin) / perHour * 3600 * 1000));
    return full ? Success : Running;
  }
};
COMPUTE_UNIT(CUFSodaCalculateOriginSodaOutput, ComputeUnitCode::F_SODA_CALCULATE_ORIGIN_SODA_OUTPUT)
    .Uses({DynamicPropertyCode::SODA_PRESERVE_AMOUNT, DynamicPropertyCode::SODA_LAST_OUTPUT_MARGIN});

// Turns the listed resources into soda for the preserve, at the rate in each one's row of
// CoreSodaSupplyTable. It only reads the stacks and does not take them.
class CUFSodaAddCoreSodaByResources : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto most = param.RequireStaticValue<int64_t>(role::PRESERVE_AMOUNT_MAX);
    const auto preserve = param.GetOrCreateDynamicProperty<Int64>(DynamicPropertyCode::SODA_PRESERVE_AMOUNT);
    // Comes before the list is read, so a full preserve succeeds even with an empty list.
    if (preserve->Value() >= most) return Success;
    const auto stacks = param.GetMemory<ResourceArray>(role::RES_LIST);
    if (stacks.empty()) return Fail();

    // Summed apart from the property, which is written once after the loop, so a stack without a
    // row leaves the preserve as it was.
    int64_t total = preserve->Value();
    for (const Ref<Resource>& stack : stacks) {
      const int64_t each = RequireRow<CoreSodaSupplyTable>(stack->Tid()).core_soda_add_count;
      total = SaturatingAdd(total, SaturatingMultiply(each, stack->Count()));
    }
    // What exceeds the maximum is lost: 3 resources worth 20 each bring 950 to 1,000, not 1,010,
    // if the maximum is 1,000.
    preserve->SetValue(std::min(total, most));
    return Success;
  }
};
COMPUTE_UNIT(CUFSodaAddCoreSodaByResources, ComputeUnitCode::F_SODA_ADD_CORE_SODA_BY_RESOURCES)
    .Uses({DynamicPropertyCode::SODA_PRESERVE_AMOUNT});

/// A negative amount, such as the surplus of an overfull bag, goes back into the preserve.
class CUFSodaCost : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto amount = param.GetMemory<int64_t>(role::AMOUNT_TO_COST);
    const auto preserve = param.GetOrCreateDynamicProperty<Int64>(DynamicPropertyCode::SODA_PRESERVE_AMOUNT);
    return TakeIfHeld(preserve, amount) ? Success : Refuse(role::SODA_NOT_ENOUGH);
  }
};
COMPUTE_UNIT(CUFSodaCost, ComputeUnitCode::F_SODA_COST).Uses({DynamicPropertyCode::SODA_PRESERVE_AMOUNT});

/// Adds the energy of one soda, however large the stack.
class CUFSodaEnergyAddBySoda : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto most = param.RequireStaticValue<int64_t>(role::MAX_VALUE);
    const auto soda = param.RequireMemory<Ref<Resource>>(role::RESOURCE);
    const int64_t gain = ColumnOf(&SodaWikiTable::energy_amount, soda->Tid());
    const auto energy = param.GetOrCreateDynamicProperty<Int64>(DynamicPropertyCode::SODA_ENERGY);
    // A machine near its maximum still succeeds and loses the rest: 90 and a gain of 30 make 100
    // if that is the maximum.
    energy->SetValue(std::min(SaturatingAdd(energy->Value(), gain), most));
    return Success;
  }
};
COMPUTE_UNIT(CUFSodaEnergyAddBySoda, ComputeUnitCode::F_SODA_ENERGY_ADD_BY_SODA)
    .Uses({DynamicPropertyCode::SODA_ENERGY});

/// A machine that has an owner runs for free.
class CUFSodaEnergyCostByConfig : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    // The owner must still exist as an entity, or the step fails. The machine's own energy is
    // neither read nor lowered.
    if (const Uid owner = param.entity->Owner()->Value(); owner != 0)
      return TarnwickManager::Instance()->GetEntity(owner) ? Success : Fail();
    const auto cost = param.RequireStaticValue<int64_t>(role::VALUE);
    const auto energy = param.GetDynamicProperty<Int64>(DynamicPropertyCode::SODA_ENERGY);
    return TakeIfHeld(energy, cost) ? Success : Refuse(role::SODA_ENERGY_NOT_ENOUGH);
  }
};
COMPUTE_UNIT(CUFSodaEnergyCostByConfig, ComputeUnitCode::F_SODA_ENERGY_COST_BY_CONFIG)
    .Uses({DynamicPropertyCode::SODA_ENERGY});

/// Outputs what went in, which is negative when the bag held more than its capacity.
class CUFSodaFillBag : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    auto amount = param.GetMemory<int64_t>(role::TOTAL_SODA);
    // Leaves before ADD_SODA is set and before the fill is counted.
    if (amount == 0) return Success;
    const auto bag = param.RequireDynamicProperty<Int64>(DynamicPropertyCode::G_SODA_FOR_BAG);
    const Tid bagKind = ValueOf(param.GetDynamicProperty<Int64>(DynamicPropertyCode::G_SODA_CAPACITY_ID_FOR_BAG));
    // A capacity of 0 sets no limit. With a capacity of 100, a bag of 90 offered 30 takes 10,
    // while a bag of 120 offered 30 gets -20 and comes down to 100.
    if (const int64_t capacity = ColumnOf(&BagSodaCapacityTable::capacity, bagKind); capacity > 0)
      amount = std::min(amount, capacity - bag->Value());

    bag->SetValue(SaturatingAdd(bag->Value(), amount));
    param.SetMemory(role::ADD_SODA, amount);
    // Counts fills, not soda, and so includes one that the capacity cut to 0 or below.
    Counters().Add(CounterTypeCode::BAG_SODA_ADD_TIMES, 1);
    return Success;
  }
};
COMPUTE_UNIT(CUFSodaFillBag, ComputeUnitCode::F_SODA_FILL_BAG)
    .Uses({DynamicPropertyCode::G_SODA_FOR_BAG, DynamicPropertyCode::G_SODA_CAPACITY_ID_FOR_BAG});

// Gives the buffs of the soda in RESOURCE. The base class does the giving; this class supplies the
// list of buffs and turns away a soda that has none.
class CUFSodaBuffAdd : public CUBuffAdd {
 public:
 private:
  Status Run(ComputeUnitParam& param) override {
    // Checked ahead of the base class's run, so that the refusal can name the soda.
    if (BuffTides(param).empty()) return Refuse(role::NOT_BE_USED_FOR_BUFF, ResourceName(SodaTid(param)));
    return CUBuffAdd::Run(param);
  }

  std::vector<Tid> BuffTides(ComputeUnitParam& param) const override {
    return ColumnOf(&SodaWikiTable::buff, SodaTid(param)).ToVector();
  }

  // Shared by the check and the list, so both speak of the same soda.
  static Tid SodaTid(const ComputeUnitParam& param) {
    return param.RequireMemory<Ref<Resource>>(role::RESOURCE)->Tid();
  }
};
COMPUTE_UNIT(CUFSodaBuffAdd, ComputeUnitCode::F_SODA_BUFF_ADD);

/// Has no effect on the client.
class CUFSodaLifeAbilityStudy : public ComputeUnit {
  // Succeeds without reading or writing anything, so that a flow containing this step can go on.
  Status Run(ComputeUnitParam&) override { return Success; }
};
COMPUTE_UNIT(CUFSodaLifeAbilityStudy, ComputeUnitCode::F_SODA_LIFE_ABILITY_STUDY);

}  // namespace
}  // namespace rules::logic
