#pragma once

#include "server/role/game_logic.h"

namespace server {

struct Push {
  int64_t id;
  std::string data;
};

/// Appends the pushes that tell a client of a commit's resources, counters and tasks, as each section says. `known`
/// stands for what the client has, so the commit must not have been saved yet.
void AppendPushes(const Changes& changes, RoleStore& known, std::vector<Push>& pushes);

}  // namespace server
