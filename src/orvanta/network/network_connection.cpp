/*
 * Runs a framed connection from opening through handshake to closing, and turns what happens on it
 * into events. Arriving bytes go through the frame reader in ProcessBytes; handshake replies are
 * answered there, while other packets are queued and decoded when Update runs. Messages sent
 * before the connection is announced wait, and are flushed right after OnConnected. m_Mutex is
 * taken again by methods that already hold it, so it has to be recursive. Most events are deferred
 * to Update, which must therefore be called regularly.
 */
#include "orvanta/network/network_connection.h"

#include <netdb.h>

#include "base/system/random.h"
#include "orvanta/time/time.h"

namespace orvanta {
namespace {

/// The addresses of a host name or address literal, as literals.
std::vector<std::string> ResolveHost(const std::string& host) {
  // Naming one socket type keeps each address from being listed once per type. The family stays
  // open, so IPv4 and IPv6 both come back.
  const addrinfo hints{.ai_socktype = SOCK_STREAM};
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return {};
  ScopeExit release([&] { freeaddrinfo(found); });

  std::vector<std::string> addresses;
  for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
    char text[NI_MAXHOST];
    if (getnameinfo(entry->ai_addr, entry->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0) {
      addresses.emplace_back(text);
    }
  }
  return addresses;
}

// A start of 0 means that the clock is not running. The unsigned difference survives a wrap of the
// counter: from 4294967290 to 4 is 10.
bool HasRunOut(uint32_t start, uint32_t limit, uint32_t now) { return start != 0 && now - start >= limit; }

}  // namespace

void NetworkConnection::SetPacketHeaderLength(int length) {
  if (length != 1 && length != 2 && length != 4) return Log::Error("不支持的包头长度: {0}!", length);
  // Sending uses the new width at once, but the reader takes it only when a stream opens, so set
  // it before connecting.
  m_PacketHeaderLength = length;
}

void NetworkConnection::SetNetworkCodec(Ref<NetworkCodec> codec) {
  std::lock_guard lock(m_Mutex);
  m_Codec = std::move(codec);
}

void NetworkConnection::SetNetworkEncryptor(Ref<NetworkEncryptor> encryptor) {
  std::lock_guard lock(m_Mutex);
  m_Encryptor = std::move(encryptor);
}

void NetworkConnection::SetNetworkCompressor(Ref<NetworkCompressor> compressor) {
  std::lock_guard lock(m_Mutex);
  m_Compressor = std::move(compressor);
}

bool NetworkConnection::IsConnectTimeout(uint32_t currentTime) const {
  return HasRunOut(m_ConnectStartTime, CONNECT_TIMEOUT, currentTime);
}

bool NetworkConnection::IsReceiveTimeout(uint32_t currentTime) const {
  return HasRunOut(m_SendStartTime, RECEIVE_TIMEOUT, currentTime);
}

// Opening and closing

void NetworkConnection::Connect(const std::string& ip, int port) {
  {
    // The lock covers only the reset and not the name lookup below, which can block for long.
    // Messages left from before this call are dropped; those sent during the lookup wait for the
    // new connection.
    std::lock_guard lock(m_Mutex);
    BeginAttempt();
    m_VerifyWaitSendQueue.clear();
  }
  std::vector<std::string> addresses = ResolveHost(ip);
  if (!addresses.empty()) return ConnectByAddress(Random(Clock::Nanoseconds()).Pick(addresses), port);

  Log::Error("ip地址[{0}]解析异常", ip);
  std::lock_guard lock(m_Mutex);
  CloseWith(NetworkError::AddressFormatError, "IP地址解析异常");
}

void NetworkConnection::BeginAttempt() {
  // Must come first, as it clears m_IsConnecting, which is set again below.
  CloseSocket();
  // The new number makes a flush still queued by an earlier attempt recognise itself as stale.
  ++m_Attempt;
  m_IsConnecting = true;
  m_ConnectStartTime = 0;
  m_IsVerified = false;
  m_IsAnnounced = false;
}

void NetworkConnection::OnStreamOpened() {
  m_Active = true;
  // A fresh reader forgets any half-received frame of the previous stream.
  m_Reader = FrameReader(m_PacketHeaderLength);
  m_PieceDecryptor = nullptr;
  ResetHeartBeat();
  ShouldVerify() ? LaunchVerify() : VerifySuccess();
}

void NetworkConnection::Close() {
  std::lock_guard lock(m_Mutex);
  if (Connected()) ErrorEvent(NetworkError::ConnectError, kClosedMessage);
  CloseSocket();
}

void NetworkConnection::CloseWith(NetworkError error, std::string_view message) {
  ErrorEvent(error, message);
  CloseSocket();
}

void NetworkConnection::CloseSocket() {
  // This also ends the loop in ProcessBytes when a packet closes the connection midway.
  // m_IsAnnounced is left alone, so a later Send is refused and reported rather than queued, until
  // the next attempt resets it.
  m_Active = false;
  m_IsConnecting = false;
  m_SendStartTime = 0;
  ResetHeartBeat();
  DropStream();
}

void NetworkConnection::Shutdown() {
  {
    std::lock_guard lock(m_Mutex);
    m_IsShutDown = true;
    Close();
  }
  // Runs after the last Update, even if a subscriber throws, so that subscribers still hear of the
  // close before they are removed.
  ScopeExit forget([this] {
    m_DispatcherQueue.Clear();
    m_PacketQueue.clear();
    for (auto* event :
         std::initializer_list<EventBase*>{&OnConnected, &OnSend, &OnSendBytes, &OnReceived, &OnHeartBeat, &OnError}) {
      event->Clear();
    }
    m_IsVerified = false;
  });
  Update(0);
}

bool NetworkConnection::ErrorEvent(NetworkError error, std::string_view message) {
  if (OnError.Empty()) return false;
  // The text is copied because the view may not outlive the wait in the queue.
  m_DispatcherQueue.Push([this, error, text = std::string(message)] { OnError(this, error, text); });
  return true;
}

void NetworkConnection::ReportOrThrow(NetworkError error, std::string_view message) {
  // With nobody subscribed to OnError, the failure goes to the caller as an exception.
  if (!ErrorEvent(error, message)) throw Error(std::string(message));
}

// The handshake

void NetworkConnection::LaunchVerify() {
  try {
    SendBinary(handshake::MakeProof(m_ProofText, Time::NowMillisecond()), false);
  } catch (const std::exception& exception) {
    VerifyFail(exception);
  }
}

void NetworkConnection::Verify(std::string_view payload) {
  try {
    std::optional<int64_t> serverTime = handshake::ReadServerTime(payload);
    if (!serverTime) return VerifyFail();
    // Must precede Verifying, which reads Time both for its estimate and for the key of its frame.
    Time::SetServerTime(*serverTime, 0);
    Verifying();
    VerifySuccess();
  } catch (const std::exception& exception) {
    VerifyFail(exception);
  }
}

void NetworkConnection::Verifying() {
  const uint32_t roundTrip = CurrentTime() - m_LastSendTime;
  SendBinary(handshake::MakeClientTime(Time::NowMillisecond() - roundTrip / 2, Time::StartTime()), false);
}

void NetworkConnection::VerifySuccess() {
  m_IsConnecting = false;
  m_ReConnectTimes = 0;
  m_IsVerified = true;
  m_DispatcherQueue.Push([this] { OnConnected(this); });
  // Queued behind OnConnected, so subscribers can install the codec and other plug-ins before
  // waiting messages are encoded. Messages they send there join the end of the same queue, which
  // keeps the order.
  m_DispatcherQueue.Push([this, attempt = m_Attempt] { FlushWaitingMessages(attempt); });
}

void NetworkConnection::VerifyFail() {
  Log::Error("链接服务器认证失败!");
  Close();
  m_ReConnectTimes = 0;
}

void NetworkConnection::VerifyFail(const std::exception& exception) {
  VerifyFail();
  Log::Error(exception.what());
  ErrorEvent(NetworkError::ConnectError, "认证失败！");
}

// Sending

void NetworkConnection::Send(Any value, bool isResponse) {
  std::lock_guard lock(m_Mutex);
  if (m_IsAnnounced) return SendNow(value, isResponse);
  m_VerifyWaitSendQueue.push_back({std::move(value), isResponse});
}

void NetworkConnection::FlushWaitingMessages(uint32_t attempt) {
  std::lock_guard lock(m_Mutex);
  if (attempt != m_Attempt) return;
  m_IsAnnounced = true;
  // A close meanwhile does not drop them quietly: each is refused and reported like any send without a socket.
  auto waiting = std::exchange(m_VerifyWaitSendQueue, {});
  // The lock is held throughout, so another thread's Send cannot overtake the waiting messages.
  for (const auto& [value, isResponse] : waiting) SendNow(value, isResponse);
}

void NetworkConnection::SendNow(const Any& value, bool isResponse) {
  if (!m_Codec) throw Error("没有设置数据解码器！");
  // Encode, encrypt, compress: DeliverPackets undoes these in reverse, so a change of order here
  // has to be made there and at the other end too.
  std::string bytes = m_Codec->Encode(value);
  if (m_Encryptor) bytes = m_Encryptor->Encryption(std::move(bytes));
  if (m_Compressor) bytes = m_Compressor->Compression(std::move(bytes));
  SendBinary(std::move(bytes), isResponse);
}

void NetworkConnection::SendBinary(std::string payload, bool isResponse) {
  std::lock_guard lock(m_Mutex);
  std::string header = GenHeader(payload.size(), m_PacketHeaderLength);
  if (!QueueBytes(header, payload, isResponse)) return;
  // The events wait for Update, and report header and payload together: a 96-byte payload under a
  // 4-byte header counts as 100.
  m_DispatcherQueue.Push([this, header = std::move(header), payload = std::move(payload), isResponse] {
    OnSend(this, static_cast<int>(header.size() + payload.size()));
    OnSendBytes(this, header, payload, isResponse);
  });
}

void NetworkConnection::SendRaw(const std::string& bytes, bool isResponse) {
  // The lock lasts only for this statement, so the events below are raised at once on the calling
  // thread without it. The bytes go out as given, with no header added.
  if (std::lock_guard lock(m_Mutex); !QueueBytes({}, bytes, isResponse)) return;
  OnSend(this, static_cast<int>(bytes.size()));
  OnSendBytes(this, {}, bytes, isResponse);
}

bool NetworkConnection::QueueBytes(std::string_view header, std::string_view payload, bool isResponse) {
  if (!DoSend(header, payload)) {
    ReportOrThrow(NetworkError::SocketError, "需要先链接上服务器才能发送数据包");
    return false;
  }
  // Starts the clock for IsReceiveTimeout, and only once the bytes have been accepted.
  if (isResponse) m_SendStartTime = CurrentTime();
  return true;
}

// Receiving

void NetworkConnection::ProcessBytes(std::string_view bytes) {
  try {
    // One piece may hold several frames, or part of one; the reader keeps an unfinished part for
    // the next call.
    while (m_Active) {
      FrameReader::Part part = m_Reader.Read(bytes);
      if (part == FrameReader::Part::None) return;
      // Any completed header or payload counts as a sign of life and stops the receive timeout.
      m_SendStartTime = 0;
      // The header step picks the filter before the first payload byte is read.
      part == FrameReader::Part::Header ? PreparePayload() : ProcessPacket(m_Reader.TakePayload());
    }
  } catch (const FrameError& error) {
    CloseWith(NetworkError::DeserializePacketHeaderError, error.what());
  } catch (const std::exception& error) {
    CloseWith(NetworkError::DeserializePacketError, error.what());
  }
}

void NetworkConnection::PreparePayload() {
  // Once this connect's plug-ins are in, a scrambler that can work in pieces unscrambles each as it arrives, on its
  // way out of the receive buffer. A compressor is the outer stage, so it would have to come first.
  const bool inPieces = m_IsAnnounced && m_Encryptor && !m_Compressor && m_Encryptor->DecryptsInPieces();
  // Holding the encryptor here keeps one and the same for the whole payload, even if
  // SetNetworkEncryptor replaces it between pieces.
  m_PieceDecryptor = inPieces ? m_Encryptor : nullptr;
  if (!inPieces) return;
  m_Reader.FilterPayload([this](const char* from, char* to, size_t count, size_t offset) {
    m_PieceDecryptor->DecryptPiece(from, to, count, offset);
  });
}

void NetworkConnection::ProcessPacket(std::string payload) {
  // Clears the choice for the next frame, and remembers it with the packet so that DeliverPackets
  // does not decrypt twice.
  const bool decrypted = static_cast<bool>(std::exchange(m_PieceDecryptor, nullptr));
  // No server sends an empty frame but to say that it is closing.
  if (payload.empty()) return CloseWith(NetworkError::ConnectError, kClosedMessage);
  ResetHeartBeat();
  if (ShouldVerify()) return Verify(payload);
  m_DispatcherQueue.Push([this, packet = Packet{std::move(payload), decrypted}]() mutable {
    m_PacketQueue.push_back(std::move(packet));
    DeliverPackets();
  });
}

void NetworkConnection::Update(float elapseSeconds) {
  Ref<NetworkConnection> keepAlive = this;  // a subscriber may destroy the connection
  // Packets that arrived before there was a codec are still held, and go out first once one is
  // set.
  DeliverPackets();
  m_DispatcherQueue.Switch();
  while (auto delivery = m_DispatcherQueue.Pop()) (*delivery)();
  CheckHeartBeat(elapseSeconds);
}

void NetworkConnection::DeliverPackets() {
  // Both conditions are checked anew each round, because a subscriber may change the codec.
  while (m_Codec && !m_PacketQueue.empty()) {
    auto [bytes, decrypted] = std::move(m_PacketQueue.front());
    // Removed before it is decoded, so a packet whose decoding throws is not tried again.
    m_PacketQueue.pop_front();
    if (m_Compressor) bytes = m_Compressor->Decompression(std::move(bytes));
    if (m_Encryptor && !decrypted) bytes = m_Encryptor->Decryption(std::move(bytes));
    if (!OnReceived.Empty()) OnReceived(this, m_Codec->Decode(std::move(bytes)));
  }
}

// The heartbeat

void NetworkConnection::ResetHeartBeat() {
  m_HeartBeatElapseSeconds = 0;
  m_HeartBeatMissCount = 0;
}

void NetworkConnection::CheckHeartBeat(float elapseSeconds) {
  std::unique_lock lock(m_Mutex);
  if (!m_Active || m_HeartBeatInterval <= 0) return;
  m_HeartBeatElapseSeconds += elapseSeconds;
  if (m_HeartBeatElapseSeconds < m_HeartBeatInterval) return;
  // The surplus is dropped: with an interval of 30 and updates of 20, the event comes at 40 and
  // counting restarts from 0, not 10.
  m_HeartBeatElapseSeconds = 0;
  // The count from before the increment is reported: 0 for the first silent interval, then 1,
  // until a packet resets it.
  const int missed = m_HeartBeatMissCount++;
  // Released first, so that subscribers do not run under the lock.
  lock.unlock();
  OnHeartBeat(this, missed);
}

}  // namespace orvanta
