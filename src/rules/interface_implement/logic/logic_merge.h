// Takes the server's copy of an entity or a property into the client's. Whatever is in both stays the same object, so
// that the views bound to it stay bound. Worker thread.
#pragma once

#include "rules/common.h"
#include "tarnwick/data_structure/entity.h"

namespace rules {

namespace pb {
class any_value;
class entity;
}  // namespace pb

/// A property of an unknown kind is logged and left out.
Ref<Entity> ReadEntity(const pb::entity& message);
/// None, and logged, for an unknown kind.
Ref<Object> ReadDynamicProperty(Tid propertyTid, const pb::any_value& message);

/// Merges everything but the entity's keys, and gives the tids of the properties that it has deleted. One that the
/// message has in an unknown kind stays as it is. `propertiesMerged` is told of those tids once the properties are
/// merged, before the flows, buffs and lists are.
std::vector<Tid> MergeEntity(Entity& held, const pb::entity& message,
                             const std::function<void(const std::vector<Tid>& deleted)>& propertiesMerged = {});

/// Stores a value that has come from the server, and may take over its parts. Resources are matched by uid and tid,
/// also in lists and dictionaries. A value of another class than the one held replaces it.
void ResetDynamicProperty(PropertyMap& properties, Tid propertyTid, Ptr<Object> value);

}  // namespace rules
