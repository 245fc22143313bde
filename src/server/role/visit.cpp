/*
 * Builds the copy of a ship that a visitor receives, with its uids moved into a range that belongs
 * to the visited role. VisitorsView walks the entities and the stacks and sends their uids through
 * VisitedUid, whether they stand in a field, a list, a map key, a property or a stack's extra. The
 * mapping depends on nothing but the role and the uid, so a reference still matches the entity or
 * stack that it names after both have moved.
 */
#include "server/role/visit.h"

#include "rules/logic/properties.schema.h"
#include "rules/protobuf/data_sync.pb.h"
#include "rules/protobuf/message.h"
#include "rules/table/structure.schema.h"

namespace server {
namespace {

/// Far above what a role counts to, and room for about 8 million roles below the sign.
constexpr int kUidBits = 40;

void MoveUids(Uid roleId, google::protobuf::RepeatedField<int64_t>& uids) {
  for (int64_t& uid : uids) uid = VisitedUid(roleId, uid);
}

using Property = logic::DynamicPropertyCode;

/// The properties whose value is an entity's or a stack's uid, or a list of them: they follow their uids.
constexpr std::array kUidProperties{Property::F_SHIP_RELATE_ENTITY_UID, Property::F_PORTAL_OWNER,
                                    Property::PLANTING_BINDING_WIND_POWER_STATION, Property::CAPSULE_RESOURCE_UID};
constexpr std::array kUidListProperties{Property::WIND_POWER_STATION_BINDING_PLANTING_LIST};

void MoveUidsIn(Uid roleId, google::protobuf::Map<int64_t, pb::any_value>& properties) {
  for (const Tid tid : kUidProperties) {
    const auto found = properties.find(tid);
    if (found != properties.end() && found->second.id() == DataStructureCode::INT64)
      found->second.set_int64_value(VisitedUid(roleId, found->second.int64_value()));
  }
  for (const Tid tid : kUidListProperties) {
    const auto found = properties.find(tid);
    // A value stored under another type than the expected one is left as it is.
    if (found == properties.end() || found->second.id() != DataStructureCode::INT_ARRAY) continue;
    // The list lies serialized inside the property's value, so it is parsed, moved and written
    // back whole.
    auto list = ParseMessage<pb::data_sync::int64_array>(found->second.value());
    MoveUids(roleId, *list.mutable_value());
    found->second.set_value(SerializeMessage(list));
  }
}

/// A stack's extras that hold a uid: the ship part that a decoration stands on, the stack that a capsule holds.
constexpr std::array kUidExtras{logic::ResourcePropertyCode::DECORATION_ENTITY_UID,
                                logic::ResourcePropertyCode::INCLUDED_RES_UID};

void MoveUidsIn(Uid roleId, pb::resource& stack) {
  for (const Tid tid : kUidExtras) {
    const auto found = stack.mutable_extra()->find(tid);
    if (found != stack.mutable_extra()->end() && found->second.id() == DataStructureCode::INT64)
      found->second.set_int64_value(VisitedUid(roleId, found->second.int64_value()));
  }
}

}  // namespace

Uid VisitedUid(Uid roleId, Uid uid) {
  // A moved uid of a role from 1 up is at least 2^40, so a second pass returns it unchanged. Role
  // 3 and uid 5 give 3 * 2^40 + 5 = 3298534883333.
  if (uid <= 0 || uid >= (Uid{1} << kUidBits)) return uid;  // 0 is none
  return (roleId << kUidBits) | uid;
}

pb::net_ship_base_info VisitorsView(const pb::net_ship_base_info& ship, Uid roleId) {
  pb::net_ship_base_info view;
  // The view starts empty, so a field of the ship that is not copied here does not reach the
  // visitor.
  view.set_name(ship.name());
  for (const auto& [uid, saved] : ship.entity_map()) {
    pb::entity entity = saved;
    entity.set_uid(VisitedUid(roleId, entity.uid()));
    entity.set_parent(VisitedUid(roleId, entity.parent()));
    entity.set_owner(VisitedUid(roleId, entity.owner()));
    MoveUids(roleId, *entity.mutable_children());
    MoveUids(roleId, *entity.mutable_entities());
    MoveUidsIn(roleId, *entity.mutable_dynamic_property());
    (*view.mutable_entity_map())[VisitedUid(roleId, uid)] = std::move(entity);
  }
  for (const auto& [tid, saved] : ship.container_map()) {
    // The container's key is no uid and stays; the stacks are changed in the copy, through this
    // reference.
    pb::resource_container& container = (*view.mutable_container_map())[tid] = saved;
    for (pb::resource& stack : *container.mutable_resources()) {
      stack.set_uid(VisitedUid(roleId, stack.uid()));
      MoveUidsIn(roleId, stack);
    }
  }
  *view.mutable_task_map() = ship.task_map();
  *view.mutable_counter_map() = ship.counter_map();
  return view;
}

}  // namespace server
