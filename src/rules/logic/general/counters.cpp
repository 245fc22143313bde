// Units that tell the task counters what the player has done.
#include "rules/logic/general/counters.h"

#include "rules/logic/base/game_unit.h"
#include "rules/table/counters.schema.h"
#include "rules/table/crafting.schema.h"
#include "rules/table/resource.schema.h"
#include "rules/zendik_sdk/reporter/farming_reporters.h"
#include "rules/zendik_sdk/reporter/soda_reporters.h"

namespace rules::logic {
namespace {

// Does nothing when there is no task counter manager, so a unit that counts through here still
// succeeds. The extension types narrow the count to one subject, such as {shipTid}; left empty, it
// goes to the counter type as a whole.
void AddToCounter(Tid counterType, int64_t value, ExtTypes extTypes = {}) {
  if (const auto counters = TaskCounterManager::Instance()) counters->Add(counterType, value, {}, std::move(extTypes));
}

// Both the counter and the amount come from the flow. Neither is checked here, so a zero or
// negative amount is passed on as it is.
class CUFCounterAdd : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    AddToCounter(Read<Tid>(param, role::COUNTER_TYPE), Read<int64_t>(param, role::ADD_VALUE));
    return Success;
  }
};
COMPUTE_UNIT(CUFCounterAdd, ComputeUnitCode::F_COUNTER_ADD);

class CUFCounterSetMax : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const Tid counterType = Read<Tid>(param, role::COUNTER_TYPE);
    // VALUE is read only once a manager is found; without one the unit succeeds and changes
    // nothing.
    if (TaskCounterManager::Instance()) Counters().SetMax(counterType, Read<int64_t>(param, role::VALUE));
    return Success;
  }
};
COMPUTE_UNIT(CUFCounterSetMax, ComputeUnitCode::F_COUNTER_SET_MAX);

// Serves the counters that go up by 1 per run and need no input from the flow. The counter is
// fixed when the unit is declared, so another of this kind takes one more declaration below and no
// new class.
class CountOnce : public ComputeUnit {
 public:
  explicit CountOnce(Tid counterType) : m_CounterType(counterType) {}

 private:
  Status Run(ComputeUnitParam&) override {
    AddToCounter(m_CounterType, 1);
    return Success;
  }

  const Tid m_CounterType;
};

ON_LOAD(CountOnceUnits) {
  DeclareUnit<CountOnce>("CUFCounterForCollectWater", ComputeUnitCode::F_COUNTER_FOR_COLLECT_WATER,
                         CounterTypeCode::WATER_COLLECT_TIMES);
  DeclareUnit<CountOnce>("CUFCounterForExpressOrderFlushTimes",
                         ComputeUnitCode::F_COUNTER_FOR_EXPRESS_ORDER_FLUSH_TIMES,
                         CounterTypeCode::EXPRESS_ORDER_FLUSH_TIMES);
}

class CUFCounterForDisplayShip : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const Tid shipTid = Read<Tid>(param, role::SHIP_TID);
    // Tids start at 1 here: a lower one fails the unit before anything is counted.
    if (shipTid < 1) return Fail();
    AddToCounter(CounterTypeCode::DISPLAY_SHIP_COUNT, 1, {shipTid});
    return Success;
  }
};
COMPUTE_UNIT(CUFCounterForDisplayShip, ComputeUnitCode::F_COUNTER_FOR_DISPLAY_SHIP);

class CUFCounterForEquipTool : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const Ref<Resource> tool =
        Inventory().GetResourceFromContainer(Read<Uid>(param, role::UID), Read<Tid>(param, role::CONTAINER_TID));
    // A tool that is not in the container is looked up as tid 0. Where that finds no row, the
    // counts by type are skipped and the unit goes on.
    if (const RowPtr<ResourceTable> row = ResourceTable::Get(tool ? tool->Tid() : 0)) {
      // A tool of types {3, 5} adds 1 for type 3 and 1 for type 5, but still only 1 to EQUIP_TOOL
      // below.
      for (const Tid type : row->type) AddToCounter(CounterTypeCode::EQUIP_TOOL_TYPE, 1, {type});
    }
    // Stands outside the test, so the equipping counts even when the tool or its row was not
    // found.
    AddToCounter(CounterTypeCode::EQUIP_TOOL, 1);
    return Success;
  }
};
COMPUTE_UNIT(CUFCounterForEquipTool, ComputeUnitCode::F_COUNTER_FOR_EQUIP_TOOL);

class CUFCounterForHarvest : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    // A giant harvest goes into both counters, so the giant ones are a part of the total: ten
    // harvests with two giants give 10 and 2.
    if (ValueOf(param.GetDynamicProperty<Boolean>(DynamicPropertyCode::PLANTING_GIGANTISM))) {
      AddToCounter(CounterTypeCode::PLANTATION_TOTAL_GIGANTISM_HARVEST_TIMES, 1);
    }
    AddToCounter(CounterTypeCode::PLANTATION_TOTAL_HARVEST_TIMES, 1);
    return Success;
  }
};
COMPUTE_UNIT(CUFCounterForHarvest, ComputeUnitCode::F_COUNTER_FOR_HARVEST)
    .Uses({DynamicPropertyCode::PLANTING_GIGANTISM});

