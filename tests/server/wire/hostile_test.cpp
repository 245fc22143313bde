// What a clumsy or hostile client cannot do to the real server, nor to the other players.
#include "server/wire/listener.h"
#include "project/protobuf/net_logic.pb.h"
#include "support/server/local_server.h"
#include "support/server/wire_client.h"

namespace server {
namespace {

using namespace small_game;

pb::net_tarnwick FlowOn(Uid entityUid, Tid flowTid) {
  pb::net_tarnwick request;
  pb::net_tarnwick_single& flow = *request.add_requests();
  flow.set_entity_uid(entityUid);
  flow.set_flow_id(flowTid);
  return request;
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
  const RoleState after = WireClient(server.Port()).LogIn("ann");
  EXPECT_TRUE(MessagesEqual(after.resources, start.resources));
  EXPECT_TRUE(MessagesEqual(after.logic, start.logic));
}

}  // namespace
}  // namespace server
