// The server's side of the replay of an absence: it owes one at each fresh login, and ends it when it takes the
// batch. See docs/server/server.md.
#pragma once

#include "server/store/role_store.h"

namespace server {

/// At a login that is not a reconnect, of a role whose saved state has the automation's entity: the client must replay
/// the work that fell due since `since` (ms) and send it, before its login ends. A role made at this login owes none.
/// Inside GameLogic::Run.
void OweOfflineReplay(const RoleState& saved, int64_t since);

}  // namespace server
