// The sample game's pen, asked for by a client that the server does not trust: a helping costs a corn, and without one
// the hen goes hungry.
#include "rules/protobuf/net_logic.pb.h"
#include "support/server/local_server.h"
#include "support/server/wire_client.h"

namespace server {
namespace {

constexpr Tid kPen = 700, kHatch = 702, kFeed = 704, kCorn = 2202;
/// What a new player's bag holds.
constexpr int64_t kStartingCorn = 4;

pb::net_tarnwick PenFlow(Uid entityUid, Tid flowTid) {
  pb::net_tarnwick request;
  pb::net_tarnwick_single& flow = *request.add_requests();
  flow.set_entity_uid(entityUid);
  flow.set_flow_id(flowTid);
  return request;
}

TEST(SamplePen, EachHelpingTakesACornAndNoneIsGivenWithout) {
  const LocalServer server(LocalServer::SampleGame{});
  WireClient client(server.Port());
  const RoleState start = client.LogIn("ann");
  Uid pen = 0;
  for (const auto& [uid, entity] : start.logic.entity_map()) pen = entity.tid() == kPen ? uid : pen;
  ASSERT_NE(pen, 0);
  ASSERT_EQ(Held(start, kCorn), kStartingCorn);
  ASSERT_TRUE(client.Ask(Cmd::TarnwickDo, PenFlow(pen, kHatch)).status());

  for (int64_t fed = 1; fed <= kStartingCorn; ++fed) {
    ASSERT_TRUE(client.Ask(Cmd::TarnwickDo, PenFlow(pen, kFeed)).status()) << "helping " << fed;
    EXPECT_EQ(Held(client.LogIn("ann"), kCorn), kStartingCorn - fed);
  }
  const pb::net_tarnwick_back refused = client.Ask(Cmd::TarnwickDo, PenFlow(pen, kFeed));
  EXPECT_FALSE(refused.status());
  EXPECT_NE(refused.error(), 0);
  EXPECT_EQ(Held(client.LogIn("ann"), kCorn), 0);
}

}  // namespace
}  // namespace server
