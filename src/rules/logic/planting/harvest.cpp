/*
 * Turns a planted seed into the packages of its sprite and stores what they yield, counts harvests
 * that build up over time, and prices an insect's work on a seed. The units do not call one
 * another; they meet in the run's memory, the dynamic properties and the flow's window. One unit
 * sets the harvest count outright from the seed's row, while another adds to that same property as
 * time passes.
 */
#include "rules/logic/planting/harvest.h"

#include "rules/logic/planting/crop.h"
#include "rules/structure/records/creatures.h"
#include "rules/table/automation.schema.h"
#include "rules/table/container.schema.h"
#include "rules/table/resource.schema.h"
#include "rules/table/sprites.schema.h"
#include "rules/zendik_sdk/reporter/farming_reporters.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"

namespace rules::logic {

const FightSpriteTable& CropOfSeed(Tid seedTid) {
  const auto seed = SeedInfoTable::Get(seedTid);
  return RequireRow<FightSpriteTable>(seed ? seed->plant_sprite : 0);
}

bool StoreHarvest(ComputeUnitParam& param, const FightSpriteTable& crop, Tid containerTid) {
  for (const Tid packageTid : crop.package) CUResourcePackageParse::HandleByPackageTid(param, packageTid, false);
  // The yield is taken before the run's list and count map are cleared, and both are cleared
  // before delivery, or the same resources would stay on the run as well as go to the container.
  ResourceArray yield = StagedOutput(*param.flowRunning);
  param.flowRunning->ResourceList()->Clear();
  param.flowRunning->ResourceTidCountMap()->Clear();
  return DeliverResources(param, containerTid, std::move(yield));
}

/// Turns the crop into resources. Only grass and forced harvests are stored here: the rest is the server's to drop, and
/// this unit passes just its check run. What is bound for the backpack is left to others altogether.
class CUFPlantingResourceDrop : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const Tid seedTid = PlantedSeedTid(param);
    const auto containerTid = param.GetMemory<Tid>(role::RES_CONTAINER_TID);
    if (containerTid != ResourceContainerCode::BACKPACK && !Drop(param, seedTid, containerTid)) return Fail();

    const bool giant = ValueOf(param.GetDynamicProperty<Boolean>(DynamicPropertyCode::PLANTING_GIGANTISM));
    ReportOnSuccessUnlessOffline<PlantingEventReporter>({PlantingEventReporter::EventType::Harvest, seedTid, giant});
    return Success;
  }

  static bool Drop(ComputeUnitParam& param, Tid seedTid, Tid containerTid) {
    if (!Inventory().GetResourceContainer(containerTid)) ThrowMissingInStep("container [{0}]", containerTid);
    const FightSpriteTable& crop = CropOfSeed(seedTid);
    if (!param.GetMemory<bool>(role::FORCE_STORE) && !IsGrass(crop.tid))
      return TarnwickManager::Instance()->CheckState();
    return StoreHarvest(param, crop, containerTid);
  }

  static bool IsGrass(Tid spriteTid) {
    const auto sprite = SpriteTable::Get(spriteTid);
    // Grass needs a row for its type too; without one the crop is treated like the rest and is
    // stored only when forced.
    return sprite && sprite->type == SpriteTypeCode::GRASS && SpriteTypeTable::Get(sprite->type);
  }
};
COMPUTE_UNIT(CUFPlantingResourceDrop, ComputeUnitCode::F_PLANTING_RESOURCE_DROP)
    .Uses({DynamicPropertyCode::PLANTING_SEED_TID, DynamicPropertyCode::PLANTING_GIGANTISM});

// Overwrites the harvest count with the seed's figure, whatever it was before. The seed comes from
// the run's memory, not from the property for the planted one.
class CUFPlantingSetSeedHarvestTimes : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto seedTid = param.GetMemory<Tid>(role::SEED_TID);
    param.SetDynamicProperty(DynamicPropertyCode::PLATFORM_HARVEST_TIMES,
                             RequireRow<SeedInfoTable>(seedTid).harvest_times);
    return Success;
  }
};
COMPUTE_UNIT(CUFPlantingSetSeedHarvestTimes, ComputeUnitCode::F_PLANTING_SET_SEED_HARVEST_TIMES)
    .Uses({DynamicPropertyCode::PLATFORM_HARVEST_TIMES});

