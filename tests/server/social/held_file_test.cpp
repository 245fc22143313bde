// Another program that holds the shared file's write lock keeps no reply past the client's patience, and what could not
// be written meanwhile is written once it lets go.
#include "base/system/clock.h"
#include "rules/logic/properties.schema.h"
#include "rules/protobuf/net_social.pb.h"
#include "rules/table/text.schema.h"
#include "server/store/mailbox.h"
#include "support/server/social_game.h"

namespace server {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using Property = logic::DynamicPropertyCode;

/// A client closes a connection that has not answered in so long.
constexpr double kClientSeconds = 5;

/// The seconds that `ask` takes.
double Timed(const std::function<void()>& ask) {
  const double start = Clock::Seconds();
  ask();
  return Clock::Seconds() - start;
}

TEST_F(Friends, EveryRequestIsAnsweredInTheClientsTimeWhileAnotherProgramHoldsTheSharedFile) {
  Database holder(server.Data() / "server");
  holder.Query("BEGIN IMMEDIATE");
  usleep(1'100'000);  // the board takes a role's change once a second at most, so each request below has one for it
  pb::nick_name_change rename;
  rename.set_name("Annie");
  // Each has shared writes that wait: the row on the board, a letter, its posting again, the new role.
  EXPECT_LT(Timed([&] { EXPECT_TRUE(ann.client->Ask(Cmd::NickNameChange, rename, ++ann.seq).state()); }),
            kClientSeconds);
  EXPECT_LT(Timed([&] { EXPECT_TRUE(ann.Run(kRequest, bob.id).status()); }), kClientSeconds);
  rename.set_name("Ann B");
  EXPECT_LT(Timed([&] { EXPECT_TRUE(ann.client->Ask(Cmd::NickNameChange, rename, ++ann.seq).state()); }),
            kClientSeconds);
  pb::data_sync sync;
  pb::resource_currency_container& purse = (*sync.mutable_update_resource_currencies())[small_game::kPurse];
  purse.set_capacity(1'000);
  purse.set_value(7);
  EXPECT_LT(Timed([&] { EXPECT_TRUE(ann.client->Ask(Cmd::DataSync, sync, ++ann.seq).state()); }), kClientSeconds);
  // The process that gives the role up tries its row on the board once more first.
  EXPECT_LT(Timed([&] { ann.Enter(); }), kClientSeconds);
  // A new account cannot be had without the shared file: refused as busy, and the connection stays for another try.
  WireClient cid(server.Port());
  EXPECT_LT(Timed([&] {
              try {
                cid.LogIn("cid");
                ADD_FAILURE() << "a new role is made while another program holds the accounts";
              } catch (const std::exception& refused) {
                EXPECT_THAT(refused.what(), HasSubstr(std::to_string(table::ErrorCode::SERVER_BUSY)));
              }
            }),
            kClientSeconds);
  holder.Query("COMMIT");

  // All that waited is written with the next requests, once.
  cid.LogIn("cid");
  EXPECT_GT(cid.roleId, 0);
  ann.Look();
  bob.Look();
  EXPECT_THAT(ListIn(bob.Pushed(), Property::FRIEND_REQUEST_LIST), ElementsAre(ann.id));
  Database shared(server.Data() / "server");
  EXPECT_THAT(Mailbox(shared).For(bob.id), IsEmpty());
  const auto board = ann.client->Ask(Cmd::UpdateBillboardLevel, {}, ++ann.seq).roles();
  const auto own = std::ranges::find(board, ann.id, &pb::net_billboard_role_info_for_level::role_id);
  ASSERT_NE(own, board.end());
  EXPECT_EQ(own->nick_name(), "Ann B");
  ann.Enter();
  EXPECT_EQ(ann.client->summary.name(), "Ann B");
  EXPECT_THAT(ListIn(ann.state.logic.entity_map().at(ann.friendUid).dynamic_property(), Property::FRIEND_REQUEST_LIST),
              IsEmpty());
}

}  // namespace
}  // namespace server
