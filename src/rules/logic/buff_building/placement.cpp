// Keeps the buffs right as buildings and their targets are put down, picked up and moved. Of the shown buildings of one
// kind and owner, only one gives.
#include "rules/logic/base/game_unit.h"
#include "rules/logic/buff_building/granting.h"

namespace rules::logic {
namespace {

// An empty result means that no other building competes with this one for the right to give.
// Hidden buildings and those of other owners don't count.
std::vector<Ref<Entity>> OtherShownOfKind(const Entity& building) {
  std::vector<Ref<Entity>> others = TarnwickManager::Instance()->EntitiesOfKind(building.Tid());
  std::erase_if(others, [&](const Ref<Entity>& other) {
    return other->Uid() == building.Uid() || other->Owner()->Value() != building.Owner()->Value() ||
           !IsShownInScene(*other);
  });
  return others;
}

/// Any kind may be a buff building, so this looks at every entity.
std::vector<Ref<Entity>> ShownAround(const Entity& target) {
  std::vector<Ref<Entity>> shown = TarnwickManager::Instance()->GetEntities()->Values();
  // CanBuff rejects the target's own kind, so the target itself is never in the result.
  std::erase_if(shown, [&](const Ref<Entity>& other) { return !CanBuff(*other, target) || !IsShownInScene(*other); });
  return shown;
}

/// The first with the smallest time stamp; none if none has one.
Ref<Entity> EarliestBuilding(const std::vector<Ref<Entity>>& buildings) {
  Ref<Entity> earliest;
  int64_t earliestTime = 0;
  for (const Ref<Entity>& building : buildings) {
    const auto time = building->GetDynamicProperty<Int64>(DynamicPropertyCode::F_BUFF_BUILDING_TIME);
    // Testing `earliest` lets the first stamp in whatever its value, and `>=` keeps the earlier of
    // two equals: for stamps none, 50, 30, 30 the third building wins.
    if (!time || (earliest && time->Value() >= earliestTime)) continue;
    earliest = building;
    earliestTime = time->Value();
  }
  return earliest;
}

/// Of a building other than the flow's entity.
Ref<List<Int64>> GetOrCreateActiveList(const Entity& building) {
  Ref<List<Int64>> list = building.GetDynamicProperty<List<Int64>>(kActiveListId);
  if (!list) building.DynamicPropertyMap()->SetItem(kActiveListId, list = List<Int64>::New());
  return list;
}

// While another building of its kind and owner is shown, this one gives nothing. It can still take
// over later, when CUFBuffBuildingPickUpHandleBuff chooses a successor.
class CUFBuffBuildingPutHandleBuff : public ComputeUnit {
 public:
  Status Run(ComputeUnitParam& param) override {
    if (!OtherShownOfKind(*param.entity).empty()) return Success;
    const auto activeList = param.GetOrCreateDynamicProperty<List<Int64>>(kActiveListId);
    // Uids left from an earlier placement would be passed over as already buffed, and would
    // compete for the limited places.
    activeList->Clear();
    HandleAddBuff(param, *param.entity, param.GetDynamicProperty<BuffLevelMap>(kLevelMapId), *activeList);
    return Success;
  }
};
COMPUTE_UNIT(CUFBuffBuildingPutHandleBuff, ComputeUnitCode::F_BUFF_BUILDING_PUT_HANDLE_BUFF)
    .Uses({kActiveListId, kLevelMapId});

// Takes this building's buffs back, then lets the earliest of the others give. The order matters:
// buffs are removed by tid, so removing last would also strip those that the successor had just
// granted.
class CUFBuffBuildingPickUpHandleBuff : public ComputeUnit {
 public:
  Status Run(ComputeUnitParam& param) override {
    if (const auto activeList = param.GetDynamicProperty<List<Int64>>(kActiveListId)) {
      HandleRemoveBuff(param.GetDynamicProperty<BuffLevelMap>(kLevelMapId), *activeList);
      // HandleRemoveBuff leaves targets that no longer match any entry on the list, and this drops
      // them.
      activeList->Clear();
    }
    if (const Ref<Entity> successor = EarliestBuilding(OtherShownOfKind(*param.entity))) {
      const auto activeList = GetOrCreateActiveList(*successor);
      activeList->Clear();
      HandleAddBuff(param, *successor, successor->GetDynamicProperty<BuffLevelMap>(kLevelMapId), *activeList);
    }
    return Success;
  }
};
COMPUTE_UNIT(CUFBuffBuildingPickUpHandleBuff, ComputeUnitCode::F_BUFF_BUILDING_PICK_UP_HANDLE_BUFF)
    .Uses({kActiveListId, kLevelMapId});

/// Asks only the earliest building, whatever its kind.
class CUFBuffBuildingTargetPutHandleBuff : public ComputeUnit {
 public:
  Status Run(ComputeUnitParam& param) override {
    const Ref<Entity> building = EarliestBuilding(ShownAround(*param.entity));
    if (!building) return Success;
    const auto levelMap = building->GetDynamicProperty<BuffLevelMap>(kLevelMapId);
    // This weighs all entities again, not just the one put down, so a nearer newcomer can push a
    // farther target out. With an empty map the building gets no list.
    if (levelMap && levelMap->Count() > 0) HandleAddBuff(param, *building, levelMap, *GetOrCreateActiveList(*building));
    return Success;
  }
};
// No slots are declared, because the properties are read from the building and not through param.
COMPUTE_UNIT(CUFBuffBuildingTargetPutHandleBuff, ComputeUnitCode::F_BUFF_BUILDING_TARGET_PUT_HANDLE_BUFF);

// Finds the giver by looking for the entity in the active lists of the shown buildings, since the
// buff itself doesn't name it. The search ends at the first list that holds the entity.
class CUFBuffBuildingTargetPickUpHandleBuff : public ComputeUnit {
 public:
  Status Run(ComputeUnitParam& param) override {
    for (const Ref<Entity>& building : ShownAround(*param.entity)) {
      const auto activeList = building->GetDynamicProperty<List<Int64>>(kActiveListId);
      if (!activeList || activeList->GetItemIndexByValue(param.entity->Uid()) < 0) continue;
      ReleaseTarget(*param.entity, building->GetDynamicProperty<BuffLevelMap>(kLevelMapId), *activeList);
      break;
    }
    return Success;
  }
};
COMPUTE_UNIT(CUFBuffBuildingTargetPickUpHandleBuff, ComputeUnitCode::F_BUFF_BUILDING_TARGET_PICK_UP_HANDLE_BUFF);

/// A move is a pick-up under the former owner, the input OWNER, and then a put under the present one.
template <class PickUp, class Put>
class MoveHandleBuff : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    Int64& owner = *param.entity->Owner();
    const Uid former = param.GetMemory<Uid>(role::OWNER), present = owner.Value();
    // A move under the same owner changes no buffs, even if it changes which targets are nearest.
    if (former == present) return Success;
    // The pick-up compares owners through the entity, so it must see the former one. If the owner
    // goes from 7 to 9, the pick-up works among 7's entities; the owner is then restored, and the
    // put works among 9's.
    owner.SetValue(former);
    Make<PickUp>()->Run(param);
    owner.SetValue(present);
    return Make<Put>()->Run(param);
  }
};

using CUFBuffBuildingMoveHandleBuff = MoveHandleBuff<CUFBuffBuildingPickUpHandleBuff, CUFBuffBuildingPutHandleBuff>;
// These are the slots of the pick-up and the put, which both run on this unit's param.
COMPUTE_UNIT(CUFBuffBuildingMoveHandleBuff, ComputeUnitCode::F_BUFF_BUILDING_MOVE_HANDLE_BUFF)
    .Uses({kActiveListId, kLevelMapId});

using CUFBuffBuildingTargetMoveHandleBuff =
    MoveHandleBuff<CUFBuffBuildingTargetPickUpHandleBuff, CUFBuffBuildingTargetPutHandleBuff>;
COMPUTE_UNIT(CUFBuffBuildingTargetMoveHandleBuff, ComputeUnitCode::F_BUFF_BUILDING_TARGET_MOVE_HANDLE_BUFF);

}  // namespace
}  // namespace rules::logic
