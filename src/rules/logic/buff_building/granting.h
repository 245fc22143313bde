// How a buff building gives its buffs to the entities around it, and takes them back. Nothing on a target says who gave
// a buff: only the building's active list does. An entry without a row gives nothing, and a listed target that is gone
// leaves the list.
#pragma once

#include "rules/common.h"
#include "rules/logic/properties.schema.h"
#include "tarnwick/runtime/compute_unit_param.h"

namespace rules::logic {

/// The level of each of a building's entries, by its row of BuildingBuffTable.
using BuffLevelMap = Dictionary<int64_t, Int64>;

inline constexpr Tid kLevelMapId = DynamicPropertyCode::F_BUFF_BUILDING_BUFF_LEVEL_MAP;
/// The uids of the targets that hold its buffs, in the order of granting.
inline constexpr Tid kActiveListId = DynamicPropertyCode::F_BUFF_BUILDING_ACTIVE_LIST;

bool IsShownInScene(const Entity& entity);
/// Whether the two have one owner and are of different kinds.
bool CanBuff(const Entity& building, const Entity& target);

/// Buffs the entities that match an entry and are neither listed nor shown, and lists them. Past the building's limit
/// only the nearest get or keep their buffs.
void HandleAddBuff(const ComputeUnitParam& param, const Entity& building, Ptr<const BuffLevelMap> levelMap,
                   List<Int64>& activeList);
/// Takes those entries' buffs from the listed targets that match them, which leave the list.
void HandleRemoveBuff(Ptr<const BuffLevelMap> levelMap, List<Int64>& activeList);
/// Takes every entry's buff from one listed target, matching or not.
void ReleaseTarget(const Entity& target, Ptr<const BuffLevelMap> levelMap, List<Int64>& activeList);

}  // namespace rules::logic
