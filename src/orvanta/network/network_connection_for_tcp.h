#pragma once

#include "orvanta/network/network_connection.h"

namespace orvanta {

/// A connection over TCP to one of a list of addresses. A refused attempt moves on to the next address while there is
/// one; an attempt that times out is repeated, round the list. Nothing reopens a connection that was verified.
///
/// Completions run on a thread of the connection's own. Frames leave in one write a frame, started by Update.
class NetworkConnectionForTcp : public NetworkConnection {
 public:
  static constexpr int MAX_RECONNECT_COUNT = 3;

  explicit NetworkConnectionForTcp(std::string name);
  ~NetworkConnectionForTcp() override;

  /// False, changing nothing, when the lists hold what they held, in whatever order. The rotation goes on from where
  /// it stands.
  bool SetIpPorts(std::vector<std::string> ips, std::vector<int> ports);

  /// Starts an attempt on the next address and port, unless one is running. An open socket is closed without a report.
  void Connect();
  using NetworkConnection::Connect;
  /// Connect, unless a socket is up by now: for a caller whose own look at Connected may be out of date.
  void ConnectIfIdle();
  void ConnectByAddress(const std::string& ipAddress, int port) override;

  bool Connected() const override;
  std::string RemoteIPAddress() const override;
  int RemotePort() const override;

  void Update(float elapseSeconds) override;
  void Shutdown() override;

 private:
  struct SocketThread;
  struct Socket;
  enum class Next { Nothing, Connect };

  bool DoSend(std::string_view header, std::string_view payload) override;
  void DropStream() override;

  // With the lock held. Connecting may resolve a name, so that is left to the caller, for after the lock.
  Next UpdateConnect(uint32_t now);
  Next HandleConnectTimeout();
  Next HandleConnectException(std::string_view message);
  void Receive();
  void SendAndSwap();
  void WriteRest();
  void Fail(NetworkError error, std::string_view message);

  void ConnectCallback(const std::shared_ptr<Socket>& socket, const std::error_code& error);
  void ReceiveCallback(const std::shared_ptr<Socket>& socket, const std::error_code& error, size_t count);
  void SendCallback(const std::shared_ptr<Socket>& socket, const std::error_code& error, size_t count);
  std::pair<std::string, int> RemoteEndPoint() const;
  void ConnectToNext(std::unique_lock<std::recursive_mutex> lock);
  void StopThread();

  std::unique_ptr<SocketThread> m_Thread;
  /// A completion that finds another socket here is stale, and changes nothing.
  std::shared_ptr<Socket> m_Socket;
  std::vector<std::string> m_Ips;
  std::vector<int> m_Ports;
  int m_IpIndex = -1;
  int m_PortIndex = -1;
};

}  // namespace orvanta
