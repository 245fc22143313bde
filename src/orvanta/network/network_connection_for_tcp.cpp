/*
 * Keeps at most one asio TCP socket and passes its bytes to the base class. Completions run on a
 * private thread, take m_Mutex and give up if m_Socket is no longer the socket they were started
 * for. Outgoing frames gather in one buffer until Update, which also watches the time-outs, swaps
 * it with the write buffer, so one write is in flight at a time. The lock has to be free while a
 * name is resolved, subscribers run or the thread is joined.
 */
#include "orvanta/network/network_connection_for_tcp.h"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <thread>

namespace orvanta {
namespace {

// Order is ignored: {1, 2} and {2, 1} count as the same.
template <class T>
bool SameEntries(const std::vector<T>& current, const std::vector<T>& given) {
  auto isGiven = [&](const T& entry) { return std::ranges::find(given, entry) != given.end(); };
  return current.size() == given.size() && std::ranges::all_of(current, isGiven);
}

}  // namespace

// The order of the members matters: the thread runs the context as soon as it is constructed, so
// the context and its work guard come first. The guard keeps run() from returning between
// attempts, when nothing is pending. The destructor must not run on this thread, which cannot join
// itself.
struct NetworkConnectionForTcp::SocketThread {
  ~SocketThread() {
    context.stop();
    thread.join();
  }

  asio::io_context context;
  asio::executor_work_guard<asio::io_context::executor_type> keepRunning{context.get_executor()};
  // An exception from a completion leaves run(), which asio lets be called again without a
  // restart; the loop does so as long as Guarded returns false.
  std::thread thread{[this] {
    while (!Guarded([this] { context.run(); })) continue;
  }};
};

/// One attempt's socket with its buffers, which its pending completions keep alive.
struct NetworkConnectionForTcp::Socket {
  // Both buffers are reserved because SendAndSwap makes them trade places.
  explicit Socket(asio::io_context& context) : stream(context) {
    holding.reserve(DEFAULT_BUFFER_LENGTH);
    sending.reserve(DEFAULT_BUFFER_LENGTH);
  }

