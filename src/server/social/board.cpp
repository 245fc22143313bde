/*
 * Keeps one row for each role in a table of the shared file and answers the boards, a role's rank
 * and the newest roles from it. The constructor creates the table and its indexes, which the other
 * methods rely on. Enter writes a row, and the readers fill their replies by column position, so a
 * SELECT's columns and the row indexes below it have to change together.
 */
#include "server/social/board.h"

#include "base/text/text.h"

namespace server {
namespace {

// IF NOT EXISTS leaves an existing table alone, so a column added here does not appear in a file
// that already has the table.
constexpr char kBoardTable[] = R"(
  CREATE TABLE IF NOT EXISTS board (
    role INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    level INTEGER NOT NULL,
    ship_level INTEGER NOT NULL,
    ship_exp INTEGER NOT NULL,
    period INTEGER NOT NULL,
    sell_coin INTEGER NOT NULL))";
// The columns and directions are those of ByLevel's ORDER BY, which lets the database read the
// first rows off the index without sorting.
constexpr char kLevelIndex[] =
    "CREATE INDEX IF NOT EXISTS board_level ON board (level DESC, ship_level DESC, ship_exp DESC, role)";
// The period leads because BySodaSales and SodaSellRank both fix it before they compare coins.
constexpr char kSalesIndex[] = "CREATE INDEX IF NOT EXISTS board_sales ON board (period, sell_coin DESC, role)";

int64_t BoardNumber(const std::string& text) { return ParseInt64(text).value_or(0); }

}  // namespace

Board::Board(StoreFile& shared) : m_Shared(shared) {
  for (const char* statement : {kBoardTable, kLevelIndex, kSalesIndex}) m_Shared.Query(statement);
}

void Board::Enter(Uid roleId, const RoleFigures& figures, int64_t periodStart) {
  // The row is made again from the role's own file whenever its figures change; one that stands as it would be made,
  // as a returning role's does, costs no turn at the shared file.
  const auto same = m_Shared.Query(
      "SELECT 1 FROM board WHERE role = ? AND name = ? AND level = ? AND ship_level = ? AND ship_exp = ? AND period = "
      "? "
      "AND sell_coin = ?",
      roleId, figures.name, figures.level, figures.shipLevel, figures.shipExp, periodStart, figures.sellCoin);
  // The query above compares each column of the row; one left out of it would not be saved when it
  // alone changes.
  if (!same.empty()) return;
  m_Shared.TransactUnsynced([&] {
    // The values go in by position, in the column order of kBoardTable, and replace the role's
    // earlier row.
    m_Shared.Query("REPLACE INTO board VALUES (?, ?, ?, ?, ?, ?, ?)", roleId, figures.name, figures.level,
                   figures.shipLevel, figures.shipExp, periodStart, figures.sellCoin);
  });
}

pb::net_billboard_roles_info_for_level_back Board::ByLevel() {
  pb::net_billboard_roles_info_for_level_back board;
  const auto rows = m_Shared.Query(
      "SELECT role, name, level, ship_level, ship_exp FROM board "
      "ORDER BY level DESC, ship_level DESC, ship_exp DESC, role LIMIT ?",
      kLength);
  for (const auto& row : rows) {
    pb::net_billboard_role_info_for_level& entry = *board.add_roles();
    entry.set_role_id(BoardNumber(row[0]));
    entry.set_nick_name(row[1]);
    entry.set_level(BoardNumber(row[2]));
    entry.set_ship_level(BoardNumber(row[3]));
    entry.set_ship_exp(BoardNumber(row[4]));
  }
  return board;
}

pb::net_billboard_roles_info_for_soda_sell_back Board::BySodaSales(int64_t periodStart) {
  pb::net_billboard_roles_info_for_soda_sell_back board;
  board.set_start_time(periodStart);
  const auto rows = m_Shared.Query(
      "SELECT role, name, sell_coin, level FROM board WHERE period = ? AND sell_coin > 0 "
      "ORDER BY sell_coin DESC, role LIMIT ?",
      periodStart, kLength);
  for (const auto& row : rows) {
    pb::net_billboard_role_info_for_soda_sell& entry = *board.add_roles();
    entry.set_role_id(BoardNumber(row[0]));
    entry.set_nick_name(row[1]);
    entry.set_sell_coin(BoardNumber(row[2]));
    entry.set_level(BoardNumber(row[3]));
  }
  return board;
}

int64_t Board::SodaSellRank(Uid roleId, int64_t periodStart) {
  const auto own = m_Shared.Query("SELECT sell_coin FROM board WHERE role = ? AND period = ?", roleId, periodStart);
  // A role whose row is of another period has no rank, just like one without sales.
  if (own.empty() || BoardNumber(own[0][0]) <= 0) return 0;
  const int64_t coins = BoardNumber(own[0][0]);
  // The tie rule is that of BySodaSales, so rank and board agree. For a role with 50 coins, one
  // rival at 80 and one at 50 with a lower uid are ahead: 2 + 1 makes it third.
  const auto ahead =
      m_Shared.Query("SELECT COUNT(*) FROM board WHERE period = ? AND (sell_coin > ? OR (sell_coin = ? AND role < ?))",
                     periodStart, coins, coins, roleId);
  return BoardNumber(ahead[0][0]) + 1;
}

// The highest uid is taken for the newest role.
std::vector<Uid> Board::Newest(int64_t most) {
  std::vector<Uid> roles;
  for (const auto& row : m_Shared.Query("SELECT role FROM board ORDER BY role DESC LIMIT ?", most))
    roles.push_back(BoardNumber(row[0]));
  return roles;
}

}  // namespace server
