// The boards that rank the roles, and the card that shows one role to others.
#include "base/system/clock.h"
#include "rules/logic/properties.schema.h"
#include "rules/protobuf/net_social.pb.h"
#include "rules/protobuf/net_task.pb.h"
#include "server/social/board.h"
#include "support/base/temp_folder.h"
#include "support/server/social_game.h"

namespace server {
namespace {

using testing::ElementsAre;
using Property = logic::DynamicPropertyCode;

// The counter that Sell adds to and that the tests expect to see as a role's sell_coin.
constexpr Tid kSodaGold = 7300;

// Adds to the two logged-in players a way to write board rows directly and to read both boards
// through ann's client. Reading is not neutral: a board request also enters the asker, so ann's
// own row is fresh after LevelBoard or SalesBoard, while bob's needs a request of his own.
class Boards : public Friends {
 protected:
  /// Roles that the server holds no file for, only their rows on the board.
  void Enter(const std::vector<std::pair<Uid, RoleFigures>>& roles, int64_t periodStart) {
    // Opens the server's shared database a second time, beside the running process, so the rows
    // are there for its next board request.
    Database shared(server.Data() / "server");
    Board board(shared);
    for (const auto& [roleId, figures] : roles) board.Enter(roleId, figures, periodStart);
  }
  static RoleFigures Figures(int64_t level, int64_t shipLevel, int64_t shipExp, int64_t sellCoin = 0) {
    // Designated initializers must follow the order of the fields in RoleFigures; fields left out
    // keep their defaults.
    return {.name = "x", .level = level, .shipLevel = shipLevel, .shipExp = shipExp, .sellCoin = sellCoin};
  }
  std::vector<Uid> LevelBoard() {
    std::vector<Uid> roles;
    // Each request takes the next sequence number, hence the increment before use.
    const pb::net_billboard_roles_info_for_level_back board = ann.client->Ask(Cmd::UpdateBillboardLevel, {}, ++ann.seq);
    for (const auto& role : board.roles()) roles.push_back(role.role_id());
    return roles;
  }
  pb::net_billboard_roles_info_for_soda_sell_back SalesBoard() {
    return ann.client->Ask(Cmd::UpdateBillboardSodaSell, {}, ++ann.seq);
  }
  void Sell(Player& player, int64_t coins) {
    pb::net_counter_change sale;
    sale.set_counter_id(kSodaGold);
    sale.set_value(coins);
    // ASSERT_TRUE needs a function that returns void, and its failure leaves only Sell; the
    // calling test runs on.
    ASSERT_TRUE(player.client->Ask(Cmd::CounterAdd, sale, ++player.seq).state());
  }
};

TEST_F(Boards, TheLevelBoardRanksByLevelThenShipLevelThenExperienceAndIsBounded) {
  const int64_t now = SodaSellPeriodStart(Clock::WallMilliseconds());
  // Each row tests one key: 902 beats 901 on experience (9 to 0), 901 beats 900 on ship level (2
  // to 1), and 903 with the best ship still follows them, as level 2 is below 3.
  Enter({{900, Figures(3, 1, 5)}, {901, Figures(3, 2, 0)}, {902, Figures(3, 2, 9)}, {903, Figures(2, 9, 9)}}, now);
  EXPECT_THAT(LevelBoard(), ElementsAre(902, 901, 900, 903, ann.id, bob.id));

  std::vector<std::pair<Uid, RoleFigures>> many;
  // Level 5 puts these rows ahead of all six earlier ones, so they alone fill the board. All are
  // equal, and the lowest uid, 1000, has to lead.
  for (Uid role = 1000; role < 1000 + Board::kLength; ++role) many.emplace_back(role, Figures(5, 0, 0));
  Enter(many, now);
  EXPECT_EQ(ann.client->Ask(Cmd::UpdateBillboardLevel, {}, ++ann.seq).start_time(), now);
  const std::vector<Uid> bounded = LevelBoard();
  ASSERT_EQ(bounded.size(), size_t{Board::kLength});
  EXPECT_EQ(bounded.front(), 1000);
}

TEST_F(Boards, ARenameIsConfirmedWhileAnotherProcessHoldsTheSharedFileAndReachesTheBoardAfter) {
  Database shared(server.Data() / "server");
  // BEGIN IMMEDIATE takes SQLite's write lock at once, without a write. The rename must be
  // answered before the COMMIT below, as Ask returns first.
  shared.Query("BEGIN IMMEDIATE");
  usleep(1'100'000);  // the board takes a role's change once a second at most
  pb::nick_name_change rename;
  rename.set_name("Annie");
  EXPECT_TRUE(ann.client->Ask(Cmd::NickNameChange, rename, ++ann.seq).state());
  shared.Query("COMMIT");
  // Waits until the failed try is logged, so that the board request below is the one that makes up
  // for it.
  server.Process().AwaitOutput("will try again at the next request");

  // Copies the list out of the temporary reply; a reference to it would dangle after this line.
  const auto board = ann.client->Ask(Cmd::UpdateBillboardLevel, {}, ++ann.seq).roles();
  const auto own = std::ranges::find(board, ann.id, &pb::net_billboard_role_info_for_level::role_id);
  ASSERT_NE(own, board.end());
  EXPECT_EQ(own->nick_name(), "Annie");
  ann.client->LogIn("ann");
  EXPECT_EQ(ann.client->summary.name(), "Annie");
}

// A sync whose values change no flow's outcome still changes the role's figures.
TEST_F(Boards, ASyncThatChangesOnlyAFigureReachesTheBoard) {
  LevelBoard();  // enters ann as she stands
  pb::data_sync sold;
  (*sold.mutable_update_task_counters())[kSodaGold] = 50;
  ASSERT_TRUE(ann.client->Ask(Cmd::DataSync, sold, ++ann.seq).state());
  // Ann's own request enters her new figure without waiting out the board's one-second limit. Bob
  // reads it below, so it must have reached the shared rows.
  LevelBoard();

  const auto board = bob.client->Ask(Cmd::UpdateBillboardSodaSell, {}, ++bob.seq).roles();
  const auto own = std::ranges::find(board, ann.id, &pb::net_billboard_role_info_for_soda_sell::role_id);
  ASSERT_NE(own, board.end());
  EXPECT_EQ(own->sell_coin(), 50);
}

TEST_F(Boards, TheSalesBoardHoldsThisPeriodsSellersAndTheRoleKeepsItsRank) {
  const int64_t period = SodaSellPeriodStart(Clock::WallMilliseconds());
  Enter({{900, Figures(1, 0, 0, 70)}, {901, Figures(1, 0, 0, 30)}}, period);
  // Seven days in milliseconds before this period's start. With 999 coins this row would lead the
  // board if periods were not told apart.
  Enter({{902, Figures(1, 0, 0, 999)}}, period - 7 * 24 * 3'600'000);  // last week's
  Sell(ann, 50);
  Sell(bob, 30);
  // Without it bob's 30 coins might not be on the board yet when ann asks.
  bob.client->Ask(Cmd::UpdateBillboardLevel, {}, ++bob.seq);  // a role's own board request enters it at once

  const pb::net_billboard_roles_info_for_soda_sell_back board = SalesBoard();
  EXPECT_EQ(board.start_time(), period);
  std::vector<std::pair<Uid, int64_t>> ranked;
  for (const auto& role : board.roles()) ranked.emplace_back(role.role_id(), role.sell_coin());
  // Bob and 901 both sold 30, and bob's lower uid puts him first.
  EXPECT_THAT(ranked, ElementsAre(std::pair<Uid, int64_t>(900, 70), std::pair<Uid, int64_t>(ann.id, 50),
                                  std::pair<Uid, int64_t>(bob.id, 30), std::pair<Uid, int64_t>(901, 30)));
  // Ann's rank comes as a push beside the reply to her board request, so it is read after
  // SalesBoard. Only 900 is ahead of her, which makes it 2.
  const pb::net_tarnwick_change rank = ann.client->LastPush(Port::TarnwickChange);
  EXPECT_EQ(NumberIn(rank.dynamic_attribute(), Property::G_BILLBOARD_SODA_SELL_RANK), 2);
  // Entering again reloads her state, which shows that the rank was saved and not just pushed.
  ann.Enter();
  EXPECT_EQ(NumberIn(ann.state.logic.dynamic_property_map(), Property::G_BILLBOARD_SODA_SELL_RANK), 2);
}

// A rank counts the period's sellers ahead, the lower uid first among equals; a role that sold nothing in the period,
// or whose row is of another one, has none.
TEST(SalesRanks, CountThePeriodsSellersAheadAndNoneForARoleThatSoldNothingInIt) {
  const TempFolder folder;
  Database shared(folder.Root());
  Board board(shared);
  constexpr int64_t kPeriod = 1'000'000;
  const auto sold = [](int64_t coins) { return RoleFigures{.name = "x", .level = 1, .sellCoin = coins}; };
  board.Enter(10, sold(70), kPeriod);
  board.Enter(11, sold(30), kPeriod);
  board.Enter(12, sold(30), kPeriod);
  board.Enter(13, sold(0), kPeriod);
  // One millisecond off is another period: 14 gets no rank, and its 999 coins do not push 10 down
  // from first.
  board.Enter(14, sold(999), kPeriod - 1);
  EXPECT_EQ(board.SodaSellRank(10, kPeriod), 1);
  EXPECT_EQ(board.SodaSellRank(11, kPeriod), 2);
  // Two are ahead of 12: 10 with 70 coins, and 11 with the same 30 but a lower uid.
  EXPECT_EQ(board.SodaSellRank(12, kPeriod), 3);
  EXPECT_EQ(board.SodaSellRank(13, kPeriod), 0);
  EXPECT_EQ(board.SodaSellRank(14, kPeriod), 0);
  // Role 15 has no row at all, which gives 0 just as no sales do.
  EXPECT_EQ(board.SodaSellRank(15, kPeriod), 0);
}

// The level is that of the management scale: the counter value of its last task that is over.
TEST_F(Boards, AManagementScaleTaskThatIsOverRaisesTheLevel) {
  pb::data_sync done;
  pb::task& angler = *(*done.mutable_update_tasks())[4001].add_value();
  angler.set_tid(4001);
  angler.set_state(4);  // over
  ASSERT_TRUE(ann.client->Ask(Cmd::DataSync, done, ++ann.seq).state());
  pb::net_lookup_role_info ask;
  ask.set_role_id(ann.id);
  // Bob asks, so the level is the one others see; without the task it is 1.
  EXPECT_EQ(bob.client->Ask(Cmd::LookupRoleInfo, ask, ++bob.seq).level(), 2);
}

TEST_F(Boards, ACardShowsTheRolesFiguresAndAnUnknownRoleIsAnsweredFalse) {
  Sell(ann, 40);
  pb::nick_name_change rename;
  rename.set_name("Ann");
  ASSERT_TRUE(ann.client->Ask(Cmd::NickNameChange, rename, ++ann.seq).state());

  pb::net_lookup_role_info ask;
  ask.set_role_id(ann.id);
  const pb::net_lookup_role_info_back info = bob.client->Ask(Cmd::LookupRoleInfo, ask, ++bob.seq);
  EXPECT_TRUE(info.status());
  EXPECT_EQ(info.nick_name(), "Ann");
  EXPECT_EQ(info.level(), 1);
  EXPECT_GT(info.active_time(), 0);
  const pb::net_lookup_role_info_extension_back card = bob.client->Ask(Cmd::LookupRoleInfoExtension, ask, ++bob.seq);
  EXPECT_TRUE(card.status());
  EXPECT_EQ(card.role_id(), ann.id);
  EXPECT_EQ(card.nick_name(), "Ann");
  EXPECT_EQ(card.level(), 1);

  // A uid that no role has, zero and a negative one are all answered with status false, not with
  // an error, and the first lookup returns the uid it was asked for.
  for (const Uid unknown : {Uid{999}, Uid{0}, Uid{-4}}) {
    ask.set_role_id(unknown);
    const pb::net_lookup_role_info_back none = bob.client->Ask(Cmd::LookupRoleInfo, ask, ++bob.seq);
    EXPECT_FALSE(none.status()) << unknown;
    EXPECT_EQ(none.role_id(), unknown);
    EXPECT_FALSE(bob.client->Ask(Cmd::LookupRoleInfoExtension, ask, ++bob.seq).status()) << unknown;
  }
}

TEST_F(Boards, ARoleWhoseFileCannotBeReadIsToOthersOneThatIsNotThere) {
  constexpr Uid kDamaged = 900;
  const Path file = Database::RoleFileIn(server.Data() / "server", kDamaged);
  std::filesystem::create_directories(file.parent_path());
  // These bytes lack SQLite's header, so the file exists but cannot be opened as a database.
  WriteFile(file, std::string(4096, 'x'));
  // The row makes 900 known to the server, so that leaving it out of the suggestions is due to its
  // file.
  Enter({{kDamaged, Figures(1, 0, 0)}}, SodaSellPeriodStart(Clock::WallMilliseconds()));

  // The suggestions leave it out, and the flow that asked for them holds.
  ASSERT_TRUE(ann.Run(kSuggest).status());
  const pb::net_lookup_roles_info_back suggested = ann.client->LastPush(Port::UpdateRoleDataForReferringList);
  ASSERT_EQ(suggested.roles_size(), 1);
  EXPECT_EQ(suggested.roles(0).role_id(), bob.id);

  pb::net_lookup_role_info ask;
  ask.set_role_id(kDamaged);
  EXPECT_FALSE(ann.client->Ask(Cmd::LookupRoleInfo, ask, ++ann.seq).status());
  EXPECT_FALSE(ann.client->Ask(Cmd::LookupRoleInfoExtension, ask, ++ann.seq).status());
  // This lookup is refused with an error, where the two above answer with status false.
  EXPECT_THAT([&] { ann.client->Ask(Cmd::LookupShipBaseInfo, ask, ++ann.seq); },
              testing::ThrowsMessage<base::Error>(testing::HasSubstr("1001001")));
  // The asker plays on.
  ASSERT_TRUE(ann.Run(kDetails).status());
  // Players see only an absent role; the log is where the unreadable file is named.
  EXPECT_THAT(server.Process().Output(), testing::HasSubstr("900.sqlite cannot be read"));
}

}  // namespace
}  // namespace server
