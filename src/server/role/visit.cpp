#include "server/role/visit.h"

namespace server {
namespace {

/// Far above what a role counts to, and room for about 8 million roles below the sign.
constexpr int kUidBits = 40;

void MoveUids(Uid roleId, google::protobuf::RepeatedField<int64_t>& uids) {
  for (int64_t& uid : uids) uid = VisitedUid(roleId, uid);
}

}  // namespace

Uid VisitedUid(Uid roleId, Uid uid) {
  if (uid <= 0 || uid >= (Uid{1} << kUidBits)) return uid;  // 0 is none
  return (roleId << kUidBits) | uid;
}

pb::net_ship_base_info VisitorsView(const pb::net_ship_base_info& ship, Uid roleId) {
  pb::net_ship_base_info view;
  view.set_name(ship.name());
  for (const auto& [uid, saved] : ship.entity_map()) {
    pb::entity entity = saved;
    entity.set_uid(VisitedUid(roleId, entity.uid()));
    entity.set_parent(VisitedUid(roleId, entity.parent()));
    entity.set_owner(VisitedUid(roleId, entity.owner()));
    MoveUids(roleId, *entity.mutable_children());
    MoveUids(roleId, *entity.mutable_entities());
    (*view.mutable_entity_map())[VisitedUid(roleId, uid)] = std::move(entity);
  }
  for (const auto& [tid, saved] : ship.container_map()) {
    pb::resource_container& container = (*view.mutable_container_map())[tid] = saved;
    for (pb::resource& stack : *container.mutable_resources()) stack.set_uid(VisitedUid(roleId, stack.uid()));
  }
  *view.mutable_task_map() = ship.task_map();
  *view.mutable_counter_map() = ship.counter_map();
  return view;
}

}  // namespace server
