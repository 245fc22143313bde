/*
 * Raises the level of one entry of a buff building and exchanges the buffs it gives, or spreads
 * the present buffs further once the building itself has been upgraded. Both units work on the
 * level map and active list that placement also uses. The entry's price goes into memory as a
 * package, and the analytics events wait for the request to succeed.
 */
#include "rules/logic/base/game_unit.h"
#include "rules/logic/buff_building/granting.h"
#include "rules/table/buildings.schema.h"
#include "rules/table/counters.schema.h"
#include "rules/zendik_sdk/reporter/building_reporters.h"

namespace rules::logic {
namespace {

using UpgradeReporter = BuffBuildingUpgradeEventReporter;

/// Unlocks an entry, or raises it by a level. What that costs is left for a later step to take. A level past the
/// entry's last costs nothing and gives no buff.
class CUFBuffBuildingUpgrade : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto& row = RequireRow<BuildingBuffTable>(param.GetMemory<Tid>(role::BUFF));
    const auto offered = param.RequireStaticValue<std::vector<Tid>>(role::UNLOCK_LIST);
    const auto most = param.RequireStaticValue<int64_t>(role::COUNT);
    if (row.entity.size() != 1 || std::ranges::count(offered, row.tid) == 0) return Fail();

    const auto held = param.GetDynamicProperty<BuffLevelMap>(kLevelMapId);
    // An entry not yet held counts as level 0, so unlocking gives level 1.
    const int64_t level = (held ? ValueOf(held->GetItem(row.tid)) : 0) + 1;
    // The limit stops only new entries: with 3 of 3 held, a fourth is refused, but raising one of
    // the three to level 2 passes.
    if (held && level <= 1 && held->Count() >= most) return Refuse(role::ACTIVE_LIMIT);

    if (level == 1) Counters().Add(CounterTypeCode::ACTIVE_BUFF_BUILDING, 1);
    MoveToLevel(param, row.tid, level);
    const int index = row.level.IndexOf(level);
    const Tid package = index >= 0 && index < row.input.Count() ? row.input[index] : 0;
    param.SetMemory(role::PACKAGE, package);
    ReportOnSuccess<UpgradeReporter>({UpgradeReporter::EventType::Buff, level});
    return Success;
  }

  static void MoveToLevel(ComputeUnitParam& param, Tid entry, int64_t level) {
    const auto activeList = param.GetOrCreateDynamicProperty<List<Int64>>(kActiveListId);
    const auto levelMap = param.GetOrCreateDynamicProperty<BuffLevelMap>(kLevelMapId);
    levelMap->SetItem(entry, level);
    // The map already holds the new level, so the old buff is found through a temporary map: going
    // from 2 to 3, it holds level 2. Removal has to come first, because HandleAddBuff skips listed
    // targets, which would then keep the old buff. The whole map is applied afterwards, as a freed
    // target may match another entry.
    HandleRemoveBuff(BuffLevelMap::New(CountMap{{entry, level - 1}}), *activeList);
    HandleAddBuff(param, *param.entity, levelMap, *activeList);
  }
};
COMPUTE_UNIT(CUFBuffBuildingUpgrade, ComputeUnitCode::F_BUFF_BUILDING_UPGRADE).Uses({kActiveListId, kLevelMapId});

/// After the upgrade of a building that is giving: it may now reach more targets.
class CUFBuffBuildingUpgradeForBuilding : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto activeList = param.GetDynamicProperty<List<Int64>>(kActiveListId);
    // An empty list means that the building buffs nobody at present, for instance because another
    // of its kind gives. It then stays idle and reports no event.
    if (!activeList || activeList->Count() == 0) return Success;
    HandleAddBuff(param, *param.entity, param.GetDynamicProperty<BuffLevelMap>(kLevelMapId), *activeList);
    const int64_t level = ValueOf(param.GetDynamicProperty<Int64>(tarnwick::DynamicPropertyCode::LEVEL));
    ReportOnSuccess<UpgradeReporter>({UpgradeReporter::EventType::Building, level});
    return Success;
  }
};
COMPUTE_UNIT(CUFBuffBuildingUpgradeForBuilding, ComputeUnitCode::F_BUFF_BUILDING_UPGRADE_FOR_BUILDING)
    .Uses({kActiveListId, kLevelMapId, tarnwick::DynamicPropertyCode::LEVEL});

}  // namespace
}  // namespace rules::logic
