// What a clumsy or hostile client cannot do to the real server, nor to the other players.
#include <sys/socket.h>

#include <atomic>
#include <numeric>
#include <thread>

#include "base/system/clock.h"
#include "base/text/text.h"
#include "rules/protobuf/collection.pb.h"
#include "rules/protobuf/net_logic.pb.h"
#include "rules/table/structure.schema.h"
#include "server/wire/listener.h"
#include "server/wire/protocol_fixture.h"
#include "support/server/local_server.h"
#include "support/server/wire_client.h"

namespace server {
namespace {

using namespace small_game;
using testing::HasSubstr;
using testing::Not;

pb::net_tarnwick FlowOn(Uid entityUid, Tid flowTid) {
  pb::net_tarnwick request;
  pb::net_tarnwick_single& flow = *request.add_requests();
  flow.set_entity_uid(entityUid);
  flow.set_flow_id(flowTid);
  return request;
}

pb::any_value Number(int64_t id, int64_t value) {
  pb::any_value number;
  number.set_id(id);
  number.set_int64_value(value);
  return number;
}

TEST(Hostile, SilentConnectionsGiveWayToOneThatLogsIn) {
  LocalServer server;
  std::deque<WireClient> silent;
  for (size_t i = 0; i < Listener::kMaxWaiting; ++i) silent.emplace_back(server.Port());
  WireClient honest(server.Port());
  EXPECT_EQ(Held(honest.LogIn("ann"), kSapling), 2);
  silent.front().AwaitClose();  // the oldest

  // A connection that is logged in no longer counts among them.
  for (int i = 0; i < 3; ++i) silent.emplace_back(server.Port());
  EXPECT_EQ(Held(honest.LogIn("ann"), kSapling), 2);
  EXPECT_EQ(Held(WireClient(server.Port()).LogIn("bob"), kSapling), 2);
}

// Past the handshake too: one that has begun to send its login stays, however many come after it and say nothing.
TEST(Hostile, SilentConnectionsPastTheHandshakeGiveWayBeforeOneThatHasBegunItsLogin) {
  LocalServer server;
  WireClient honest(server.Port());
  pb::net_login login;
  login.set_channel_id("1");
  login.set_channel_uid("ann");
  pb::c2s envelope;
  envelope.set_cmd(Cmd::Login.id);
  envelope.set_seq(1);
  envelope.set_data(SerializeMessage(login));
  const std::string framed = honest.Framed(SerializeMessage(envelope));
  honest.SendBytes(framed.substr(0, 1));
  usleep(500'000);  // for its process to read it, on a busy machine too
  std::deque<WireClient> silent;
  for (size_t i = 0; i < 2 * Listener::kMaxWaiting; ++i) silent.emplace_back(server.Port());
  honest.SendBytes(framed.substr(1));
  EXPECT_NO_THROW(honest.AwaitReply(Cmd::Login.id, 1));
  silent.front().AwaitClose();
}

TEST(Hostile, AFloodOfSilentConnectionsClosesNoneThatHasSpoken) {
  LocalServer server;
  WireClient early(server.Port());  // through the handshake, not yet logged in
  std::vector<Descriptor> flood;
  for (size_t i = 0; i < Listener::kMaxSilent + Listener::kMaxWaiting; ++i)
    flood.push_back(ConnectToLoopback(server.Port()));
  WireClient late(server.Port());  // served only once the flood has been taken in
  EXPECT_EQ(Held(late.LogIn("bob"), kSapling), 2);
  EXPECT_EQ(Held(early.LogIn("ann"), kSapling), 2);

  // Beyond their number, the oldest silent ones are closed.
  char byte = 0;
  EXPECT_EQ(recv(flood.front(), &byte, 1, 0), 0);
}

// A client whose proof the listener has answered with its time, and which is still answering that: a flood of silent
// connections that comes in meanwhile closes silent ones in its place, however many.
TEST(Hostile, AFloodOfSilentConnectionsClosesNoneInTheMiddleOfItsHandshake) {
  LocalServer server;
  WireClient honest(server.Port(), std::nullopt);
  honest.SendProof(handshake::kDefaultProofText);
  std::vector<Descriptor> flood;
  for (size_t i = 0; i < 2 * Listener::kMaxSilent; ++i) flood.push_back(ConnectToLoopback(server.Port()));
  WireClient late(server.Port());  // served only once the flood has been taken in
  honest.AnswerServerTime();
  EXPECT_EQ(Held(honest.LogIn("ann"), kSapling), 2);
}

// The newest silent connection is taken in whole: one over the number closes the oldest, and no other.
TEST(Hostile, OneSilentConnectionOverTheirNumberClosesTheOldest) {
  LocalServer server;
  std::vector<Descriptor> silent;
  for (size_t i = 0; i < Listener::kMaxSilent; ++i) silent.push_back(ConnectToLoopback(server.Port()));
  WireClient late(server.Port());  // the one over, served once the others have been taken in
  EXPECT_EQ(Held(late.LogIn("ann"), kSapling), 2);

  const auto isOpen = [](const Descriptor& connection) {
    char byte = 0;
    return recv(connection, &byte, 1, MSG_DONTWAIT) < 0 && errno == EAGAIN;
  };
  EXPECT_FALSE(isOpen(silent[0]));
  EXPECT_TRUE(isOpen(silent[1]));
}

// Each connection of the flood sends one byte of a proof and stays, so none of them is silent.
TEST(Hostile, ConnectionsThatSendAPieceOfAProofHoldNoHonestLoginUp) {
  LocalServer server;
  std::atomic<size_t> opened = 0;
  // About 1,500 a second together, as many as two threads of a hostile client opened. They stop as they are let go,
  // also when a login fails.
  const auto flood = [&](const std::stop_token& stop) {
    // The newest; the listener has closed the others.
    std::deque<Descriptor> open;
    while (!stop.stop_requested()) {
      open.push_back(ConnectToLoopback(server.Port()));
      send(open.back(), "\0", 1, MSG_NOSIGNAL);
      if (open.size() > 2 * Listener::kMaxSilent) open.pop_front();
      ++opened;
      usleep(1'300);
    }
  };
  std::vector<std::jthread> floods(2);
  for (std::jthread& thread : floods) thread = std::jthread(flood);
  while (opened < Listener::kMaxSilent) usleep(10'000);

  // The client gives its handshake 3 s. Each login here is an account's first, and takes a twentieth of this alone.
  for (int i = 0; i < 12; ++i) {
    const double start = Clock::Seconds();
    EXPECT_EQ(Held(WireClient(server.Port()).LogIn(Format("honest{0}", i)), kSapling), 2);
    EXPECT_LT(Clock::Seconds() - start, 1) << "login " << i << " beside " << opened << " connections";
    usleep(500'000);
  }
  floods.clear();
  EXPECT_GT(opened, 2 * Listener::kMaxSilent) << "the flood was too thin to fill the listener's place";
}

TEST(Hostile, OneThatDoesNotLogInIsClosedAfterTheHandshakesTime) {
  LocalServer server(SmallGame(), {"--silence", "1.5"});
  WireClient idle(server.Port());
  // Heartbeats do not keep it.
  for (int i = 0; i < 2; ++i) usleep(300'000), idle.SendPayload("");
  idle.AwaitClose();
  server.Process().AwaitOutput("has not logged in in time");

  WireClient player(server.Port());
  player.LogIn("ann");
  for (int i = 0; i < 4; ++i) usleep(500'000), player.SendPayload("");
  EXPECT_EQ(Held(player.LogIn("ann"), kSapling), 2);
}

TEST(Hostile, OneThatStopsInItsHandshakeIsClosedAsOneWhoseHandshakeIsNotOver) {
  LocalServer server(SmallGame(), {"--silence", "1.5"});
  const Descriptor halting = ConnectToLoopback(server.Port());
  send(halting, "\0", 1, MSG_NOSIGNAL);
  server.Process().AwaitOutput("closes a connection whose handshake is not over");
}

// Two handshakes that end at once are handed to two new processes, the second after the first has forked: the first
// must not hold the second's connection open once the second's own process has closed it.
TEST(Hostile, EachConnectionIsClosedWhenItsOwnProcessClosesIt) {
  LocalServer server(SmallGame(), {"--silence", "1.5"});
  WireClient player(server.Port(), std::nullopt), idle(server.Port(), std::nullopt);
  for (WireClient* client : {&player, &idle}) client->SendProof(handshake::kDefaultProofText);
  // Stalled, the listener finds both handshakes over in one look.
  server.Process().Pause();
  for (WireClient* client : {&player, &idle}) client->AnswerServerTime();
  server.Process().Resume();
  player.LogIn("ann");
  const std::jthread heartbeats([&](const std::stop_token& stop) {
    try {
      while (!stop.stop_requested()) player.SendPayload(""), usleep(200'000);
    } catch (const Error&) {  // the test has failed already
    }
  });
  // The one that does not log in is closed by its process. Its end of the connection has gone, not only its writing:
  // what the client sends then is refused.
  idle.AwaitClose();
  bool refused = false;
  for (const double end = Clock::Seconds() + 20; !refused && Clock::Seconds() < end; usleep(50'000)) {
    try {
      idle.SendPayload("");
    } catch (const Error&) {
      refused = true;
    }
  }
  EXPECT_TRUE(refused) << "a connection that its process has closed is held open by another";
}

// Past the deadline, bytes that are always waiting count once: a client that talks without pause gains no time.
TEST(Hostile, OneThatKeepsOnTalkingIsClosedAtTheHandshakesTimeAllTheSame) {
  LocalServer server(SmallGame(), {"--silence", "1.5"});
  const double connected = Clock::Seconds();
  WireClient chatty(server.Port());
  std::string heartbeats;
  for (int i = 0; i < 256; ++i) heartbeats += chatty.Framed("");
  std::atomic<bool> closed = false;
  // Sends until the server closes, or long after the deadline; a full buffer only keeps more bytes waiting.
  std::thread talking([&] {
    try {
      for (const double end = connected + 20; !closed && Clock::Seconds() < end;) chatty.SendBytes(heartbeats);
    } catch (const std::exception&) {  // the server closed it
    }
  });
  chatty.AwaitClose();
  const double elapsed = Clock::Seconds() - connected;
  closed = true;
  talking.join();
  EXPECT_LT(elapsed, 1.5 + 5) << "closed only when it stopped talking";
  server.Process().AwaitOutput("has not logged in in time");
}

// One line for each close of a flood, naming how many went, and none while nothing does.
TEST(Hostile, ConnectionsThatSendNothingAreClosedWithALineThatCountsThem) {
  LocalServer server(SmallGame(), {"--silence", "1.5"});
  std::vector<Descriptor> silent;
  for (int i = 0; i < 3; ++i) silent.push_back(ConnectToLoopback(server.Port()));
  WireClient player(server.Port());
  player.LogIn("ann");
  for (const Descriptor& connection : silent) {
    char byte = 0;
    EXPECT_EQ(recv(connection, &byte, 1, 0), 0);
  }
  // Each is closed before it is told of.
  std::vector<int> told;
  for (const double end = Clock::Seconds() + 10; std::accumulate(told.begin(), told.end(), 0) < 3;) {
    ASSERT_LT(Clock::Seconds(), end) << server.Process().Output();
    usleep(10'000);
    told.clear();
    for (const std::string& line : Split(server.Process().Output(), '\n')) {
      const size_t at = line.find("closes ");
      if (line.find("that sent nothing") == std::string::npos || at == std::string::npos) continue;
      told.push_back(line.compare(at + 7, 2, "a ") == 0 ? 1 : std::stoi(line.substr(at + 7)));
    }
  }
  EXPECT_THAT(told, testing::Each(testing::Gt(0)));
}

// Not kept until the handshake's time, as though it might still speak, nor told of as one that did not log in.
TEST(Hostile, ConnectionsThatHangUpInTheHandshakeAreLetGoAtOnce) {
  LocalServer server(SmallGame(), {"--silence", "1.5"});
  for (int i = 0; i < 3; ++i) ConnectToLoopback(server.Port());
  send(ConnectToLoopback(server.Port()), "\0", 1, MSG_NOSIGNAL);  // a piece of its proof
  usleep(2'500'000);
  EXPECT_EQ(Held(WireClient(server.Port()).LogIn("ann"), kSapling), 2);
  EXPECT_THAT(server.Process().Output(), Not(HasSubstr("has not logged in in time")));
}

TEST(Hostile, ALoginSentInTimeIsServedHoweverLateTheServerComesToIt) {
  LocalServer server(SmallGame(), {"--silence", "1.5"});
  WireClient player(server.Port());
  // A server starved of the processor past the handshake's time, while the login waits for it.
  server.Process().Pause();
  const std::jthread later([&] {
    usleep(2'000'000);
    server.Process().Resume();
  });
  EXPECT_EQ(Held(player.LogIn("ann"), kSapling), 2);
}

// A client gone in the middle of a long reply is let go at once, not taken for one that reads nothing.
TEST(Hostile, AClientThatBreaksOffWhileItIsToldIsLetGoAtOnce) {
  LocalServer server(GameWithNotes());
  WireClient client(server.Port());
  client.LogIn("ann");
  ASSERT_TRUE(client.Ask(Cmd::DataSync, BulkyNote(), 2).state());

  pb::net_login login;
  login.set_channel_id("1");
  login.set_channel_uid("ann");
  client.Send(Cmd::Login.id, login, 3);
  client.BreakOff();
  for (const double end = Clock::Seconds() + 20; server.Holder(client.roleId) != 0 && Clock::Seconds() < end;) {
    usleep(10'000);
  }
  EXPECT_FALSE(server.Holder(client.roleId) != 0);
  EXPECT_THAT(server.Process().Output(), Not(HasSubstr("has read nothing")));
}

TEST(Hostile, AStartupFlowRunsOnceWhateverTheClientAsks) {
  // Its row allows the client to run it.
  constexpr Tid kCreate = 101;
  LocalServer server;
  WireClient client(server.Port());
  const RoleState start = client.LogIn("ann");
  for (const Uid entity : {kFarm, Uid{0}}) {
    const pb::net_tarnwick_back reply = client.Ask(Cmd::TarnwickDo, FlowOn(entity, kCreate));
    EXPECT_FALSE(reply.status()) << entity;
    EXPECT_EQ(reply.error_flow(), kCreate);
  }
  const RoleState after = WireClient(server.Port()).LogIn("ann");
  EXPECT_TRUE(MessagesEqual(after.resources, start.resources));
  EXPECT_TRUE(MessagesEqual(after.logic, start.logic));
}

TEST(Hostile, TheSamplesStartupFlowsAreTheServersAlone) {
  LocalServer server(LocalServer::SampleGame{});
  WireClient client(server.Port());
  const RoleState start = client.LogIn("ann");
  ASSERT_GT(start.logic.entity_map_size(), 3);
  for (const auto& [uid, entity] : start.logic.entity_map()) {
    const Tid create = entity.tid() + 1;  // the farm's, a plot's, the kitchen's and the market's
    EXPECT_FALSE(client.Ask(Cmd::TarnwickDo, FlowOn(uid, create)).status()) << uid << " " << create;
  }
  // A reconnect, as a fresh login would owe the replay of the time between.
  const RoleState after = WireClient(server.Port()).LogIn("ann", /*reconnect=*/true);
  EXPECT_TRUE(MessagesEqual(after.resources, start.resources));
  EXPECT_TRUE(MessagesEqual(after.logic, start.logic));
}

TEST(Hostile, ASyncWithAValueOfAnUnknownTypeIsRefusedAndKeepsNothing) {
  LocalServer server;
  WireClient client(server.Port());
  const RoleState start = client.LogIn("ann");

  const auto withCoins = [](int64_t coins) {
    pb::data_sync sync;
    pb::resource_currency_container& purse = (*sync.mutable_update_resource_currencies())[kPurse];
    purse.set_capacity(1'000'000);
    purse.set_value(coins);
    return sync;
  };
  std::vector<pb::data_sync> syncs(4, withCoins(50));
  (*syncs[0].mutable_update_dynamic_properties())[kSown] = Number(0, 1);
  pb::entity& farm = (*syncs[1].mutable_update_entities())[kFarm] = start.logic.entity_map().at(kFarm);
  (*farm.mutable_dynamic_property())[kSown] = Number(77'777, 1);
  pb::any_value_array list;
  *list.add_value() = Number(DataStructureCode::INT64, 1);
  *list.add_value() = Number(4242, 2);
  pb::any_value& listed = (*syncs[2].mutable_update_dynamic_properties())[kSown];
  listed.set_id(DataStructureCode::ANY_VALUE_ARRAY);
  listed.set_value(SerializeMessage(list));
  pb::resource stack = start.resources.resource_container_map().at(kBag).resources(0);
  (*stack.mutable_extra())[5] = Number(-3, 1);
  *(*syncs[3].mutable_update_resources())[kBag].add_resources() = stack;
  (*syncs[3].mutable_update_resources())[kBag].set_capacity(6);

  for (const pb::data_sync& sync : syncs) EXPECT_FALSE(client.Ask(Cmd::DataSync, sync).state());
  const RoleState unchanged = client.LogIn("ann");  // from the disk
  EXPECT_TRUE(MessagesEqual(unchanged.resources, start.resources));
  EXPECT_TRUE(MessagesEqual(unchanged.logic, start.logic));

  // The connection goes on, and the same values of known types are taken.
  (*syncs[0].mutable_update_dynamic_properties())[kSown].set_id(DataStructureCode::INT64);
  EXPECT_TRUE(client.Ask(Cmd::DataSync, syncs[0]).state());
  const RoleState later = client.LogIn("ann");
  EXPECT_EQ(later.resources.currency_container_map().at(kPurse).value(), 50);
  EXPECT_THAT(server.Process().Output(), Not(HasSubstr("数据类型")));
}

}  // namespace
}  // namespace server
