// Research that puts lasting buffs on buildings: items set into the slots of the cutting-edge technology, and the soda
// technologies. A building's upgrade flow gives it both sorts anew.
#include "orvanta/time/time.h"
#include "rules/logic/base/game_unit.h"
#include "rules/structure/records/player.h"
#include "rules/table/decoration.schema.h"
#include "rules/table/entities.schema.h"
#include "rules/table/soda_making.schema.h"

namespace rules::logic {
namespace {

using TechnologySlots = Dictionary<int64_t, DSCuttingEdgeTechnology>;

// An item is meant for one kind of building, and for one level of it if its entity_level is above
// 0; otherwise any level will do.
bool BuffItemAppliesTo(const BuffItemInfoTable& item, const Entity& building) {
  if (building.Tid() != item.entity) return false;
  return item.entity_level <= 0 ||
         ValueOf(building.GetDynamicProperty<Int64>(tarnwick::DynamicPropertyCode::LEVEL)) == item.entity_level;
}

// Judges the buildings by their level at the time of the call, so the result can change between
// two calls for the same item.
std::vector<Ref<Entity>> TargetsOfBuffItem(const BuffItemInfoTable& item) {
  std::vector<Ref<Entity>> buildings = TarnwickManager::Instance()->EntitiesOfKind(item.entity);
  std::erase_if(buildings, [&](const Ref<Entity>& building) { return !BuffItemAppliesTo(item, *building); });
  return buildings;
}

int64_t TechnologyBuffLife(Tid buffTid) {
  return Require(GetExternalAction<IBuff>(), "buff catalogue")->GetBuffLife(buffTid);
}

/// A property of the first entity of a kind, or none.
template <class T>
Ref<T> ResearchProperty(const ComputeUnitParam& param, Tid entityTid, Tid propertyId) {
  const std::vector<Ref<Entity>> entities = TarnwickManager::Instance()->EntitiesOfKind(entityTid);
  return entities.empty() ? nullptr : param.GetDynamicProperty<T>(entities.front(), propertyId);
}

}  // namespace

/// Sets an item into the requested slot. Each item can be in only one.
class CUFCuttingEdgeTechnologyAdd : public ComputeUnit {
  // Makes all its checks before the first change: a failure leaves both the slots and the
  // buildings as they were.
  Status Run(ComputeUnitParam& param) override {
    const int64_t index = param.RequireRequestParam<Int64>()->Value();
    // Slots are bounded by their count alone: one below 0 is as good as any.
    if (index >= ValueOf(param.GetDynamicProperty<Int64>(DynamicPropertyCode::SLOT_COUNT))) return Fail();
    const auto& item = RequireRow<BuffItemInfoTable>(param.GetMemory<Tid>(role::BUFF_ITEM_TID));
    const auto slots =
        param.GetOrCreateDynamicProperty<TechnologySlots>(DynamicPropertyCode::CUTTING_EDGE_TECHNOLOGY_MAP);
    // One pass checks both rules: the slot must be free, and no other slot may hold the item. A
    // taken slot is not overwritten; it has to be emptied first.
    for (const auto& [taken, slot] : slots) {
      if (taken == index || slot->Members().BuffItemTid->Value() == item.tid) return Fail();
    }

    const Ref<DSCuttingEdgeTechnology> slot = DSCuttingEdgeTechnology::New();
    slot->Members().Index->SetValue(index);
    slot->Members().BuffItemTid->SetValue(item.tid);
    // The upgrade unit below works out the remaining life from this time, so it must stay that of
    // the setting.
    slot->Members().SetTime->SetValue(Time::NowMillisecond());
    slots->SetItem(index, slot);

    const auto time = param.GetMemory<int64_t>(role::TIME);
    for (const Ref<Entity>& building : TargetsOfBuffItem(item)) {
      // A building that already has the buff keeps it as it is: it gets neither a second one nor a
      // longer life.
      if (building->FindBuff(item.buff)) continue;
      building->BuffList()->AddItem(Buff::New(item.buff, time, TechnologyBuffLife(item.buff)));
    }
    return Success;
  }
};
COMPUTE_UNIT(CUFCuttingEdgeTechnologyAdd, ComputeUnitCode::F_CUTTING_EDGE_TECHNOLOGY_ADD)
    .Uses({DynamicPropertyCode::SLOT_COUNT, DynamicPropertyCode::CUTTING_EDGE_TECHNOLOGY_MAP})
    .TakesRequestParam();

// Empties the slot, then takes the item's buff off the buildings it applies to now. An empty slot
// is a success, so a repeated request does no harm.
class CUFCuttingEdgeTechnologyRemove : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const int64_t index = param.RequireRequestParam<Int64>()->Value();
    const auto slots = param.GetDynamicProperty<TechnologySlots>(DynamicPropertyCode::CUTTING_EDGE_TECHNOLOGY_MAP);
    // Taken out before the item's row is looked up, so the slot becomes free even if that row no
    // longer exists.
    const Ref<DSCuttingEdgeTechnology> slot = slots ? slots->DelItem(index) : nullptr;
    if (!slot) return Success;
    const auto item = BuffItemInfoTable::Get(slot->Members().BuffItemTid->Value());
    if (!item) return Success;
    for (const Ref<Entity>& building : TargetsOfBuffItem(*item))
      building->BuffList()->DelItem(building->IndexOfBuff(item->buff));
    return Success;
  }
};
COMPUTE_UNIT(CUFCuttingEdgeTechnologyRemove, ComputeUnitCode::F_CUTTING_EDGE_TECHNOLOGY_REMOVE)
    .Uses({DynamicPropertyCode::CUTTING_EDGE_TECHNOLOGY_MAP})
    .TakesRequestParam();

