/*
 * Plays the server's end of a TCP connection, with no thread of its own: bytes move only when the
 * test calls Poll or sends. Read passes what arrives through m_Stream, which yields payloads for
 * `received` and replies for m_Unwritten. Flush writes as much of that buffer as the socket takes.
 */
#include "support/orvanta/loopback_peer.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvanta {

LoopbackPeer::LoopbackPeer(const std::string& address, int port)
    : m_Listener(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {
  sockaddr_in local{.sin_family = AF_INET, .sin_port = htons(port)};
  socklen_t size = sizeof local;
  auto* generic = reinterpret_cast<sockaddr*>(&local);
  bool listening = inet_pton(AF_INET, address.c_str(), &local.sin_addr) == 1 && bind(m_Listener, generic, size) == 0 &&
                   listen(m_Listener, 16) == 0 && getsockname(m_Listener, generic, &size) == 0;
  if (!listening) throw Error(Format("Cannot listen on {0}:{1}", address, port));
  m_Port = ntohs(local.sin_port);
}

LoopbackPeer::~LoopbackPeer() {
  CloseClient();
  StopListening();
}

void LoopbackPeer::StopListening() {
  // The exchange leaves -1 behind, so the destructor does not close a listener that the test has
  // already stopped.
  if (m_Listener >= 0) close(std::exchange(m_Listener, -1));
}

void LoopbackPeer::CloseClient() {
  if (IsOpen()) close(std::exchange(m_Client, -1));
  // Bytes meant for this client must not reach the next one.
  m_Unwritten.clear();
}

void LoopbackPeer::Poll() {
  // Reading first drains the former client before Accept replaces it, and flushing last sends the
  // replies that Read queued.
  Read();
  Accept();
  Flush();
}

void LoopbackPeer::Accept() {
  const int client = accept4(m_Listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (client < 0) return;
  CloseClient();
  m_Client = client;
  ++m_AcceptedCount;
  const int on = 1;
  setsockopt(m_Client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  // Each client gets a fresh stream. Its clock gives 1'700'000'000'000 at the first call and
  // 1'700'000'001'000 at the next.
  m_Stream.emplace(std::string(handshake::kDefaultProofText),
                   [this] { return std::exchange(serverTime, serverTime + 1000); });
}

void LoopbackPeer::Read() {
  char buffer[1 << 16];
  while (IsOpen()) {
    const ssize_t count = recv(m_Client, buffer, sizeof buffer, 0);
    if (count < 0 && errno == EAGAIN) return;
    // Zero means that the client closed its end; errors other than EAGAIN close this end too.
    if (count <= 0) return CloseClient();
    if (!speaksProtocol) {
      receivedBytes.append(buffer, count);
      continue;
    }
    for (std::string& payload : m_Stream->Receive(std::string_view(buffer, count)))
      received.push_back(std::move(payload));
    m_Unwritten += m_Stream->TakeOutput();
  }
}

std::string LoopbackPeer::Frame(std::string payload) {
  if (!speaksProtocol) return GenHeader(payload.size(), ServerStream::kHeaderLength) + payload;
  // Throws if no client was ever accepted.
  m_Stream.value().Send(std::move(payload));
  return m_Stream->TakeOutput();
}

void LoopbackPeer::SendBytes(std::string_view bytes) {
  m_Unwritten += bytes;
  Flush();
}

void LoopbackPeer::Flush() {
  if (!IsOpen() || m_Unwritten.empty()) return;
  const ssize_t count = send(m_Client, m_Unwritten.data(), m_Unwritten.size(), MSG_NOSIGNAL);
  // After a short write the rest stays queued: of 100 bytes with 60 taken, 40 wait for the next
  // flush.
  if (count > 0) m_Unwritten.erase(0, count);
}

}  // namespace orvanta
