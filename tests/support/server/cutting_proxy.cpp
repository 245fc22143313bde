/*
 * Stands between a client and a server on the loopback and passes bytes both ways until an end
 * closes, or a limit, a byte budget or CutNow ends the connection. One thread accepts and relays,
 * so a second client waits in the listener's queue. The test steers that thread through atomics
 * and through two callbacks guarded by a mutex.
 */
#include "support/server/cutting_proxy.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <poll.h>

#include "support/server/wire_client.h"

namespace server {
namespace {
constexpr int kProxyPollMilliseconds = 20;
}

CuttingProxy::CuttingProxy(int serverPort, uint64_t seed)
    : m_ServerPort(serverPort), m_Listener(Checked(socket(AF_INET, SOCK_STREAM, 0), "socket")), m_Random(seed) {
  sockaddr_in address{AF_INET, 0, {htonl(INADDR_LOOPBACK)}};
  socklen_t length = sizeof address;
  const int on = 1;
  setsockopt(m_Listener, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  Checked(bind(m_Listener, reinterpret_cast<sockaddr*>(&address), length), "bind");
  Checked(listen(m_Listener, 16), "listen");
  getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
  m_Port = ntohs(address.sin_port);
  m_Thread = std::jthread([this](std::stop_token stop) { Run(stop); });
}

void CuttingProxy::SetWatch(Watch watch) {
  const std::scoped_lock lock(m_WatchMutex);
  m_Watch = std::move(watch);
}

void CuttingProxy::SetLimit(Limit limit) {
  const std::scoped_lock lock(m_WatchMutex);
  m_Limit = std::move(limit);
}

void CuttingProxy::Tell(Passed direction, std::string_view bytes) {
  const std::scoped_lock lock(m_WatchMutex);
  // The watch runs with the mutex held, so it must not call SetWatch or SetLimit, which take the
  // same one.
  if (m_Watch) m_Watch(direction, bytes);
}

void CuttingProxy::Run(std::stop_token stop) {
  while (!stop.stop_requested()) {
    if (pollfd waiting{m_Listener, POLLIN}; poll(&waiting, 1, kProxyPollMilliseconds) <= 0) continue;
    const Descriptor client(accept(m_Listener, nullptr, nullptr));
    Tell(Passed::Connection, {});
    try {
      Relay(client, ConnectToLoopback(m_ServerPort), stop);
    } catch (const Error&) {
      // The server is down, which the client learns from the close.
    }
  }
}

void CuttingProxy::Relay(int client, int server, std::stop_token stop) {
  while (!stop.stop_requested()) {
    // Asked before the hold, so that a held connection can be cut too. The exchange clears the
    // order, which thus cuts one connection.
    if (m_CutsNow.exchange(false)) {
      ++m_Cuts;
      return;
    }
    if (m_IsHeld) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kProxyPollMilliseconds));
      continue;
    }
    std::array<pollfd, 2> ends{{{client, POLLIN}, {server, POLLIN}}};
    poll(ends.data(), ends.size(), kProxyPollMilliseconds);
    if (ends[0].revents != 0 && !Pass(client, server, Passed::ToServer)) return;
    // A callback may have called Hold while the bytes above were passed, so the hold is asked
    // about again.
    if (ends[1].revents != 0 && !m_IsHeld && !Pass(server, client, Passed::ToClient)) return;
  }
}

bool CuttingProxy::Pass(int from, int to, Passed direction) {
  std::array<char, 4096> buffer;
  const ssize_t count = recv(from, buffer.data(), buffer.size(), 0);
  if (count <= 0) return false;
  int64_t limit = count;
  {
    const std::scoped_lock lock(m_WatchMutex);
    if (m_Limit) limit = static_cast<int64_t>(m_Limit(direction, {buffer.data(), static_cast<size_t>(count)}));
  }
  // A limit cuts as a spent budget would.
  const int64_t budget = limit < count ? limit : m_Budget.fetch_sub(count);
  // With a budget of 5 and 10 bytes received, 5 pass and the connection is cut. With 10 and 10 all
  // pass, and it is cut as well: only a larger budget goes on, less the 10.
  const int64_t passed = Clamp(budget, 0, count);
  send(to, buffer.data(), passed, MSG_NOSIGNAL);
  Tell(direction, {buffer.data(), static_cast<size_t>(passed)});
  if (budget > count) return true;
  // Otherwise the spent budget would cut the next connection at its first bytes.
  StopCutting();
  ++m_Cuts;
  return false;
}

}  // namespace server