class CUFCounterForInsectWorkCount : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    // The entity's tid comes first and the work type second. A reader of this counter has to give
    // the two in the same order.
    AddToCounter(CounterTypeCode::INSECT_WORK_COUNT_FOR_SPECIFIED_ENTITY_AND_WORK, 1,
                 {param.entity->Tid(), Read<Tid>(param, role::WORK_TYPE)});
    return Success;
  }
};
COMPUTE_UNIT(CUFCounterForInsectWorkCount, ComputeUnitCode::F_COUNTER_FOR_INSECT_WORK_COUNT);

class CUFCounterForMakeResourceComposeStaticFormulaTimes : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    // The row must exist before anything is counted, so a tid without a formula never reaches the
    // counter.
    const auto& formula = RequireRow<TwResourceComposeStaticTable>(Read<Tid>(param, role::FORMULA));
    AddToCounter(CounterTypeCode::MAKE_RESOURCE_COMPOSE_STATIC_FORMULA_TIMES, 1, {formula.tid});
    return Success;
  }
};
COMPUTE_UNIT(CUFCounterForMakeResourceComposeStaticFormulaTimes,
             ComputeUnitCode::F_COUNTER_FOR_MAKE_RESOURCE_COMPOSE_STATIC_FORMULA_TIMES);

class CUFCounterForMakeSpecifiedTypeResource : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    // Adds 1 for each type of the resource, however many were made: types {2, 7} give two counts,
    // and a resource without types gives none.
    for (const Tid type : RequireRow<ResourceTable>(Read<Tid>(param, role::RES_TID)).type) {
      AddToCounter(CounterTypeCode::MAKE_SPECIFIED_TYPE_RESOURCE_COUNT, 1, {type});
    }
    return Success;
  }
};
COMPUTE_UNIT(CUFCounterForMakeSpecifiedTypeResource, ComputeUnitCode::F_COUNTER_FOR_MAKE_SPECIFIED_TYPE_RESOURCE_COUNT);

class CUFCounterForSeedPacketUpgrade : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto level = Read<int64_t>(param, role::LEVEL);
    // A level is a state and not an event, so it is kept as a maximum and not added up. The report
    // below goes out whether or not the maximum rose.
    Counters().SetMax(CounterTypeCode::SEED_PACKET_MAX_LEVEL, level);
    ReportOnSuccess<SeedPacketUpgradeEventReport>({.level = level});
    return Success;
  }
};
COMPUTE_UNIT(CUFCounterForSeedPacketUpgrade, ComputeUnitCode::F_COUNTER_FOR_SEED_PACKET_UPGRADE);

class CUFCounterForSodaMakeTimes : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const Tid sodaTid = Read<Tid>(param, role::SODA_TID);
    if (sodaTid < 1) return Fail();
    // One run stands for one soda. Going through the shared function, and not straight to the
    // counter, keeps the count of varieties right.
    AddCountForNormalSoda(sodaTid, 1);
    return Success;
  }
};
COMPUTE_UNIT(CUFCounterForSodaMakeTimes, ComputeUnitCode::F_COUNTER_FOR_SODA_MAKE_TIMES);

class CUFCounterForUseSodaOnBag : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const Tid sodaTid = Read<Tid>(param, role::SODA_TID);
    if (sodaTid < 1) return Fail();
    ReportOnSuccess<SodaUseEventReport>({.value = Read<int64_t>(param, role::VALUE), .sodaId = sodaTid});
    // Counts the use as 1 whatever VALUE is; the amount itself goes only into the report.
    AddToCounter(CounterTypeCode::BAG_SODA_ADD, 1, {sodaTid});
    return Success;
  }
};
COMPUTE_UNIT(CUFCounterForUseSodaOnBag, ComputeUnitCode::F_COUNTER_FOR_USE_SODA_ON_BAG);

}  // namespace

// Needs the catalogue to find the counters that follow this soda. With no catalogue, or no such
// counter, neither the soda nor its variety is counted.
void AddCountForNormalSoda(Tid sodaTid, int64_t count) {
  const auto catalogue = TaskCounterManager::ExternalAction();
  if (!catalogue) return;
  const std::vector<Tid> counters = catalogue->GetCountersByType(CounterTypeCode::MAKE_NORMAL_SODA, {sodaTid});
  if (counters.empty()) return;
  // Has to come before the soda is added below, since a count of 0 is what marks a new variety. A
  // first call with 3 finds 0, adds one variety and then 3 sodas; a second with 2 finds 3 and adds
  // just the sodas. Only the first counter found is asked.
  if (ValueOf(Counters().GetCounter(counters.front())) == 0) {
    AddToCounter(CounterTypeCode::MAKE_NORMAL_SODA_VARIETIES_COUNT, 1);
  }
  AddToCounter(CounterTypeCode::MAKE_NORMAL_SODA, count, {sodaTid});
}

}  // namespace rules::logic
