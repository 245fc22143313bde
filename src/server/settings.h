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
  /// The loopback port of the gift-code service; 0 takes a free one, and a negative one runs none.
  int redemptionPort = -1;
  /// What the processes of the logged-in roles may hold together; 0 for the memory that the machine has available
  /// when the server starts.
  int64_t memoryBytes = 0;
};

}  // namespace server
