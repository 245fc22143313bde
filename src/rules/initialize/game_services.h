#pragma once

#include "rules/common.h"

namespace rules {

/// Who decides what happens to the game's state.
enum class Authority {
  /// A server does: this is its client.
  Server,
  /// This process does, and asks nobody: the local server itself, or a test.
  ThisProcess,
};

/// Plugs the game's tables, texts and protocol into the managers of resources, tasks, counters and talks, and into the
/// logic runtime: everything but the table loader. Before the singletons are initialised.
void InstallGameServices(Authority authority);

}  // namespace rules
