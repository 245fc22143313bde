#pragma once

#include "rules/common.h"
#include "rules/network/commands.h"
#include "support/orvanta/memory_connection.h"

namespace rules {

/// The game client's whole receive path without a socket, for figures and fuzzing. It starts the singletons that it
/// needs. The client has no address, so its requests only become pending; what is given to Receive reaches it as if
/// its own connection had read it.
class SocketlessClient {
 public:
  SocketlessClient();
  ~SocketlessClient();

  /// Fails what is pending and starts over: the next frame is the server's time.
  void Reopen();
  /// In pieces as large as a socket's reads; then one frame's pump.
  void Receive(std::string_view bytes);

 private:
  MemoryConnection m_Wire;
};

}  // namespace rules
