// The two boards, from a row that each role's process keeps of its role in the shared file. Both are read through an
// index, so a board costs its length, not the number of roles.
#pragma once

#include "rules/protobuf/net_social.pb.h"
#include "server/social/figures.h"
#include "server/store/database.h"

namespace server {

class Board {
 public:
  /// The length of each board.
  static constexpr int64_t kLength = 100;

  explicit Board(StoreFile& shared);

  /// `periodStart` is that of the soda-sales period in which the figures were taken.
  void Enter(Uid roleId, const RoleFigures& figures, int64_t periodStart);

  /// By level, then ship level and experience; the lower uid first among equals.
  pb::net_billboard_roles_info_for_level_back ByLevel();
  /// The sales of the period, the best first; a role that has sold nothing in it is not on the board.
  pb::net_billboard_roles_info_for_soda_sell_back BySodaSales(int64_t periodStart);
  /// The role's place among all roles that have sold in the period, from 1; 0 for one that has not.
  int64_t SodaSellRank(Uid roleId, int64_t periodStart);
  /// The roles made last, the newest first.
  std::vector<Uid> Newest(int64_t most);

 private:
  StoreFile& m_Shared;
};

}  // namespace server