/// Each buff gets the life that it has left since its item was set.
class CUBuffAddOnUpgradeByCuttingEdgeTechnology : public ComputeUnit {
  // Reads the slots from the research entity rather than from the upgraded building, which is the
  // flow's own entity and the only one to receive buffs here.
  Status Run(ComputeUnitParam& param) override {
    const auto time = param.GetMemory<int64_t>(role::TIME);
    const auto slots = ResearchProperty<TechnologySlots>(param, EntityCodeCode::CUTTING_EDGE_TECHNOLOGY,
                                                         DynamicPropertyCode::CUTTING_EDGE_TECHNOLOGY_MAP);
    if (!slots) return Success;
    for (const auto& [index, slot] : slots) {
      const auto item = BuffItemInfoTable::Get(slot->Members().BuffItemTid->Value());
      if (!item || !BuffItemAppliesTo(*item, *param.entity)) continue;
      // Full life less the time since the setting, in ms: a life of 10000 set at 1000 has 10000 +
      // 1000 - 4000 = 7000 left at 4000. From 11000 on nothing is left, and the buff is not added.
      const int64_t life = SaturatingAdd(TechnologyBuffLife(item->buff), slot->Members().SetTime->Value() - time);
      if (life > 0) param.entity->BuffList()->AddItem(Buff::New(item->buff, time, life));
    }
    return Success;
  }
};
COMPUTE_UNIT(CUBuffAddOnUpgradeByCuttingEdgeTechnology,
             ComputeUnitCode::F_BUFF_ADD_ON_UPGRADE_BY_CUTTING_EDGE_TECHNOLOGY);

// Gives the building the buffs of each unlocked soda technology that targets its kind. Unlike
// those of the slots, they start now with their full life, since no time of unlocking is read.
class CUBuffAddOnUpgradeByTechnology : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const int64_t now = Time::NowMillisecond();
    const auto unlocked =
        ResearchProperty<List<Int64>>(param, EntityCodeCode::SODA, DynamicPropertyCode::SODA_RESEARCH_UNLOCK_LIST);
    for (const Tid technologyTid : ToPlain(unlocked)) {
      const auto technology = SodaTechnologyTable::Get(technologyTid);
      // Unlocked technologies without a row are skipped, so one of them doesn't keep the building
      // from the buffs of the rest.
      if (!technology || !technology->buff_target_entities.Contains(param.entity->Tid())) continue;
      for (const Tid buffTid : technology->buff) {
        // A buff whose life is 0 is left out; any other value is passed on unchanged.
        if (const int64_t life = TechnologyBuffLife(buffTid))
          param.entity->BuffList()->AddItem(Buff::New(buffTid, now, life));
      }
    }
    return Success;
  }
};
COMPUTE_UNIT(CUBuffAddOnUpgradeByTechnology, ComputeUnitCode::BUFF_ADD_ON_UPGRADE_BY_TECHNOLOGY);

}  // namespace rules::logic
