#pragma once

#include "rules/protobuf/data_sync.pb.h"
#include "rules/protobuf/message.h"
#include "server/common.h"

namespace server {

/// False if an `any_value` anywhere in it, also inside another, has a type code that no value travels under. Throws if
/// one's payload cannot be read. Any thread.
bool HoldsOnlyKnownValues(const Message& message);

/// Writes a client's changes into the managers, section by section in one transaction; throws, and changes nothing, if
/// they cannot be read. Worker thread.
void ApplyClientChanges(const pb::data_sync& changes);

}  // namespace server
