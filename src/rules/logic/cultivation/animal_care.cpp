// What the player does with an animal. Taking the egg or the feed, and delivering what is claimed, are other steps.
#include "rules/logic/cultivation/animal_care.h"

#include "rules/logic/cultivation/animal_progress.h"
#include "rules/table/counters.schema.h"
#include "rules/table/food.schema.h"

namespace rules::logic {

// Writes the fields a new egg needs and leaves the rest as DSAnimal::New() made them. The caller
// adds it to the farm's map, so nothing changes on the farm here.
Ref<DSAnimal> CUFCultivatePrimaryAddAnimal::AnimInit(Uid animalUid, Uid entityUid, Tid animalTid, int64_t slotId) {
  const auto& kind = RequireRow<CultivatePrimaryAnimalInfoTable>(animalTid);
  const Ref<DSAnimal> animal = DSAnimal::New();
  // The reference is const, but the fields are handles: SetValue through them changes the animal
  // itself.
  const DSAnimalData& egg = animal->Members();
  egg.Slot->SetValue(slotId);
  egg.Tid->SetValue(animalTid);
  egg.Uid->SetValue(animalUid);
  egg.Owner->SetValue(entityUid);
  // Not the shared generator: each egg seeds its own from the clock, so eggs laid within one tick live alike. The
  // table's bounds are 32-bit.
  Random random = Random::SeededByLocalTicks();
  // This is the whole length of life, not what remains. AnimalProgress::Age counts Life up towards
  // it.
  egg.LifeInit->SetValue(random.Int32(static_cast<int32_t>(kind.life_min), static_cast<int32_t>(kind.life_max) + 1));
  // The egg starts as incubating even on a farm without the needed gear; the first advance then
  // moves it to INCUBATE_PAUSE_STATE.
  egg.State->SetValue(CultivateAnimalStateCode::INCUBATE_STATE);
  return animal;
}

// Stops at the first rule broken, so one call logs at most one message. A kind without a row fails
// too.
bool CUFCultivatePrimaryAddAnimal::CheckAnimalConfig(Tid animalTid) {
  const auto refuse = [&](std::string_view message) {
    Log::Error(message, animalTid);
    return false;
  };
  // Counts the sorts in a package, not the amounts: ten of one resource is still one sort.
  const auto sortsIn = [](Tid packageTid) {
    return ResourceManager::Instance()->ParsePackageResourceCount(packageTid).Size();
  };
  const auto kind = CultivatePrimaryAnimalInfoTable::Get(animalTid);
  if (!kind) return refuse("未找到表格信息 tid:{0}");
  // The normal output must exist, so an empty package fails here, while the two checks below let
  // one pass.
  if (sortsIn(kind->normal_output) != 1) return refuse("养殖物配置普通产出资源种类数量不为1 {0}");
  if (sortsIn(kind->dirty_output) > 1) return refuse("养殖物配置副产出资源种类数量大于1 {0}");
  if (sortsIn(kind->special_output) > 1) return refuse("养殖物配置特殊产出资源种类数量大于1 {0}");
  return true;
}

// All refusals come before the first write, so a refused egg leaves the farm as it was.
ComputeUnit::Status CUFCultivatePrimaryAddAnimal::Run(ComputeUnitParam& param) {
  const auto slotCount = param.RequireStaticValue<int64_t>(role::SLOT_COUNT_MAX);
  const auto slot = param.GetMemory<int64_t>(role::SLOT_ID);
  // Slots count from 0: with four slots, 0 to 3 are valid. A dead animal still occupies its slot
  // until it is removed.
  if (slot < 0 || slot >= slotCount || AnimalInSlot(param, slot)) return Refuse(role::SLOT_ID_INVALID);
  const auto eggTid = param.GetMemory<Tid>(role::EGG_TID);
  const auto kind = CultivatePrimaryAnimalInfoTable::Get(eggTid);
  if (!kind) return Refuse(role::ANIMAL_TID_INVALID, eggTid);

  const std::vector<Tid> counters = Require(TaskCounterManager::ExternalAction(), "the counter catalogue")
                                        ->GetCountersByType(CounterTypeCode::CULTIVATION_ANIMAL_ADD_COUNT, {});
  // The uid is built from this counter, so without one the step throws instead of refusing.
  if (counters.empty()) ThrowMissingInStep("a counter of type [{0}]", CounterTypeCode::CULTIVATION_ANIMAL_ADD_COUNT);
  // The counter is only read here. An unset one gives uid 1, and one that stands at 7 gives 8.
  const Ref<DSAnimal> egg =
      AnimInit(Counters().ReadCounter(counters.front()).value_or(0) + 1, param.entity->Uid(), eggTid, slot);

  // Buffs on what the egg needs become a head start.
  const double need = kind->incubate_value;
  // The goal stays the table's incubate_value, so a changed need is expressed in the starting
  // value. If buffs turn a need of 1000 into 800, the egg starts at 200 and has 800 to go; if they
  // turn it into 1100, it starts at -100.
  egg->Members().IncubateValue->SetValue(
      need - TarnwickBuffSettlement::CalcBuffEffectValue(param, tarnwick::BuffTypeCode::STATIC_PROPERTY, need));
  // The first egg creates the map. A farm without one passed the slot check above as having every
  // slot free.
  param.GetOrCreateDynamicProperty<AnimalMap>(DynamicPropertyCode::CULTIVATE_SLOT_ANIMAL_MAP)->SetItem(slot, egg);
  return Success;
}
COMPUTE_UNIT(CUFCultivatePrimaryAddAnimal, ComputeUnitCode::F_CULTIVATE_PRIMARY_ADD_ANIMAL)
    .Uses({DynamicPropertyCode::CULTIVATE_SLOT_ANIMAL_MAP});

/// In whatever state the animal is. One that had starved resumes in the farm's next step.
class CUFCultivatePrimaryFeedAnimal : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto animal = AnimalInSlot(param, param.GetMemory<int64_t>(role::SLOT_ID));
    if (!animal) return Refuse(role::SLOT_ID_INVALID);
    const auto feed = FeedInfoTable::Get(param.GetMemory<Tid>(role::FOOD_TID));
    if (!feed) return Refuse(role::FOOD_TID_INVALID);
    const auto& kind = RequireRow<CultivatePrimaryAnimalInfoTable>(animal->Members().Tid->Value());
    // Feed is matched by its type, not its tid, so feeds of one type suit the same kinds.
    if (!kind.eat_feed_type.Contains(feed->type)) return Refuse(role::FEED_TYPE_NOT_MATCH);

