// What other players see of a role: its card, and its place on the boards.
#pragma once

#include "rules/protobuf/login_section.pb.h"
#include "rules/protobuf/net_social.pb.h"
#include "server/store/role_store.h"

namespace server {

struct RoleFigures {
  std::string name;
  /// The management-scale level: that of the last step whose task is over, 1 before the first.
  int64_t level = 1;
  Tid shipTid = 0;
  /// Of the main ship, counted from 1; 0 without one.
  int64_t shipLevel = 0;
  int64_t shipExp = 0;
  /// The soda sales since the last soda-sales game.
  int64_t sellCoin = 0;
  Tid skinHead = 0;
  Tid skinBody = 0;
  Tid skinSuit = 0;
  /// By the start of the day (UTC+8), in seconds.
  std::map<int64_t, int64_t> dailySellCoins;
  Tid dailyActivityTableTid = 0;

  /// The active time is the later of the login and logout times. Of the role-wide properties, `state` needs only
  /// those of PropertyTids.
  static RoleFigures Of(const pb::role_login& summary, const RoleState& state);
  static std::span<const Tid> PropertyTids();

  bool RanksAs(const RoleFigures& other) const;
};

/// The soda-sales board starts anew each week, on Monday (UTC+8). Milliseconds.
int64_t SodaSellPeriodStart(int64_t now);

pb::net_lookup_role_info_back ShortInfo(Uid roleId, const pb::role_login& summary, const RoleFigures& figures);
pb::net_lookup_role_info_extension_back Card(Uid roleId, const RoleFigures& figures);

}  // namespace server
