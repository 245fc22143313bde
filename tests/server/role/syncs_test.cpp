// A client's changes as the server's own flows find them afterwards, without a login in between.
#include "rules/protobuf/net_logic.pb.h"
#include "rules/table/structure.schema.h"
#include "support/server/local_server.h"
#include "support/server/wire_client.h"
#include "tarnwick/table/compute_unit_code.schema.h"

namespace server {
namespace {

using namespace small_game;

pb::net_tarnwick Fell() {
  pb::net_tarnwick request;
  pb::net_tarnwick_single& flow = *request.add_requests();
  flow.set_entity_uid(kFarm);
  flow.set_flow_id(kFell);
  return request;
}

// Else the server would pay two wood for a sapling that the client has already spent.
TEST(Syncs, AStackThatTheClientTookOutIsGoneForTheServersFlows) {
  LocalServer server;
  WireClient client(server.Port());
  const RoleState start = client.LogIn("ann");
  pb::data_sync sync;
  for (const pb::resource& stack : start.resources.resource_container_map().at(kBag).resources()) {
    if (stack.tid() == kSapling) (*sync.mutable_delete_resources())[kBag].add_value(stack.uid());
  }
  // A container that the role does not have has nothing to take out.
  (*sync.mutable_delete_resources())[77].add_value(1);
  ASSERT_TRUE(client.Ask(Cmd::DataSync, sync).state());

  EXPECT_FALSE(client.Ask(Cmd::TarnwickDo, Fell(), 2).status());
  const RoleState saved = WireClient(server.Port()).LogIn("ann");
  EXPECT_EQ(Held(saved, kSapling), 0);
  EXPECT_EQ(Held(saved, kWood), 0);
}

}  // namespace
}  // namespace server
