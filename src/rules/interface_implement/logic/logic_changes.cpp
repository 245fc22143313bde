/*
 * Puts the outcome of a commit into an outgoing data_sync: what was written goes into the update
 * maps under its uid or tid, and what was removed goes into the delete lists.
 */
#include "rules/interface_implement/logic/logic_changes.h"

#include "rules/protobuf/data_sync.pb.h"
#include "rules/structure/tarnwick_utility.h"

namespace rules {

void WriteCommittedEntities(const EntityMap& entities, pb::data_sync& sync) {
  const auto [written, removed] = entities.CommittedChanges();
  for (const auto& [uid, entity] : written) (*sync.mutable_update_entities())[uid] = TarnwickUtility::ToEntity(entity);
  for (const Uid uid : removed) sync.add_delete_entities(uid);
}

void WriteCommittedProperties(const PropertyMap& properties, pb::data_sync& sync) {
  const auto [written, removed] = properties.CommittedChanges();
  for (const auto& [tid, value] : written) {
    // An empty message skips this tid alone; the other properties are still sent.
    if (auto message = TarnwickUtility::ToDynamicProperty(tid, value)) {
      (*sync.mutable_update_dynamic_properties())[tid] = std::move(*message);
    }
  }
  for (const Tid tid : removed) sync.add_delete_dynamic_properties(tid);
}

}  // namespace rules
