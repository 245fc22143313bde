#pragma once

#include <thread>

#include "base/system/random.h"
#include "server/store/descriptor.h"

namespace server {

/// Relays connections to a port, one at a time and on a thread of its own, and cuts them at random bytes.
class CuttingProxy {
 public:
  CuttingProxy(int serverPort, uint64_t seed);

  int Port() const { return m_Port; }
  /// Cuts the connection within so many more bytes, counting both directions.
  void CutWithin(int64_t bytes) { m_Budget = m_Random.Int64(0, bytes); }
  void StopCutting() { m_Budget = kNever; }
  int Cuts() const { return m_Cuts; }

 private:
  static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

  void Run(std::stop_token stop);
  void Relay(int client, int server, std::stop_token stop);
  /// False when the connection is over.
  bool Pass(int from, int to);

  const int m_ServerPort;
  Descriptor m_Listener;
  int m_Port = 0;
  Random m_Random;
  std::atomic<int64_t> m_Budget = kNever;
  std::atomic<int> m_Cuts = 0;
  std::jthread m_Thread;
};

}  // namespace server
