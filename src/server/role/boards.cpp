// The role's row on the boards, made from its own file, and the note of its save: what the role writes to the shared
// file besides its letters.
#include "base/system/clock.h"
#include "rules/logic/properties.schema.h"
#include "rules/structure/value_kinds.h"
#include "server/role/role.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace server {

void Role::EnterOnBoard(bool atOnce) {
  // The shared file is written by every role's process: a role that writes all the time does so once a second.
  constexpr double kBoardSeconds = 1;
  const double now = Clock::Seconds();
  if (!m_FiguresChanged || (!atOnce && now < m_NextBoardEntry)) return;
  m_NextBoardEntry = now + kBoardSeconds;
  Enter(Figures());
}

RoleFigures Role::Figures() {
  return RoleFigures::Of(m_Record.summary, m_Store.LoadFigureRows(RoleFigures::PropertyTids()));
}

void Role::Enter(RoleFigures figures) {
  m_FiguresChanged = false;
  if (m_Entered && m_Entered->RanksAs(figures)) return;
  if (!OnSharedFile("its row on the boards",
                    [&] { m_Board.Enter(m_Id, figures, SodaSellPeriodStart(Clock::WallMilliseconds())); })) {
    m_FiguresChanged = true;
    return;
  }
  m_Entered = std::move(figures);
}

void Role::NoteSave() {
  // Read before the turn, which the others wait for.
  RoleFigures figures = Figures();
  m_SaveNoted = OnSharedFile("noting its save", [&] {
    m_Shared.TransactUnsynced([&] {
      m_Shared.NoteSave(m_Id);
      Enter(std::move(figures));
    });
  });
}

void Role::KeepSodaSellRank() {
  EnterOnBoard(/*atOnce=*/true);
  const int64_t rank = m_Board.SodaSellRank(m_Id, SodaSellPeriodStart(Clock::WallMilliseconds()));
  const GameLogic::Commits commits = m_Logic.Run([&] {
    const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
    constexpr Tid kRank = logic::DynamicPropertyCode::G_BILLBOARD_SODA_SELL_RANK;
    if (ValueOf(logic->GetDynamicProperty<Int64>(kRank)) == rank) return;
    TransactionScope transaction;
    logic->GetDynamicProperties()->SetItem(kRank, Int64::New(rank));
    transaction.Commit(/*requireSync=*/false);
  });
  if (commits.empty()) return;
  Save(commits);
  TellLogicChanges(commits);
}

}  // namespace server
