// What the handlers that count for a client without a server ask first.
#pragma once

#include "rules/common.h"

namespace rules {

/// Whether this client counts the manager's changes itself: the manager is up, and no server stands behind it.
template <class Manager>
bool KeepsOwnCounts() {
  const auto bridge = Manager::ExternalAction();
  return bridge && !bridge->HasServer() && Manager::Instance();
}

}  // namespace rules
