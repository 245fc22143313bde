/*
 * Derives what others see of a role from its saved state and fills the replies that show it.
 * RoleFigures::Of does the reading: level from tasks, main ship from entities, soda sales from
 * counters, skins and daily sales from properties, with a default where the state holds nothing.
 * ShortInfo and Card then copy from the finished figures and do not need the state. A role-wide
 * property that Of comes to read has to be added to PropertyTids as well, since callers load the
 * state by that list.
 */
#include "server/social/figures.h"

#include "orvanta/time/time.h"
#include "rules/logic/properties.schema.h"
#include "rules/protobuf/message.h"
#include "rules/structure/protobuf_utility.h"
#include "rules/table/buildings.schema.h"
#include "rules/table/counters.schema.h"
#include "rules/table/ships.schema.h"
#include "rules/table/tasks.schema.h"

namespace server {
namespace {

constexpr int64_t kTaskOver = 4;

int64_t Int64Of(const pb::any_value& value) { return value.int64_value(); }

/// On any entity, or player-wide.
const pb::any_value* FindProperty(const RoleState& state, Tid propertyTid) {
  const auto& globals = state.logic.dynamic_property_map();
  if (const auto found = globals.find(propertyTid); found != globals.end()) return &found->second;
  // A protobuf map has no fixed order, so the entities are walked by key: the same state then
  // gives the same value when several entities hold the property.
  for (const auto& [uid, entity] : SortedByKey(state.logic.entity_map())) {
    const auto found = entity.dynamic_property().find(propertyTid);
    if (found != entity.dynamic_property().end()) return &found->second;
  }
  return nullptr;
}

// A result of 0 can mean an absent property as well as a stored 0.
Tid PropertyInt64(const RoleState& state, Tid propertyTid) {
  const pb::any_value* value = FindProperty(state, propertyTid);
  return value ? Int64Of(*value) : 0;
}

int64_t CounterValue(const RoleState& state, int64_t counterType) {
  // State is kept by counter tid, not by type, so the type is translated first; a type without a
  // tid and a counter without an entry both read as 0.
  const Tid counterTid = CounterIndexTable::Get(counterType, {});
  const auto& counters = state.tasks.counter_map();
  const auto found = counterTid != 0 ? counters.find(counterTid) : counters.end();
  return found != counters.end() ? found->second : 0;
}

bool IsTaskOver(const RoleState& state, Tid taskTid) {
  const auto found = state.tasks.tasks_map().find(taskTid);
  if (found == state.tasks.tasks_map().end()) return false;
  // One tid can hold several tasks, and a single one that is over is enough.
  return std::ranges::any_of(found->second.value(), [](const pb::task& task) { return task.state() == kTaskOver; });
}

// Takes the highest level among the steps whose task is over, so neither the order of the rows nor
// an unfinished step in between matters. If the tasks that are over have first counter values of 2
// and 5, the level is 5.
int64_t ManagementScaleLevel(const RoleState& state) {
  int64_t level = 1;
  for (const ManagementScaleUnlockTable& row : ManagementScaleUnlockTable::Get()) {
    if (!IsTaskOver(state, row.tid)) continue;
    const RowPtr<TaskTable> task = TaskTable::Get(row.tid);
    // A task that is over but has no row or no counter value counts as level 1.
    level = std::max<int64_t>(level, task && task->counter_value.Count() > 0 ? task->counter_value[0] : 1);
  }
  return level;
}

void ReadMainShip(const RoleState& state, RoleFigures& figures) {
  for (const auto& [uid, entity] : SortedByKey(state.logic.entity_map())) {
    const auto shipTid = entity.dynamic_property().find(logic::DynamicPropertyCode::F_SHIP_TID);
    if (shipTid == entity.dynamic_property().end()) continue;
    const RowPtr<ShipInfoTable> ship = ShipInfoTable::Get(Int64Of(shipTid->second));
    // Other ships carry a ship tid too, so the type decides; a tid without a table row is passed
    // over.
    if (!ship || std::ranges::find(ship->type, ShipTypeCode::MAIN) == ship->type.end()) continue;
    figures.shipTid = ship->tid;
    // Raised to at least 1, because 0 is how the figures say that there is no main ship.
    figures.shipLevel = std::max<int64_t>(entity.index(), 1);
    const auto exp = entity.dynamic_property().find(logic::DynamicPropertyCode::F_SHIP_MAIN_EXP);
    figures.shipExp = exp != entity.dynamic_property().end() ? Int64Of(exp->second) : 0;
    // The first main ship by uid supplies all three figures. If the loop ends without one, they
    // keep their zeros.
    return;
  }
}

void ReadDailySales(const RoleState& state, RoleFigures& figures) {
  const pb::any_value* value = FindProperty(state, logic::DynamicPropertyCode::G_DAILY_ACTIVITY_ZEROTIME_REWARD_MAP);
  // The map is stored encoded in a single property; if it is absent or does not yield such a
  // dictionary, no days are listed.
  const auto map = value ? As<Dictionary<int64_t, Int64>>(ProtobufUtility::Decode(*value)) : nullptr;
  if (map) {
    for (const auto& [day, coins] : *map) figures.dailySellCoins[day] = ValueOf(coins);
  }
  figures.dailyActivityTableTid = PropertyInt64(state, logic::DynamicPropertyCode::G_DAILY_ACTIVITY_TABLE_TID);
}

}  // namespace

RoleFigures RoleFigures::Of(const pb::role_login& summary, const RoleState& state) {
  RoleFigures figures{.name = summary.name(), .level = ManagementScaleLevel(state)};
  ReadMainShip(state, figures);
  // The second counter is the mark that the first is measured from: 500 against 420 gives 80. A
  // mark above the total gives 0 and not a negative sale.
  figures.sellCoin =
      std::max<int64_t>(0, CounterValue(state, CounterTypeCode::GOLD_BY_SODA_SELL) -
                               CounterValue(state, CounterTypeCode::GOLD_BY_SODA_SELL_FOR_LAST_SODA_SELL_GAME));
  figures.skinHead = PropertyInt64(state, logic::DynamicPropertyCode::SKIN_HEAD);
  figures.skinBody = PropertyInt64(state, logic::DynamicPropertyCode::SKIN_BODY);
  figures.skinSuit = PropertyInt64(state, logic::DynamicPropertyCode::SKIN_SUIT);
  ReadDailySales(state, figures);
  return figures;
}

std::span<const Tid> RoleFigures::PropertyTids() {
  // Static, because the returned span only points at the array and must outlive the call.
  static constexpr Tid kRead[] = {
      logic::DynamicPropertyCode::SKIN_HEAD,
      logic::DynamicPropertyCode::SKIN_BODY,
      logic::DynamicPropertyCode::SKIN_SUIT,
      logic::DynamicPropertyCode::G_DAILY_ACTIVITY_ZEROTIME_REWARD_MAP,
      logic::DynamicPropertyCode::G_DAILY_ACTIVITY_TABLE_TID,
  };
  return kRead;
}

// Compares the figures that a board row stores. Skins, ship tid and daily sales are left out, as
// they do not move a role on a board; a figure added to the row belongs here too.
bool RoleFigures::RanksAs(const RoleFigures& other) const {
  return std::tie(name, level, shipLevel, shipExp, sellCoin) ==
         std::tie(other.name, other.level, other.shipLevel, other.shipExp, other.sellCoin);
}

int64_t SodaSellPeriodStart(int64_t now) { return Time::GetWeekZeroTime(now); }

pb::net_lookup_role_info_back ShortInfo(Uid roleId, const pb::role_login& summary, const RoleFigures& figures) {
  pb::net_lookup_role_info_back info;
  info.set_role_id(roleId);
  // Set without a check, so the caller must have found the role first, as RoleDetails does.
  info.set_status(true);
  info.set_nick_name(figures.name);
  info.set_level(figures.level);
  info.set_active_time(std::max(summary.login_time(), summary.logout_time()));
  return info;
}

pb::net_lookup_role_info_extension_back Card(Uid roleId, const RoleFigures& figures) {
  pb::net_lookup_role_info_extension_back card;
  card.set_role_id(roleId);
  card.set_status(true);
  card.set_nick_name(figures.name);
  card.set_level(figures.level);
  card.set_ship_tid(figures.shipTid);
  card.mutable_daily_activity_sell_coin_map()->insert(figures.dailySellCoins.begin(), figures.dailySellCoins.end());
  card.set_daily_activity_last_table_tid(figures.dailyActivityTableTid);
  card.set_skin_head(figures.skinHead);
  card.set_skin_body(figures.skinBody);
  card.set_skin_suit(figures.skinSuit);
  return card;
}

}  // namespace server