    const Ref<Double>& satiety = animal->Members().SatietyValue;
    // Satiety beyond the maximum is lost: 90 plus 30 with a maximum of 100 gives 100. The state is
    // left alone; AdvanceAdult decides whether the animal resumes.
    satiety->SetValue(std::min<double>(satiety->Value() + feed->add_satiety, kind.satiety_value_max));
    Counters().Add(CounterTypeCode::CULTIVATION_ANIMAL_FEED_TIMES, 1);
    return Success;
  }
};
COMPUTE_UNIT(CUFCultivatePrimaryFeedAnimal, ComputeUnitCode::F_CULTIVATE_PRIMARY_FEED_ANIMAL)
    .Uses({DynamicPropertyCode::CULTIVATE_SLOT_ANIMAL_MAP});

/// Stages all that an animal holds, be it dead.
class CUFCultivatePrimaryClaimOutput : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto animal = AnimalInSlot(param, param.GetMemory<int64_t>(role::SLOT_ID));
    if (!animal) return Fail();
    const auto& held = animal->Members().OutputTidCountMap;
    for (const auto& [tid, count] : held) StageCount(param, tid, count->Value());
    // Must follow the staging loop, which reads these counts. Emptying the map also makes room, so
    // an animal paused for being full can produce again.
    held->Clear();
    Counters().Add(CounterTypeCode::CULTIVATION_ANIMAL_CLAIM_TIMES, 1);
    return Success;
  }
};
COMPUTE_UNIT(CUFCultivatePrimaryClaimOutput, ComputeUnitCode::F_CULTIVATE_PRIMARY_CLAIM_TARGET_SLOT_OUTPUT)
    .Uses({DynamicPropertyCode::CULTIVATE_SLOT_ANIMAL_MAP});

// Removes an animal in any state. Its unclaimed output is part of its record and goes with it, so
// a flow that wants to keep that output must claim first.
class CUFCultivatePrimaryRemoveAnimal : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto slot = param.GetMemory<int64_t>(role::SLOT_ID);
    if (slot < 0) return Refuse(role::SLOT_ID_INVALID);
    // Looks the map up without creating it; a farm that has none counts as success.
    if (const auto animals = param.GetDynamicProperty<AnimalMap>(DynamicPropertyCode::CULTIVATE_SLOT_ANIMAL_MAP))
      animals->DelItem(slot);
    return Success;
  }
};
COMPUTE_UNIT(CUFCultivatePrimaryRemoveAnimal, ComputeUnitCode::F_CULTIVATE_PRIMARY_REMOVE_ANIMAL)
    .Uses({DynamicPropertyCode::CULTIVATE_SLOT_ANIMAL_MAP});

}  // namespace rules::logic
