#pragma once

#include "project/protobuf/data_sync.pb.h"
#include "server/common.h"

namespace server {

/// Writes a client's changes into the managers, in one transaction; throws, and changes nothing, if they cannot be
/// read. Talks are not among what the managers hold here. Worker thread.
void ApplyClientChanges(const pb::data_sync& changes);

}  // namespace server
