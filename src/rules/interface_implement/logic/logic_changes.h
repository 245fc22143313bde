// What the outermost commit did to the logic's data, and how that is told in a message. The two writers are for a
// participant's Commit; at any other time there are no changes. They cost what has changed.
#pragma once

#include "rules/common.h"
#include "tarnwick/data_structure/entity.h"

namespace rules {

namespace pb {
class data_sync;
}

/// Each entity that is new or has changed, whole, and the uids that are gone.
void WriteCommittedEntities(const EntityMap& entities, pb::data_sync& sync);
/// A value that does not fit its DynamicPropertyTable row is logged and left out.
void WriteCommittedProperties(const PropertyMap& properties, pb::data_sync& sync);

}  // namespace rules
