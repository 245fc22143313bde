// A real server and a client logged in to it from the far end of its socket, with the requests that its tests send.
#pragma once

#include "rules/protobuf/net_logic.pb.h"
#include "rules/protobuf/net_resource.pb.h"
#include "rules/table/structure.schema.h"
#include "support/server/local_server.h"
#include "support/server/wire_client.h"
#include "tarnwick/table/compute_unit_code.schema.h"

namespace server {

/// A batch of the farm's flows, each given 1 as the client's parameter; `partial` lets the batch do less than all.
inline pb::net_tarnwick Flows(std::initializer_list<Tid> flowTids, bool partial = false) {
  pb::net_tarnwick request;
  request.set_allow_partial_failure(partial);
  for (const Tid flowTid : flowTids) {
    pb::net_tarnwick_single& flow = *request.add_requests();
    flow.set_entity_uid(small_game::kFarm);
    flow.set_flow_id(flowTid);
    pb::any_value& amount =
        *(*flow.mutable_parameter())[tarnwick::table::ComputeUnitCode::CLIENT_PARAM_INT64].add_value();
    amount.set_id(DataStructureCode::INT64);
    amount.set_int64_value(1);
  }
  return request;
}

inline pb::data_sync CoinsBecome(int64_t coins) {
  pb::data_sync sync;
  pb::resource_currency_container& purse = (*sync.mutable_update_resource_currencies())[small_game::kPurse];
  purse.set_capacity(1'000'000);
  purse.set_value(coins);
  return sync;
}

inline int64_t CoinsOf(const RoleState& state) {
  return state.resources.currency_container_map().at(small_game::kPurse).value();
}

/// The small game with a text note on each role: room for a write far larger than a socket takes at once.
constexpr Tid kNote = 900160;
inline std::string GameWithNotes() {
  return SmallGame() + "properties Notes = 7  target=Group\n  Note = 900160  structure=STRING\n";
}

/// A note of 32 MB, which the server is some time writing and telling.
inline pb::data_sync BulkyNote() {
  pb::data_sync bulky;
  pb::any_value& note = (*bulky.mutable_update_dynamic_properties())[kNote];
  note.set_id(DataStructureCode::STRING);
  note.set_string_value(std::string(size_t{32} << 20, 'x'));
  return bulky;
}

class Protocol : public testing::Test {
 protected:
  RoleState Saved(const std::string& account = "ann") { return WireClient(server.Port()).LogIn(account); }

  LocalServer server;
  WireClient client{server.Port()};
};

}  // namespace server
