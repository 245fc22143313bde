/*
 * Turns a building's level map into entries, each a target rule and the buff for its level, and
 * applies them to entities. HandleAddBuff lets listed targets and new candidates compete by
 * distance, releases the losers and buffs the new winners. The active list is the only record of
 * who was buffed, so it has to change together with the buffs.
 */
#include "rules/logic/buff_building/granting.h"

#include "rules/logic/base/buff_list.h"
#include "rules/logic/base/game_unit.h"
#include "rules/table/buildings.schema.h"

namespace rules::logic {
namespace {

/// One of a building's entries, at its level.
struct BuffEntry {
  // Both bounds are inclusive, and an entity without a level counts as level 0.
  bool Matches(const Entity& entity) const {
    if (!target || entity.Tid() != target->entity) return false;
    const int64_t level = ValueOf(entity.GetDynamicProperty<Int64>(tarnwick::DynamicPropertyCode::LEVEL));
    return target->level_min <= level && level <= target->level_max;
  }
  void TakeFrom(const Entity& entity) const {
    if (buff != 0) RemoveBuffs(entity, WithTid(buff));
  }

  RowPtr<BuildingBuffEntityTable> target;
  /// 0 when the level has none.
  Tid buff = 0;
};

// The two columns are read in parallel up to the shorter one. A buff of 0 doesn't end the search.
Tid BuffAtLevel(const BuildingBuffTable& row, int64_t level) {
  for (int index = 0; index < std::min(row.level.Count(), row.buff.Count()); ++index) {
    if (row.level[index] == level && row.buff[index] != 0) return row.buff[index];
  }
  return 0;
}

std::vector<BuffEntry> EntriesOf(Ptr<const BuffLevelMap> levelMap) {
  std::vector<BuffEntry> entries;
  if (!levelMap) return entries;
  for (const auto& [tid, level] : *levelMap) {
    const auto row = BuildingBuffTable::Get(tid);
    if (!row) continue;
    // A row that doesn't name exactly one entity gets no target and so matches nothing, but its
    // buff can still be taken away by ReleaseTarget.
    const auto target = row->entity.size() == 1 ? BuildingBuffEntityTable::Get(row->entity[0]) : nullptr;
    entries.push_back({target, BuffAtLevel(*row, level->Value())});
  }
  return entries;
}

/// The listed entities, once those that are gone have been struck off.
std::vector<Ref<Entity>> LiveTargets(List<Int64>& activeList) {
  std::vector<Ref<Entity>> targets;
  // Walks a copy, because uids of vanished entities are deleted from the list on the way.
  for (const Uid uid : ToPlain(Ref<List<Int64>>(&activeList))) {
    if (Ref<Entity> target = TarnwickManager::Instance()->GetEntity(uid)) {
      targets.push_back(std::move(target));
    } else {
      activeList.DelItem(activeList.GetItemIndexByValue(uid));
    }
  }
  return targets;
}

Vec2 MeshPositionOf(const Entity& entity) {
  return (ValueOf(entity.GetDynamicProperty<Vector3>(DynamicPropertyCode::POSITION_IN_SCENE)) +
          ValueOf(entity.GetDynamicProperty<Vector3>(DynamicPropertyCode::OFFSET_IN_SCENE_FOR_MESH)))
      .XY();
}

/// All but the `kept` nearest to the building. Of two at one distance, the earlier is the nearer.
std::vector<Ref<Entity>> Farthest(std::vector<Ref<Entity>> entities, const Entity& building, int64_t kept) {
  if (std::ssize(entities) <= kept) return {};
  // NaN has no place in an ordering and would break the sort, so an entity with such a distance
  // counts as infinitely far away.
  std::ranges::stable_sort(entities, {}, [centre = MeshPositionOf(building)](const Ref<Entity>& entity) {
    const float distance = Distance(MeshPositionOf(*entity), centre);
    return std::isnan(distance) ? std::numeric_limits<float>::infinity() : distance;
  });
  return {entities.begin() + std::max<int64_t>(kept, 0), entities.end()};
}

}  // namespace

bool IsShownInScene(const Entity& entity) {
  return ValueOf(entity.GetDynamicProperty<Boolean>(DynamicPropertyCode::SHOW_IN_SCENE));
}

bool CanBuff(const Entity& building, const Entity& target) {
  return building.Tid() != target.Tid() && building.Owner()->Value() == target.Owner()->Value();
}

void HandleAddBuff(const ComputeUnitParam& param, const Entity& building, Ptr<const BuffLevelMap> levelMap,
                   List<Int64>& activeList) {
  if (!levelMap) return;
  const std::vector<BuffEntry> entries = EntriesOf(levelMap);
  // Listed targets come first, so at equal distance the stable sort favours them over newcomers.
  std::vector<Ref<Entity>> contenders = LiveTargets(activeList);
  OrderedMap<Ref<Entity>, Tid> newBuffs;
  // The targets are of several kinds, and their order in the map decides ties.
  for (const auto& [uid, entity] : *TarnwickManager::Instance()->GetEntities()) {
    // The first matching entry with a buff wins, so an entity gets at most one buff per call.
    const auto entry =
        std::ranges::find_if(entries, [&](const BuffEntry& e) { return e.buff != 0 && e.Matches(*entity); });
    if (entry == entries.end() || !CanBuff(building, *entity)) continue;
    // Listed ones are contenders already and must not enter twice.
    if (IsShownInScene(*entity) || activeList.GetItemIndexByValue(uid) >= 0) continue;
    // Any copy of this buff that the entity already carries goes first, so that the grant below
    // leaves just one.
    entry->TakeFrom(*entity);
    newBuffs.Add(entity, entry->buff);
    contenders.push_back(entity);
  }

  const int64_t most = ValueOf(building.GetDynamicProperty<Int64>(DynamicPropertyCode::F_BUFF_BUILDING_MAX_COUNT));
  for (const Ref<Entity>& loser : Farthest(std::move(contenders), building, most)) {
    // A losing newcomer is only dropped from newBuffs, while a listed loser has to give its buff
    // back. With a limit of 2, a listed target at distance 5 and newcomers at 1 and 3, the listed
    // one is released and both newcomers are buffed.
    if (!newBuffs.Remove(loser)) ReleaseTarget(*loser, levelMap, activeList);
  }

  for (const auto& [entity, buff] : newBuffs) {
    entity->BuffList()->AddItem(Buff::New(buff, param.nowMillisecond, LifeOfBuff(buff)));
    activeList.AddItem(Int64::New(entity->Uid()));
  }
}

void HandleRemoveBuff(Ptr<const BuffLevelMap> levelMap, List<Int64>& activeList) {
  // Without entries nothing tells which buffs to take, so only the list is emptied.
  if (!levelMap || levelMap->Count() == 0) return activeList.Clear();
  const std::vector<BuffEntry> entries = EntriesOf(levelMap);
  // LiveTargets returns a vector of its own, so deleting from the list doesn't disturb this loop.
  for (const Ref<Entity>& target : LiveTargets(activeList)) {
    for (const BuffEntry& entry : entries) {
      if (!entry.Matches(*target)) continue;
      entry.TakeFrom(*target);
      activeList.DelItem(activeList.GetItemIndexByValue(target->Uid()));
    }
  }
}

void ReleaseTarget(const Entity& target, Ptr<const BuffLevelMap> levelMap, List<Int64>& activeList) {
  // Matches isn't asked, because the target's level may have left the entry's range since the buff
  // was granted.
  for (const BuffEntry& entry : EntriesOf(levelMap)) entry.TakeFrom(target);
  activeList.DelItem(activeList.GetItemIndexByValue(target.Uid()));
}

}  // namespace rules::logic
