#pragma once

#include "base/system/clock.h"
#include "orvanta/network/frame.h"
#include "orvanta/network/handshake.h"
#include "orvanta/network/network_plugins.h"
#include "orvanta/network/switch_queue.h"

namespace orvanta {

enum class NetworkError : int32_t {
  AddressFamilyError = 0,
  SocketError = 1,  ///< a send without a socket
  DeserializePacketHeaderError = 2,
  DeserializePacketError = 3,
  ConnectError = 4,      ///< closed, out of retries, no reply in time, or the handshake failed
  ConnectException = 5,  ///< one attempt failed or timed out
  SendError = 6,
  ReceiveError = 7,
  AddressFormatError = 8,  ///< the host name does not resolve
};

/// A named connection that carries messages to one server: framing, handshake, the plug-in pipeline and the heartbeat.
/// A subclass supplies the byte stream.
///
/// Connect, Send and Close are for any thread. Whatever the stream produces is queued, and raised by Update on the main
/// thread in the order in which it happened, with no lock held.
class NetworkConnection : public RefCounted {
 public:
  static constexpr int DEFAULT_BUFFER_LENGTH = 8192;
  static constexpr int DEFAULT_HEADER_LEN = 2;
  /// Milliseconds for the socket's connect and the handshake together.
  static constexpr uint32_t CONNECT_TIMEOUT = 3000;
  /// Milliseconds from a send that expects a reply to the next complete header or payload.
  static constexpr uint32_t RECEIVE_TIMEOUT = 5000;

  // The two ConnectError messages that subscribers tell apart.
  static constexpr std::string_view kClosedMessage = "链接关闭";
  static constexpr std::string_view kReceiveTimeoutMessage = "接收消息超时";

  /// The low 32 bits of the UTC time in milliseconds. Unsigned differences hold across its wrap; a stored 0 is "unset".
  static uint32_t CurrentTime() { return static_cast<uint32_t>(Clock::WallMilliseconds()); }

  explicit NetworkConnection(std::string name) : m_Name(std::move(name)) {}
  const std::string& Name() const { return m_Name; }

  // Configuration, before connecting.

  int PacketHeaderLength() const { return m_PacketHeaderLength; }
  /// 1, 2 or 4; anything else is logged and ignored.
  void SetPacketHeaderLength(int length);
  float HeartBeatInterval() const { return m_HeartBeatInterval; }
  /// In seconds of game time; 0 or less for no heartbeat.
  void SetHeartBeatInterval(float seconds) { m_HeartBeatInterval = seconds; }
  uint32_t VerifyTimeout() const { return m_VerifyTimeout; }
  /// Only a switch: 0 does without the handshake.
  void SetVerifyTimeout(uint32_t timeout) { m_VerifyTimeout = timeout; }
  void SetProofText(std::string text) { m_ProofText = std::move(text); }

  // Main thread. What an OnConnected subscriber installs serves for every message of that connect.

  void SetNetworkCodec(Ref<NetworkCodec> codec);
  void SetNetworkEncryptor(Ref<NetworkEncryptor> encryptor);
  void SetNetworkCompressor(Ref<NetworkCompressor> compressor);

  /// Resolves a host name on the calling thread. Messages still waiting for an earlier attempt are dropped.
  void Connect(const std::string& ip, int port);
  virtual void ConnectByAddress(const std::string& ipAddress, int port) = 0;
  /// Reports ConnectError if it was connected.
  void Close();

  /// The message waits until OnConnected has been delivered. `isResponse` starts the receive time-out.
  void Send(Any value, bool isResponse);
  /// Frames bytes that bypass the pipeline. Throws FrameError for more than the header can announce.
  void SendBinary(std::string payload, bool isResponse);
  /// Bytes without a header. Raises the two send events at once, on this thread.
  void SendRaw(const std::string& bytes, bool isResponse);

  /// Once a frame, with the game time. What a plug-in or subscriber throws leaves it; the rest stays queued.
  virtual void Update(float elapseSeconds);
  /// Closes, delivers what is queued and drops all subscribers, for good. It may be called from a subscriber.
  virtual void Shutdown();

  virtual bool Connected() const = 0;
  virtual std::string RemoteIPAddress() const = 0;
  virtual int RemotePort() const = 0;