/// Adds a harvest for each time gap, up to a maximum, and always waits for the next whole one. The margin is the
/// fraction of that which has already grown.
class CUFPlantingEverCalculateHarvestCount : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto most = param.RequireStaticValue<int64_t>(role::MAX_COUNT);
    const double gap = param.RequireStaticValue<int64_t>(role::TIME_GAP) * 1000.0;
    const FlowRunning& wait = *param.flowRunning;
    if (ValueOf(param.GetDynamicProperty<Boolean>(DynamicPropertyCode::STOP_CALCULATE_HARVEST_COUNT))) {
      // A start time of 0 means that no wait is open. Once counting is allowed again, the next run
      // just opens one, so the stopped time yields nothing.
      wait.StartTime()->SetValue(0);
      wait.Duration()->SetValue(0);
      param.SetDynamicProperty(DynamicPropertyCode::HARVEST_COUNT_MARGIN, 0.0);
      return Success;
    }
    const Ref<Int64> harvests = param.GetOrCreateDynamicProperty<Int64>(DynamicPropertyCode::PLATFORM_HARVEST_TIMES);
    if (harvests->Value() >= most) return Success;
    if (gap <= 0) ThrowMissingInStep("a time gap above 0");

    double margin = ValueOf(param.GetDynamicProperty<Double>(DynamicPropertyCode::HARVEST_COUNT_MARGIN));
    bool overflowed = false;
    if (wait.StartTime()->Value() != 0) {
      // With a gap of 60 s, a margin of 0.25 and 90 s gone by, the margin comes to 1.75: one
      // harvest is added, 0.75 is kept, and the next wait is 15 s. Skipped time is included, and
      // zeroed below so that it counts once.
      margin += (param.nowMillisecond + wait.SkipDuration()->Value() - wait.StartTime()->Value()) / gap;
      // If the clock has gone back, the margin can fall below 0. No harvest is taken away then;
      // the next wait grows longer than one gap instead.
      const int64_t grown = std::max<int64_t>(FloorToInt64(margin), 0);
      margin -= grown;
      // Filling up exactly is no overflow. At 3 of 5, two grown harvests give 5, keep the margin
      // and return Running; three also give 5, but store a margin of 0 and return Success.
      overflowed = grown > SaturatingSubtract(most, harvests->Value());
      harvests->SetValue(overflowed ? most : SaturatingAdd(harvests->Value(), grown));
      param.SetDynamicProperty(DynamicPropertyCode::HARVEST_COUNT_MARGIN, overflowed ? 0.0 : margin);
      wait.SkipDuration()->SetValue(0);
    }
    wait.StartTime()->SetValue(param.nowMillisecond);
    // Rounded up, so that the wait does not end a fraction of a millisecond before the harvest is
    // whole.
    wait.Duration()->SetValue(CeilToInt64((1 - margin) * gap));
    return overflowed ? Success : Running;
  }
};
COMPUTE_UNIT(CUFPlantingEverCalculateHarvestCount, ComputeUnitCode::F_PLANTING_EVER_CALCULATE_HARVEST_COUNT)
    .Uses({DynamicPropertyCode::STOP_CALCULATE_HARVEST_COUNT, DynamicPropertyCode::HARVEST_COUNT_MARGIN,
           DynamicPropertyCode::PLATFORM_HARVEST_TIMES});

/// What it costs an insect to sow or to harvest a seed, whichever is its work.
class CUFPlantingGetWorkPointAndEnergySpentForPlanting : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto insect = param.RequireMemory<Ref<Resource>>(role::INSECT_RES);
    const auto work = As<DSInsectWorkData>(insect->GetExtra(ResourcePropertyCode::INSECT_WORK_DATA));
    const Tid workType = work ? work->Members().WorkTypeTid->Value() : 0;
    const bool sows = workType == AutomationTaskTypeCode::INSECT_PLANT;
    if (!sows && workType != AutomationTaskTypeCode::INSECT_HARVEST) return Fail();

    const auto seedTid = param.GetMemory<Tid>(role::SEED_TID);
    const auto rows = WorkInfoForResourceLevelTable::Get();
    const auto row =
        std::ranges::find(rows, RequireRow<ResourceTable>(seedTid).level, &WorkInfoForResourceLevelTable::level);
    if (row == rows.end()) return Fail();
    const double points = sows ? row->work_point_for_planting : row->work_point_for_harvest;
    const double energy = sows ? row->energy_spent_for_planting : row->energy_spent_for_harvest;
    // One zero is enough to fail: 5 points with 0 energy is no valid price. Memory is written only
    // after both have passed, so a failed run leaves neither figure behind.
    if (points == 0 || energy == 0) return Fail();

    param.SetMemory(role::WORK_POINT, points);
    param.SetMemory(role::ENERGY_SPENT, energy);
    return Success;
  }
};
COMPUTE_UNIT(CUFPlantingGetWorkPointAndEnergySpentForPlanting,
             ComputeUnitCode::F_PLANTING_GET_WORK_POINT_AND_ENERGY_SPENT_FOR_PLANTING);

}  // namespace rules::logic
