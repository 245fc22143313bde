#include "server/role/sections.h"

#include "rules/interface_implement/logic/logic_changes.h"
#include "rules/interface_implement/logic/logic_merge.h"
#include "rules/protobuf/message.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace server {
namespace {

using Kind = RoleStore::Kind;

/// Whole records, by uid.
struct Entities {
  static constexpr Kind kKinds[] = {Kind::Entity};

  static void Apply(const pb::data_sync& changes) {
    const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
    for (const Uid uid : changes.delete_entities()) logic->RemoveEntity(uid);
    for (const auto& [uid, message] : SortedByKey(changes.update_entities())) {
      if (message.uid() != uid) throw KeyError(Format("Entity {0} is filed under {1}", message.uid(), uid));
      // One that is still the same entity keeps its objects, and what is bound to them.
      const Ref<Entity> held = logic->GetEntity(uid);
      if (held && held->Tid() == message.tid() && held->Index() == message.index() &&
          held->Parent() == message.parent()) {
        MergeEntity(*held, message);
        continue;
      }
      logic->RemoveEntity(uid);
      logic->AddEntity(ReadEntity(message));
    }
  }

  static void Record(Changes& changes) {
    WriteCommittedEntities(*TarnwickManager::Instance()->GetEntities(), changes.state);
  }

  static void Save(const pb::data_sync& changes, RoleStore& rows) {
    for (const Uid uid : changes.delete_entities()) rows.Delete({Kind::Entity, uid});
    for (const auto& [uid, entity] : changes.update_entities()) rows.Put({Kind::Entity, uid}, SerializeMessage(entity));
  }

  static void Load(const RoleStore::Key& row, const std::string& value, RoleState& state) {
    MergeMessage((*state.logic.mutable_entity_map())[row.key], value);
  }

  static void Reply(const pb::data_sync& changes, pb::net_tarnwick_back& reply) {
    reply.mutable_entity_map()->insert(changes.update_entities().begin(), changes.update_entities().end());
    reply.mutable_delete_entities()->MergeFrom(changes.delete_entities());
  }
};

/// The role's dynamic properties, by tid.
struct Properties {
  static constexpr Kind kKinds[] = {Kind::Property};

  static void Apply(const pb::data_sync& changes) {
    PropertyMap& properties = *TarnwickManager::Instance()->GetDynamicProperties();
    for (const Tid tid : changes.delete_dynamic_properties()) properties.DelItem(tid);
    for (const auto& [tid, message] : SortedByKey(changes.update_dynamic_properties())) {
      if (const Ref<Object> value = ReadDynamicProperty(tid, message)) ResetDynamicProperty(properties, tid, value);
    }
  }

  static void Record(Changes& changes) {
    WriteCommittedProperties(*TarnwickManager::Instance()->GetDynamicProperties(), changes.state);
  }

  static void Save(const pb::data_sync& changes, RoleStore& rows) {
    for (const Tid tid : changes.delete_dynamic_properties()) rows.Delete({Kind::Property, tid});
    for (const auto& [tid, value] : changes.update_dynamic_properties())
      rows.Put({Kind::Property, tid}, SerializeMessage(value));
  }

  static void Load(const RoleStore::Key& row, const std::string& value, RoleState& state) {
    MergeMessage((*state.logic.mutable_dynamic_property_map())[row.key], value);
  }

  static void Reply(const pb::data_sync& changes, pb::net_tarnwick_back& reply) {
    reply.mutable_dynamic_attribute()->insert(changes.update_dynamic_properties().begin(),
                                              changes.update_dynamic_properties().end());
    reply.mutable_delete_dynamic_properties()->MergeFrom(changes.delete_dynamic_properties());
  }
};

/// The talks over, by the first of their chain. The managers here hold none: the server changes them itself.
struct Talks {
  static constexpr Kind kKinds[] = {Kind::Talks};

  static void Save(const pb::data_sync& changes, RoleStore& rows) {
    for (const auto& [start, talks] : changes.update_talks()) rows.Put({Kind::Talks, start}, SerializeMessage(talks));
  }

  static void Load(const RoleStore::Key& row, const std::string& value, RoleState& state) {
    MergeMessage((*state.talks.mutable_talks_map())[row.key], value);
  }
};

template <class S>
constexpr Section RowOf() {
  Section row{.save = &S::Save, .load = &S::Load, .kinds = S::kKinds};
  if constexpr (requires { &S::Apply; }) row.apply = &S::Apply;
  if constexpr (requires { &S::Follow; }) row.follow = &S::Follow;
  if constexpr (requires { &S::Record; }) row.record = &S::Record;
  if constexpr (requires { &S::Push; }) row.push = &S::Push;
  if constexpr (requires { &S::Reply; }) row.reply = &S::Reply;
  return row;
}

/// A data_sync's fields, section by section.
constexpr Section kSections[] = {
    RowOf<Entities>(),    // update_entities, delete_entities
    RowOf<Properties>(),  // update_dynamic_properties, delete_dynamic_properties
    RowOf<Talks>(),       // update_talks
};

}  // namespace

std::span<const Section> DataSyncSections() { return kSections; }

const Section* SectionKeeping(RoleStore::Kind kind) {
  for (const Section& section : kSections) {
    if (std::ranges::count(section.kinds, kind) > 0) return &section;
  }
  return nullptr;
}

pb::data_sync::int64_array SavedTalks(RoleStore& rows, Tid talkStartId) {
  return ParseMessage<pb::data_sync::int64_array>(rows.Get({Kind::Talks, talkStartId}).value_or(""));
}

}  // namespace server
