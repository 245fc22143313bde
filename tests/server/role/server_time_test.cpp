// A role's flows on the server tell the time by the server's clock.
#include <chrono>

#include "rules/protobuf/net_logic.pb.h"
#include "support/server/local_server.h"
#include "support/server/wire_client.h"

namespace server {
namespace {

using namespace small_game;

int64_t WallMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The game reckons its days in UTC+8, and a server whose zone is another must still give the time since 1970 as it is.
TEST(ServerTime, AFlowTellsTheTimeSince1970WhateverTheZone) {
  constexpr Tid kStamp = 106;
  setenv("TZ", "UTC0", 1);  // inherited by the server
  LocalServer server(SmallGame() + R"(
extend Farm
  flow Stamp = 106
    now = NOW_TIME
    HANDLE_VALUE_INT64_SETTING_FOR_MEMORY  VALUE=now on=Reaped
)");
  WireClient client(server.Port());
  client.LogIn("ann");
  pb::net_tarnwick request;
  request.add_requests()->set_entity_uid(kFarm);
  request.mutable_requests(0)->set_flow_id(kStamp);
  const int64_t before = WallMilliseconds();
  const pb::net_tarnwick_back reply = client.Ask(Cmd::TarnwickDo, request);
  const int64_t after = WallMilliseconds();
  ASSERT_TRUE(reply.status());
  const int64_t stamped = reply.entity_map().at(kFarm).dynamic_property().at(kReaped).int64_value();
  EXPECT_GE(stamped, before);
  EXPECT_LE(stamped, after);
}

}  // namespace
}  // namespace server
