#pragma once

#include "orvanta/network/server_stream.h"

namespace orvanta {

/// The far end of a connection: a real socket on loopback that does only what the test tells it, on the test's thread.
/// It serves one client at a time; a new one replaces the former.
class LoopbackPeer {
 public:
  /// Port 0 takes a free one. All of 127.0.0.0/8 is loopback, so several peers can share a port.
  explicit LoopbackPeer(const std::string& address = "127.0.0.1", int port = 0);
  LoopbackPeer(const LoopbackPeer&) = delete;
  ~LoopbackPeer();

  int Port() const { return m_Port; }

  /// Accepts, reads, answers the handshake and writes what is left to write. Never blocks; call it while waiting.
  void Poll();

  int AcceptedCount() const { return m_AcceptedCount; }
  bool IsOpen() const { return m_Client >= 0; }
  bool IsVerified() const { return IsOpen() && m_Stream->IsVerified(); }

  /// The bytes that Send would write, for a test that cuts or joins them.
  std::string Frame(std::string payload);
  void Send(std::string payload) { SendBytes(Frame(std::move(payload))); }
  void SendBytes(std::string_view bytes);
  void CloseClient();
  /// Further connects are refused.
  void StopListening();

  /// What the next handshake tells the client. Each one adds a second, so that no two connects share a key.
  int64_t serverTime = 1'700'000'000'000;
  /// False: no handshake and no scrambler. What arrives is only collected in `receivedBytes`.
  bool speaksProtocol = true;

  /// The payloads after the handshake, unscrambled.
  std::deque<std::string> received;
  std::string receivedBytes;

 private:
  void Accept();
  void Read();
  void Flush();

  int m_Listener = -1;
  int m_Client = -1;
  int m_Port = 0;
  int m_AcceptedCount = 0;
  std::optional<ServerStream> m_Stream;
  std::string m_Unwritten;
};

}  // namespace orvanta
