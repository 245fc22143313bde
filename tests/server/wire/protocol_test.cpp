// Logins and connections of the real server, from the far end of its socket.
#include "server/wire/protocol_fixture.h"

namespace server {
namespace {

using namespace small_game;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::ThrowsMessage;

TEST_F(Protocol, ANewRoleStartsFromTheContentOnceAndAnyTextIsAnAccount) {
  const std::string account("../x'); DROP TABLE roles; --\0 `小明`", 37);
  pb::net_login login;
  login.set_channel_id("1");
  login.set_channel_uid(account);
  EXPECT_THAT(client.Ask(Cmd::LookupRoles, login).roles(), IsEmpty());

  const RoleState first = client.LogIn(account);
  EXPECT_EQ(first.logic.entity_map_size(), 1);
  EXPECT_EQ(first.resources.resource_container_map().at(kBag).capacity(), 6);
  EXPECT_THAT(first.resources.unlocks(), ElementsAre(kSapling));
  EXPECT_EQ(client.summary.active_days(), 1);

  const pb::net_lookup_roles_back found = client.Ask(Cmd::LookupRoles, login);
  EXPECT_EQ(found.channel_uid(), account);
  ASSERT_EQ(found.roles_size(), 1);
  EXPECT_EQ(found.roles(0).role_id(), client.roleId);
  EXPECT_THAT(client.TakePushIds(), IsEmpty());

  // Another role on the same connection has nothing of the first.
  client.Ask(Cmd::TarnwickDo, Flows({kFell, kReap}));
  const RoleState other = client.LogIn(account.substr(0, account.find('\0')));
  EXPECT_TRUE(MessagesEqual(other.resources, first.resources));
  EXPECT_EQ(PropertyOf(other, kFarm, kReaped), 0);
  EXPECT_EQ(Held(client.LogIn(account), kSapling), 1);

  EXPECT_THAT([&] { client.LogIn(""); }, ThrowsMessage<Error>(HasSubstr("1004012")));
}

// The limit is of the channel and the account together; one at the limit is an account like any other.
TEST_F(Protocol, AnAccountTakesUpTo256BytesWithItsChannel) {
  const std::string longest(255, 'a');  // after the channel's "1"
  EXPECT_EQ(Held(client.LogIn(longest), kSapling), 2);
  EXPECT_NE(client.roleId, 0);
  EXPECT_THAT([&] { client.LogIn(longest + "a"); }, ThrowsMessage<Error>(HasSubstr("1004013")));
}

TEST_F(Protocol, EveryRequestIsAnsweredInOrderAndBeforeALoginWithNo) {
  std::vector<int64_t> asked;
#define ASK(cmd, name, request, reply)                    \
  if (cmd != Cmd::Login.id && cmd != Cmd::LoginDev.id) {  \
    asked.push_back(cmd);                                 \
    client.Send(cmd, pb::net_empty(), std::ssize(asked)); \
    client.SendPayload("");                               \
  }
#define TELL(id, name, request) client.Send(id, pb::net_empty(), std::ssize(asked) + 1);
  PROTOCOL_COMMANDS(ASK, TELL)
  for (int64_t seq = 0; const int64_t cmd : asked) EXPECT_EQ(client.AwaitReply(cmd, ++seq), "") << cmd;

  client.Send(1014, pb::net_empty());
  EXPECT_THAT([&] { client.AwaitReply(1014, 1); }, ThrowsMessage<Error>(HasSubstr("1001001")));
}

TEST_F(Protocol, ASecondLoginTakesTheRoleOver) {
  client.LogIn("ann");
  WireClient neighbour(server.Port());
  neighbour.LogIn("bob");
  client.Ask(Cmd::TarnwickDo, Flows({kReap}));
  client.TakePushIds();

  EXPECT_EQ(CoinsOf(Saved("ann")), 11);
  client.AwaitClose();
  EXPECT_THAT(client.TakePushIds(), ElementsAre(2002));
  EXPECT_EQ(client.LastPush(Port::ReplaceAccount).label(), "wire");
  EXPECT_TRUE(neighbour.Ask(Cmd::TarnwickDo, Flows({kReap})).status());
}

// Each connection that gives the role up is told of the device that takes it, not of the one that made it.
TEST_F(Protocol, TheConnectionThatGivesWayIsToldTheDeviceThatTakesTheRole) {
  client.device = "phone";
  client.LogIn("ann");
  WireClient tablet(server.Port());
  tablet.device = "tablet";
  tablet.LogIn("ann");
  client.AwaitClose();
  EXPECT_EQ(client.LastPush(Port::ReplaceAccount).label(), "tablet");

  WireClient phone(server.Port());
  phone.device = "phone";
  phone.LogIn("ann");
  tablet.AwaitClose();
  EXPECT_EQ(tablet.LastPush(Port::ReplaceAccount).label(), "phone");
}

// One that turns to another role lets the first go and holds the second, as a connection of its own would.
TEST_F(Protocol, AConnectionThatTurnsToAnotherRoleHoldsThatOneOnly) {
  client.LogIn("ann");
  client.LogIn("bob");
  WireClient neighbour(server.Port());
  neighbour.LogIn("ann");
  EXPECT_TRUE(client.Ask(Cmd::TarnwickDo, Flows({kReap})).status()) << "bob is still played";
  EXPECT_THAT(client.TakePushIds(), testing::Not(testing::Contains(Port::ReplaceAccount.id)));

  neighbour.LogIn("bob");
  client.AwaitClose();
  EXPECT_THAT(client.TakePushIds(), ElementsAre(Port::ReplaceAccount.id));
}

TEST_F(Protocol, BadInputClosesThatConnectionOnly) {
  client.LogIn("ann");
  EXPECT_THAT([&] { WireClient(server.Port(), "mainland"); }, ThrowsMessage<Error>(HasSubstr("closed")));

  const std::function<void(WireClient&)> offences[] = {
      [](WireClient& rogue) { rogue.SendBytes("\x04\x01\x01\x01"); },
      [](WireClient& rogue) { rogue.SendPayload("\xFF\xFF\xFF"); },
  };
  for (const auto& offend : offences) {
    WireClient rogue(server.Port());
    rogue.LogIn("bob");
    offend(rogue);
    rogue.AwaitClose();
  }

  // A whole envelope whose message is cut short is refused before the connection is closed.
  for (const int64_t cmd : {Cmd::TarnwickDo.id, Cmd::DataSync.id}) {
    WireClient rogue(server.Port());
    rogue.LogIn("bob");
    pb::c2s envelope;
    envelope.set_cmd(cmd);
    envelope.set_seq(5);
    envelope.set_data("\x0A\x09");  // a field of nine bytes, and none of them
    rogue.SendPayload(SerializeMessage(envelope));
    EXPECT_THAT([&] { rogue.AwaitReply(cmd, 5); }, ThrowsMessage<Error>(HasSubstr("1003001"))) << cmd;
    rogue.AwaitClose();
  }
  EXPECT_TRUE(client.Ask(Cmd::TarnwickDo, Flows({kReap})).status());
}

}  // namespace
}  // namespace server
