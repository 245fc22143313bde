// What a clumsy or hostile client cannot do to the real server, nor to the other players.
#include "server/wire/listener.h"
#include "support/server/local_server.h"
#include "support/server/wire_client.h"

namespace server {
namespace {

using namespace small_game;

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

}  // namespace
}  // namespace server