  asio::ip::tcp::socket stream;
  bool connected = false;
  std::array<char, 8 * DEFAULT_BUFFER_LENGTH> received;
  /// The frames queued since the last hand-over.
  std::string holding;
  /// The write in flight; empty while there is none.
  std::string sending;
  size_t sent = 0;
};

NetworkConnectionForTcp::NetworkConnectionForTcp(std::string name) : NetworkConnection(std::move(name)) {}

// Completions are bound to a bare this pointer, so the thread has to end before the members go.
NetworkConnectionForTcp::~NetworkConnectionForTcp() { StopThread(); }

bool NetworkConnectionForTcp::SetIpPorts(std::vector<std::string> ips, std::vector<int> ports) {
  std::lock_guard lock(m_Mutex);
  if (SameEntries(m_Ips, ips) && SameEntries(m_Ports, ports)) return false;
  m_Ips = std::move(ips);
  m_Ports = std::move(ports);
  return true;
}

// Connecting

void NetworkConnectionForTcp::Connect() { ConnectToNext(std::unique_lock(m_Mutex)); }

void NetworkConnectionForTcp::ConnectIfIdle() {
  std::unique_lock lock(m_Mutex);
  // The lock taken for the check is handed on, so no other thread can start an attempt in between.
  if (!Connected()) ConnectToNext(std::move(lock));
}

void NetworkConnectionForTcp::ConnectToNext(std::unique_lock<std::recursive_mutex> lock) {
  if (IsConnecting() || m_IsShutDown) return;
  BeginAttempt();
  // Ends the attempt just begun; otherwise IsConnecting would turn later ones away.
  if (m_Ips.empty() || m_Ports.empty()) return CloseSocket();
  // Both indexes step together and wrap: from -1, three addresses and two ports give the pairs
  // 0-0, 1-1, 2-0, 0-1. The remainder also brings them back into range after SetIpPorts has
  // shortened a list.
  m_IpIndex = (m_IpIndex + 1) % std::ssize(m_Ips);
  m_PortIndex = (m_PortIndex + 1) % std::ssize(m_Ports);
  // Copied, since SetIpPorts may replace the lists once the lock is released.
  const std::string ip = m_Ips[m_IpIndex];
  const int port = m_Ports[m_PortIndex];
  if (ip.empty() || port == 0) return CloseSocket();
  lock.unlock();
  Connect(ip, port);
}

void NetworkConnectionForTcp::ConnectByAddress(const std::string& ipAddress, int port) {
  std::lock_guard lock(m_Mutex);
  // Shutdown may have come while no lock was held; going on would start a new thread after
  // StopThread.
  if (m_IsShutDown) return CloseSocket();
  std::error_code error;
  const asio::ip::address address = asio::ip::make_address(ipAddress, error);
  if (error) return Fail(NetworkError::AddressFamilyError, Format("不受支持的IP地址'{0}'。", ipAddress));

  BeginAttempt();
  if (!m_Thread) m_Thread = std::make_unique<SocketThread>();
  m_Socket = std::make_shared<Socket>(m_Thread->context);
  m_Socket->stream.async_connect({address, static_cast<uint16_t>(port)},
                                 std::bind_front(&NetworkConnectionForTcp::ConnectCallback, this, m_Socket));
  m_ConnectStartTime = CurrentTime();
}

void NetworkConnectionForTcp::ConnectCallback(const std::shared_ptr<Socket>& socket, const std::error_code& error) {
  std::unique_lock lock(m_Mutex);
  // Closing a socket makes its pending operations complete with an error. DropStream has emptied
  // m_Socket by then, so they end here instead of being reported as failures.
  if (socket != m_Socket) return;
  if (error) {
    if (HandleConnectException(error.message()) == Next::Connect) ConnectToNext(std::move(lock));
    return;
  }
  // A frame's sends are gathered already; holding them back further would only delay the replies.
  std::error_code ignored;
  socket->stream.set_option(asio::ip::tcp::no_delay(true), ignored);
  socket->connected = true;
  // The read's completion runs on this same thread, so no bytes are processed before
  // OnStreamOpened has returned.
  Receive();
  OnStreamOpened();
}

NetworkConnectionForTcp::Next NetworkConnectionForTcp::HandleConnectException(std::string_view message) {
  Log::Error("通信出现异常：{0}", message);
  Fail(NetworkError::ConnectException, message);
  // With three addresses, a refusal at index 0 or 1 moves on and one at index 2 stops.
  return m_IpIndex + 1 < std::ssize(m_Ips) ? Next::Connect : Next::Nothing;
}

NetworkConnectionForTcp::Next NetworkConnectionForTcp::HandleConnectTimeout() {
  // Time-outs one to three in a row take the count from 0 to 3 and try again; the fourth closes
  // and resets it.
  if (m_ReConnectTimes < MAX_RECONNECT_COUNT) {
    // The result is ignored, because a time-out goes on past the end of the list.
    HandleConnectException("timeout");
    ++m_ReConnectTimes;
    return Next::Connect;
  }
  Log::Error("以达到最大重连次数: {0}", MAX_RECONNECT_COUNT);
  CloseWith(NetworkError::ConnectError, "重连超时");
  m_ReConnectTimes = 0;
  return Next::Nothing;
}

// Each frame

void NetworkConnectionForTcp::Update(float elapseSeconds) {
  std::unique_lock lock(m_Mutex);
  // The time is read under the lock: a start stamped after it would look 49 days old.
  UpdateConnect(CurrentTime()) == Next::Connect ? ConnectToNext(std::move(lock)) : lock.unlock();
  // The lock is free on both paths, as ConnectToNext takes it by value and lets it go.
  NetworkConnection::Update(elapseSeconds);
}

NetworkConnectionForTcp::Next NetworkConnectionForTcp::UpdateConnect(uint32_t now) {
  // Tested before Connected, because an open socket whose handshake is unfinished can still time
  // out here.
  if (IsConnecting() && IsConnectTimeout(now)) return HandleConnectTimeout();
  if (!Connected()) return Next::Nothing;
  IsReceiveTimeout(now) ? CloseWith(NetworkError::ConnectError, kReceiveTimeoutMessage) : SendAndSwap();
  return Next::Nothing;
}

// Sending

bool NetworkConnectionForTcp::DoSend(std::string_view header, std::string_view payload) {
  if (m_Socket) m_Socket->holding.append(header).append(payload);
  return m_Socket != nullptr;
}

void NetworkConnectionForTcp::SendAndSwap() {
  // The buffer being written must not change until asio is done with it, so newer frames wait in
  // holding for a later Update.
  if (m_Socket->holding.empty() || !m_Socket->sending.empty()) return;
  m_Socket->sending.swap(m_Socket->holding);
  m_Socket->sent = 0;
  m_LastSendTime = CurrentTime();
  WriteRest();
}

void NetworkConnectionForTcp::WriteRest() {
  m_Socket->stream.async_write_some(asio::buffer(m_Socket->sending) + m_Socket->sent,
                                    std::bind_front(&NetworkConnectionForTcp::SendCallback, this, m_Socket));
}

void NetworkConnectionForTcp::SendCallback(const std::shared_ptr<Socket>& socket, const std::error_code& error,
                                           size_t count) {
  std::lock_guard lock(m_Mutex);
  if (socket != m_Socket) return;
  if (error) return Fail(NetworkError::SendError, error.message());
  // A write may take only part: of 1000 bytes with 600 taken, the next starts at offset 600.
  // Clearing the buffer at the end lets SendAndSwap start again.
  socket->sent += count;
  socket->sent < socket->sending.size() ? WriteRest() : socket->sending.clear();
}

// Receiving

void NetworkConnectionForTcp::Receive() {
  m_Socket->stream.async_read_some(asio::buffer(m_Socket->received),
                                   std::bind_front(&NetworkConnectionForTcp::ReceiveCallback, this, m_Socket));
}

void NetworkConnectionForTcp::ReceiveCallback(const std::shared_ptr<Socket>& socket, const std::error_code& error,
                                              size_t count) {
  std::lock_guard lock(m_Mutex);
  if (socket != m_Socket) return;
  if (error == asio::error::eof) return CloseWith(NetworkError::ConnectError, kClosedMessage);
  if (error) return Fail(NetworkError::ReceiveError, error.message());
  ProcessBytes({socket->received.data(), count});
  // ProcessBytes may have closed the socket. The next read starts only now because it overwrites
  // the same buffer.
  if (socket == m_Socket) Receive();
}

// Closing

void NetworkConnectionForTcp::Fail(NetworkError error, std::string_view message) {
  // Closed first, so that the state is idle even if the report throws.
  CloseSocket();
  ReportOrThrow(error, message);
}

void NetworkConnectionForTcp::DropStream() {
  // Emptying m_Socket first marks the pending completions as stale; the local reference keeps the
  // socket alive until it is closed.
  const std::shared_ptr<Socket> socket = std::move(m_Socket);
  if (!socket) return;
  std::error_code ignored;  // the peer may have gone first
  if (socket->connected) socket->stream.shutdown(asio::socket_base::shutdown_both, ignored);
  socket->stream.close(ignored);
}

void NetworkConnectionForTcp::Shutdown() {
  // A subscriber called during the base Shutdown may release the last other reference, and
  // StopThread still needs the object.
  Ref<NetworkConnection> keepAlive = this;
  NetworkConnection::Shutdown();
  StopThread();
}

void NetworkConnectionForTcp::StopThread() {
  {
    std::lock_guard lock(m_Mutex);
    // Set along with dropping the socket, so that no new attempt can start before the thread is
    // joined.
    m_IsShutDown = true;
    DropStream();
  }
  m_Thread.reset();  // without the lock, which a last completion may be waiting for
}

// Queries

bool NetworkConnectionForTcp::Connected() const {
  std::lock_guard lock(m_Mutex);
  // True from the moment the socket opens, before any handshake is done.
  return m_Socket && m_Socket->connected;
}

std::pair<std::string, int> NetworkConnectionForTcp::RemoteEndPoint() const {
  std::lock_guard lock(m_Mutex);
  if (!m_Socket) throw Error("需要先链接上服务器才能查新远端IP地址。");
  std::error_code error;
  // A socket that is still connecting has no peer, which gives an error and so throws below.
  const asio::ip::tcp::endpoint peer = m_Socket->stream.remote_endpoint(error);
  if (error) throw Error("远端信息异常。");
  return {peer.address().to_string(), peer.port()};
}

std::string NetworkConnectionForTcp::RemoteIPAddress() const { return RemoteEndPoint().first; }

int NetworkConnectionForTcp::RemotePort() const { return RemoteEndPoint().second; }

}  // namespace orvanta
