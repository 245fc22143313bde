#pragma once

#include <mutex>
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
  /// Cuts the connection before it passes anything more.
  void CutNow() { m_CutsNow = true; }
  int Cuts() const { return m_Cuts; }

  /// Sees the bytes that are passed on, on the proxy's thread: a new connection first, with no bytes.
  enum class Passed { Connection, ToServer, ToClient };
  using Watch = std::function<void(Passed, std::string_view bytes)>;
  /// Before the first connection.
  void SetWatch(Watch watch);
  /// Asked, on the proxy's thread, how many of the bytes just received may pass before a cut; all of them for none.
  using Limit = std::function<size_t(Passed, std::string_view bytes)>;
  void SetLimit(Limit limit);
  /// While held, nothing more is passed either way, and the ends are not looked at.
  void Hold() { m_IsHeld = true; }
  void Release() { m_IsHeld = false; }
  bool IsHeld() const { return m_IsHeld; }

 private:
  static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

  void Run(std::stop_token stop);
  void Relay(int client, int server, std::stop_token stop);
  /// False when the connection is over.
  bool Pass(int from, int to, Passed direction);
  void Tell(Passed direction, std::string_view bytes);

  const int m_ServerPort;
  Descriptor m_Listener;
  int m_Port = 0;
  Random m_Random;
  std::atomic<int64_t> m_Budget = kNever;
  std::atomic<int> m_Cuts = 0;
  std::mutex m_WatchMutex;
  Watch m_Watch;
  Limit m_Limit;
  std::atomic<bool> m_IsHeld = false;
  std::atomic<bool> m_CutsNow = false;
  std::jthread m_Thread;
};

}  // namespace server
