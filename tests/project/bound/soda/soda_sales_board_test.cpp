/*
 * Checks what the providers and rows of the soda-sales board show as server data comes in. The
 * fixture fills the tables and sets the player's role id; SodaBoard asks for the board, answers
 * with the given roles and runs an update, so that providers bound earlier can be compared with
 * the new board. The coins come from two counters changed by server pushes. Rows take their values
 * from the board or, for the player's own row, from the bound level and coin providers.
 */
#include "binding/provider/storage/storage.h"
#include "project/base/dp_role_name.h"
#include "project/base/dp_role_uid.h"
#include "project/common.h"
#include "project/singletons/community/billboard.h"
#include "rules/network/commands.h"
#include "rules/protobuf/net_social.pb.h"
#include "rules/protobuf/net_task.pb.h"
#include "support/binding/binding_test.h"
#include "support/project/singleton_fixture.h"

namespace project {
namespace {

using binding::NumbersOf;

using testing::ElementsAre;

/// The soda-sales board as the server answers it, and the counters of the coins it pays.
class SodaBoards : public SingletonTest {
 protected:
  static constexpr Uid kPlayer = 6;
  static constexpr Tid kEarned = 9101, kAtLastGame = 9102;

  void SetUp() override {
    // The ranges of row 1 end at place 10, while row 2 covers places 1 to 100. A role at place 11
    // thus tells the two apart: it is in no range of row 1 but would be in range 0 of row 2.
    StartSingletons(R"(
table CounterTypeTable
  CounterTypeCode.GOLD_BY_SODA_SELL
  CounterTypeCode.GOLD_BY_SODA_SELL_FOR_LAST_SODA_SELL_GAME
table CounterTable
  9101  type=CounterTypeCode.GOLD_BY_SODA_SELL
  9102  type=CounterTypeCode.GOLD_BY_SODA_SELL_FOR_LAST_SODA_SELL_GAME
table BillboardSodaSellTable
  1  rank_begin=[1, 2, 4] rank_end=[1, 3, 10]
  2  rank_begin=[1] rank_end=[100]
)");
    DPRoleUid::SetRoleUid(kPlayer);
  }
  void SodaBoard(const std::vector<int64_t>& roles, int64_t startTime) {
    // The request goes out first, since the reply answers it; Digest and Step then bring the new
    // board to the bound providers.
    Billboard::UpdateSodaSellBillboard();
    Expect(Cmd::UpdateBillboardSodaSell);
    pb::net_billboard_roles_info_for_soda_sell_back reply;
    reply.set_start_time(startTime);
    for (const int64_t id : roles) reply.add_roles()->set_role_id(id);
    server.Reply(request, reply);
    Digest();
    Step();
  }
};

TEST_F(SodaBoards, TheRewardRangeIsOfTheFirstRowAndTheStartTimeFollowsTheSodaBoard) {
  LogIn();
  SodaBoard({kPlayer, 2, 3, 4, 5}, 1000);
  const Ref<Int64> role = Int64::New(kPlayer);
  const auto range = AddBound("DPBillboardSodaSellRankRangeIndex", {{"roleIdDataProvider", Given(role)}});
  const auto rank = AddBound("DPBillboardSodaSellPlayerRank");
  const auto start = AddBound("DPBillboardSodaSellStartTime");
  const auto roles = AddBound("DPBillboardSodaSellRoleList");
  EXPECT_EQ(Shown<Int64>(range), 0) << "place 1";
  EXPECT_EQ(Shown<Int64>(rank), 0);
  EXPECT_EQ(Shown<Int64>(start), 1000);

  role->SetValue(3);
  Step();
  EXPECT_EQ(Shown<Int64>(range), 0) << "the role id is read at the next update only";
  // Role 3 is at place 3, within 2 to 3, which is range 1; then at place 4, within 4 to 10, which
  // is range 2; then off the board, which gives -1.
  const struct {
    std::vector<int64_t> board;
    int64_t range;
  } cases[] = {{{1, 2, 3}, 1}, {{1, 2, 7, 3}, 2}, {{1, 2}, -1}};
  for (const auto& [board, expected] : cases) {
    SodaBoard(board, 2000);
    EXPECT_EQ(Shown<Int64>(range), expected) << testing::PrintToString(board);
  }
  // Eleven entries with the same role id: the role list keeps the repeats.
  SodaBoard(std::vector<int64_t>(11, 8), 3000);
  EXPECT_EQ(Shown<Int64>(start), 3000);
  EXPECT_THAT(NumbersOf(roles), ElementsAre(8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8));
  role->SetValue(8);
  SodaBoard(
      [] {
        std::vector<int64_t> board(10, 1);
        board.push_back(8);
        return board;
      }(),
      3000);
  EXPECT_EQ(Shown<Int64>(range), -1) << "place 11 is in no range";
  // The rank is that of the player, role 6, who is not on this board, and not that of role 8, to
  // which the range is bound.
  EXPECT_EQ(Shown<Int64>(rank), -1);
}

TEST_F(SodaBoards, SodaCoinsAreThoseBeyondTheLastGameOnceAPushIsIn) {
  (*saved.tasks.mutable_counter_map())[kEarned] = 120;
  (*saved.tasks.mutable_counter_map())[kAtLastGame] = 150;
  LogIn();
  Step(2);
  const auto coins = AddBound("DPBillboardSodaSellCoin");
  EXPECT_EQ(Shown<Int64>(coins), 0) << "never below 0";
  // A push adds to its counter and does not replace it. Earned coins go from 120 to 220, and 220 -
  // 150 = 70; the last-game counter then reaches 170, which leaves 50; then 225 - 170 = 55. The 0
  // shown before is 120 - 150 held at zero.
  const struct {
    Tid counter;
    int64_t value;
    int64_t coins;
  } cases[] = {{kEarned, 100, 70}, {kAtLastGame, 20, 50}, {kEarned, 5, 55}};
  for (const auto& [counter, value, expected] : cases) {
    pb::net_counter_change push;
    push.set_counter_id(counter);
    push.set_value(value);
    server.Push(Port::CounterChangeAdd.id, push);
    Digest();
    Step();
    EXPECT_EQ(Shown<Int64>(coins), expected);
  }
}

// A row of another role waits for the board and shows its entry there; one off the board keeps its storages; the
// player's own row shows the player's values as they change.
TEST_F(SodaBoards, ARowShowsItsRolesEntryOrThePlayersOwnValues) {
  LogIn();
  const Ref<Int64> level = Int64::New(12), coins = Int64::New(300);
  struct Row {
    Ptr<binding::DPStorage> nick, level, coins;
  };
  // The rows share one level and one coin provider, so a row of another role that used them by
  // mistake would show 12 and 300.
  const auto row = [&](Uid role) {
    const Row shown{AddBound<binding::DPStorage>("DPStorageForString"),
                    AddBound<binding::DPStorage>("DPStorageForInt64"),
                    AddBound<binding::DPStorage>("DPStorageForInt64")};
    AddListening("DRBillboardRoleInfoForSodaSell", {{"dataProvider", Given(Int64::New(role))},
                                                    {"levelDataProvider", Given(level)},
                                                    {"sellCoinDataProvider", Given(coins)},
                                                    {"nickStorage", Ptr<Component>(shown.nick)},
                                                    {"levelStorage", Ptr<Component>(shown.level)},
                                                    {"sellCoinLevelStorage", Ptr<Component>(shown.coins)}});
    return shown;
  };
  const auto values = [](const Row& shown) {
    return std::tuple(binding::Shown<String>(shown.nick), binding::Shown<Int64>(shown.level),
                      binding::Shown<Int64>(shown.coins));
  };
  const Row named = row(3), unnamed = row(2), absent = row(5), own = row(kPlayer);
  Settle();
  EXPECT_EQ(values(named), std::tuple("", 0, 0)) << "no board yet";
  // The player's own row is compared by level and coins alone; its nick is left out.
  EXPECT_EQ(std::tuple(std::get<1>(values(own)), std::get<2>(values(own))), std::tuple(12, 300));

  Billboard::UpdateSodaSellBillboard();
  Expect(Cmd::UpdateBillboardSodaSell);
  pb::net_billboard_roles_info_for_soda_sell_back reply;
  const auto entry = [&](Uid role, std::string nick, int64_t sold, int64_t at) {
    pb::net_billboard_role_info_for_soda_sell& added = *reply.add_roles();
    added.set_role_id(role);
    added.set_nick_name(std::move(nick));
    added.set_sell_coin(sold);
    added.set_level(at);
  };
  entry(3, "Eel", 90, 9);
  // The empty nick makes this row fall back to the default name, while its level and coins still
  // come from the entry.
  entry(2, "", 40, 7);
  entry(kPlayer, "Old", 1, 1);
  server.Reply(request, reply);
  Digest();
  Step();
  EXPECT_EQ(values(named), std::tuple("Eel", 9, 90));
  EXPECT_EQ(values(unnamed), std::tuple(DPRoleName::DefaultName(), 7, 40));
  EXPECT_EQ(values(absent), std::tuple("", 0, 0));
  EXPECT_EQ(std::tuple(std::get<1>(values(own)), std::get<2>(values(own))), std::tuple(12, 300))
      << "the player's own values, not the board's";

  // The row of role 3 is bound to this same coins object but has to keep the 90 from its board
  // entry.
  OnWorker([&] { coins->SetValue(310); });
  Settle();
  EXPECT_EQ(std::get<2>(values(own)), 310);
  EXPECT_EQ(std::get<2>(values(named)), 90);
}

}  // namespace
}  // namespace project