  bool IsConnecting() const { return m_IsConnecting; }
  bool ShouldVerify() const { return m_VerifyTimeout != 0 && !m_IsVerified; }
  uint32_t ConnectStartTime() const { return m_ConnectStartTime; }
  uint32_t LastSendTime() const { return m_LastSendTime; }
  bool IsConnectTimeout(uint32_t currentTime) const;
  bool IsReceiveTimeout(uint32_t currentTime) const;

  Event<Ptr<NetworkConnection>> OnConnected;
  /// With the length of header and payload together.
  Event<Ptr<NetworkConnection>, int> OnSend;
  /// With header, payload and `isResponse`.
  Event<Ptr<NetworkConnection>, const std::string&, const std::string&, bool> OnSendBytes;
  Event<Ptr<NetworkConnection>, const Any&> OnReceived;
  /// With the number of beats since a payload last arrived.
  Event<Ptr<NetworkConnection>, int> OnHeartBeat;
  /// While it has no subscriber, a failure to connect, send or receive is thrown where it happens.
  Event<Ptr<NetworkConnection>, NetworkError, const std::string&> OnError;

 protected:
  // Between this class and the stream. Everything from here on is used with m_Mutex held.

  /// Queues bytes for the stream; false when there is none.
  virtual bool DoSend(std::string_view header, std::string_view payload) = 0;
  /// Drops the stream, with whatever was queued for it.
  virtual void DropStream() = 0;

  /// Closes quietly and forgets the last handshake. Until the attempt ends, IsConnecting keeps others from starting.
  void BeginAttempt();
  void OnStreamOpened();
  void ProcessBytes(std::string_view bytes);
  /// Back to idle, without a report.
  void CloseSocket();
  void CloseWith(NetworkError error, std::string_view message);
  /// False when nobody listens.
  bool ErrorEvent(NetworkError error, std::string_view message);
  void ReportOrThrow(NetworkError error, std::string_view message);

  mutable std::recursive_mutex m_Mutex;
  std::atomic<uint32_t> m_ConnectStartTime = 0;
  std::atomic<uint32_t> m_LastSendTime = 0;
  int m_ReConnectTimes = 0;
  bool m_IsShutDown = false;

 private:
  struct WaitingMessage {
    Any value;
    bool isResponse;
  };
  struct Packet {
    std::string bytes;
    /// Its encryptor has been through it already, piece by piece.
    bool decrypted;
  };

  void SendNow(const Any& value, bool isResponse);
  bool QueueBytes(std::string_view header, std::string_view payload, bool isResponse);
  /// For the payload whose header has just been read.
  void PreparePayload();
  void ProcessPacket(std::string payload);
  void LaunchVerify();
  void Verify(std::string_view payload);
  void Verifying();
  void VerifySuccess();
  void VerifyFail();
  /// The same for a step that threw, which is reported as well.
  void VerifyFail(const std::exception& exception);
  void ResetHeartBeat();

  // Main thread, without the lock.
  void FlushWaitingMessages(uint32_t attempt);
  void DeliverPackets();
  void CheckHeartBeat(float elapseSeconds);

  const std::string m_Name;
  int m_PacketHeaderLength = DEFAULT_HEADER_LEN;
  float m_HeartBeatInterval = 0;
  uint32_t m_VerifyTimeout = 1000;
  std::string m_ProofText{handshake::kDefaultProofText};
  Ref<NetworkCodec> m_Codec;
  Ref<NetworkEncryptor> m_Encryptor;
  Ref<NetworkCompressor> m_Compressor;

  uint32_t m_Attempt = 0;
  std::atomic<bool> m_IsConnecting = false;
  /// The stream has opened and has not been closed since.
  bool m_Active = false;
  std::atomic<bool> m_IsVerified = false;
  /// The subscribers have heard of this attempt's success, so the plug-ins are this attempt's.
  bool m_IsAnnounced = false;
  std::atomic<uint32_t> m_SendStartTime = 0;
  float m_HeartBeatElapseSeconds = 0;
  int m_HeartBeatMissCount = 0;

  FrameReader m_Reader{DEFAULT_HEADER_LEN};
  std::deque<WaitingMessage> m_VerifyWaitSendQueue;
  /// Payloads travel in here too, so that none overtakes the connect before it or falls behind the close after it.
  SwitchQueue<std::function<void()>> m_DispatcherQueue;
  /// Decrypts the payload being read, on arrival; null when that is left to the main thread.
  Ref<NetworkEncryptor> m_PieceDecryptor;
  /// Payloads that wait for a codec. Main thread.
  std::deque<Packet> m_PacketQueue;
};

}  // namespace orvanta
