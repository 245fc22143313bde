#pragma once

#include "base/system/files.h"
#include "server/common.h"

namespace server {

struct Settings {
  std::string address = "127.0.0.1";
  /// 0 takes a free one.
  int port = 0;
  std::string proofText;
  /// Where the roles are saved.
  Path folder;
  /// A client sends a heartbeat after 30 s in which it has heard nothing.
  double silenceSeconds = 90;
  /// How long a login waits for the role's holder to yield it before it is refused: within the 5 s that the client
  /// waits for its reply.
  double takeOverSeconds = 4;
  /// The loopback port of the gift-code service; 0 takes a free one, and a negative one runs none.
  int redemptionPort = -1;
  /// What the processes of the logged-in roles may hold together; 0 for the memory that the machine has available
  /// when the server starts.
  int64_t memoryBytes = 0;
  /// Processes that wait for a connection, each of about 3 MiB of its own; one beyond them ends. By default as many as
  /// may serve connections at once, the logged-in roles' and those that have not logged in yet: so a login forks only
  /// when more connections are open at once than ever before, as a fork and the pages that a new process touches take
  /// longer than the login. A client's next connection comes while the process that served its last still writes the
  /// logout, so a crowd that logs in one after the other keeps twice its number of processes; a pool of sixteen ended
  /// and forked processes all the while, and silent connections took the processes that an honest login would find.
  size_t idleProcesses = 128;
};

}  // namespace server
