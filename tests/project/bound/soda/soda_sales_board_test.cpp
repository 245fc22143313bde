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
  const struct {
    std::vector<int64_t> board;
    int64_t range;
  } cases[] = {{{1, 2, 3}, 1}, {{1, 2, 7, 3}, 2}, {{1, 2}, -1}};
  for (const auto& [board, expected] : cases) {
    SodaBoard(board, 2000);
    EXPECT_EQ(Shown<Int64>(range), expected) << testing::PrintToString(board);
  }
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
  EXPECT_EQ(Shown<Int64>(rank), -1);
}

TEST_F(SodaBoards, SodaCoinsAreThoseBeyondTheLastGameOnceAPushIsIn) {
  (*saved.tasks.mutable_counter_map())[kEarned] = 120;
  (*saved.tasks.mutable_counter_map())[kAtLastGame] = 150;
  LogIn();
  Step(2);
  const auto coins = AddBound("DPBillboardSodaSellCoin");
  EXPECT_EQ(Shown<Int64>(coins), 0) << "never below 0";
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

}  // namespace
}  // namespace project
