// Roles of a small game with friends, each played by a player of its own on a connection to one real server.
#pragma once

#include "rules/protobuf/data_sync.pb.h"
#include "rules/protobuf/net_logic.pb.h"
#include "rules/table/entities.schema.h"
#include "rules/table/structure.schema.h"
#include "support/server/local_server.h"
#include "support/server/wire_client.h"
#include "tarnwick/table/compute_unit_code.schema.h"

namespace server {

/// The friend entity's flows.
inline constexpr Tid kRequest = 13443, kAccept = 13444, kLike = 13445, kDelete = 13446, kDetails = 13447,
                     kSuggest = 13448;

inline std::string SocialGame() {
  return SmallGame().append(R"(
table StartupTable
  9  flowTid=Friend.Create
properties OnFriend = 5
  FRIEND_LIST
  FRIEND_REQUEST_LIST
  FRIEND_GIVE_LIKES_COUNT
  FRIEND_TODAY_LIKE_FRIEND_LIST
  FRIEND_GET_LIKES
  FRIEND_TODAY_BE_LIKED_FRIEND_LIST
  FRIEND_BE_LIKED_LAST_TIME

entity Friend = 13441
  static Likes = 5
  static Friends = 2
  flow Create = 13442  allowClientExecute=false
    UPGRADE
  flow Request = 13443
    role = CLIENT_PARAM_INT64
    F_FRIEND_SEND_REQUEST  UID=role MAX_COUNT=Friends
  flow Accept = 13444
    role = CLIENT_PARAM_INT64
    F_FRIEND_ACCEPT_REQUEST  UID=role MAX_COUNT=Friends
  flow Like = 13445
    role = CLIENT_PARAM_INT64
    F_FRIEND_GIVE_A_LIKE  UID=role MAX_COUNT=Likes
  flow Delete = 13446
    role = CLIENT_PARAM_INT64
    F_FRIEND_DELETE  UID=role
  flow Details = 13447
    F_FRIEND_UPDATE_ROLE_DATA_FOR_FRIEND_LIST
  flow Suggest = 13448
    F_FRIEND_UPDATE_ROLE_DATA_FOR_REFERRING_LIST

properties Billboard = 6  target=Group
  G_BILLBOARD_SODA_SELL_RANK

table ManagementScaleUnlockTable
  Angler
table CounterTypeTable
  CounterTypeCode.GOLD_BY_SODA_SELL
table CounterTable
  SodaGold = 7300  type=CounterTypeCode.GOLD_BY_SODA_SELL
)");
}

inline Uid FriendEntity(const RoleState& state) {
  for (const auto& [uid, entity] : state.logic.entity_map()) {
    if (entity.tid() == EntityCodeCode::FRIEND) return uid;
  }
  return 0;
}

inline std::vector<int64_t> ListIn(const google::protobuf::Map<int64_t, pb::any_value>& properties, Tid propertyTid) {
  const auto found = properties.find(propertyTid);
  if (found == properties.end()) return {};
  // A list of numbers travels as the one repeated field of its message.
  const auto list = ParseMessage<pb::data_sync::int64_array>(found->second.value());
  return {list.value().begin(), list.value().end()};
}

inline int64_t NumberIn(const google::protobuf::Map<int64_t, pb::any_value>& properties, Tid propertyTid) {
  const auto found = properties.find(propertyTid);
  return found == properties.end() ? 0 : found->second.int64_value();
}

/// A player with a role of its own.
struct Player {
  Player(int port, const std::string& account) : port(port), account(account) { Enter(); }

  /// On a new connection, which takes the role over.
  void Enter() {
    client.emplace(port);
    state = client->LogIn(account);
    id = client->roleId;
    friendUid = FriendEntity(state);
    ASSERT_NE(friendUid, 0);
  }

  pb::net_tarnwick_back Run(Tid flowTid, Uid other = 0) {
    pb::net_tarnwick request;
    pb::net_tarnwick_single& flow = *request.add_requests();
    flow.set_entity_uid(friendUid);
    flow.set_flow_id(flowTid);
    pb::any_value& role =
        *(*flow.mutable_parameter())[tarnwick::table::ComputeUnitCode::CLIENT_PARAM_INT64].add_value();
    role.set_id(DataStructureCode::INT64);
    role.set_int64_value(other);
    return client->Ask(Cmd::TarnwickDo, request, ++seq);
  }

  /// Requests after which the letters sent to the role are in: what they change is pushed after the first reply, and
  /// read with the second.
  void Look() {
    pb::net_lookup_role_info ask;
    ask.set_role_id(id);
    for (int request = 0; request < 2; ++request) client->Ask(Cmd::LookupRoleInfo, ask, ++seq);
  }

  /// The friend entity's properties, as the last push of the server's own changes left them.
  google::protobuf::Map<int64_t, pb::any_value> Pushed() {
    return client->LastPush(Port::TarnwickChange).entity_map().at(friendUid).dynamic_property();
  }

  int port;
  std::string account;
  std::optional<WireClient> client;
  RoleState state;
  Uid id = 0;
  Uid friendUid = 0;
  int64_t seq = 1;
};

class Friends : public testing::Test {
 protected:
  LocalServer server{SocialGame()};
  Player ann{server.Port(), "ann"};
  Player bob{server.Port(), "bob"};
};

}  // namespace server
