#pragma once

#include "orvanta/network/frame.h"
#include "orvanta/network/handshake.h"
#include "orvanta/network/network_encryptor_for_xor.h"

namespace orvanta {

/// The server's half of one connection, without the socket: framing, handshake and scrambler. One thread at a time.
class ServerStream {
 public:
  static constexpr int kHeaderLength = 4;
  /// The proof's. A longer frame before the handshake is over fails it, so that a stranger's bytes are never kept.
  static constexpr size_t kMaxHandshakeLength = 96;

  /// `serverTime` is read when the proof arrives, in milliseconds; it sets the client's clock.
  ServerStream(std::string proofText, std::function<int64_t()> serverTime)
      : m_ProofText(std::move(proofText)), m_Now(std::move(serverTime)) {}
  /// Goes on after a handshake that another stream saw through, which sent `sentTime`, and read nothing beyond it.
  explicit ServerStream(int64_t sentTime);

  /// Takes what the socket delivered and returns the payloads that it completes; a heartbeat is an empty one.
  /// Throws FrameError for a failed handshake or an oversized frame: close the socket.
  std::vector<std::string> Receive(std::string_view bytes);
  /// Only once verified. The client takes an empty payload for a close.
  void Send(std::string payload);
  /// The same for a payload that is written into `frame` already, behind kHeaderLength bytes left for its header: a
  /// long one is then never copied.
  void SendFramed(std::string frame);
  /// The same for a payload of `length` bytes that comes in parts, so that it is never held whole: `first` is the
  /// first part behind the room for the header, and SendPart gives the others, until `length` bytes have come.
  void BeginFramed(size_t length, std::string first);
  void SendPart(std::string part);
  /// What is due to be written to the socket, after Receive as well as after Send.
  std::string TakeOutput() { return std::exchange(m_Output, {}); }

  bool IsVerified() const { return m_Step == Step::Verified; }
  /// The bytes that may be read before the handshake's frame under way is complete; 0 once it is over.
  size_t HandshakeBytesWanted() const { return IsVerified() ? 0 : m_Reader.BytesWanted(); }
  /// The server's time that the handshake sent, in milliseconds.
  int64_t SentTime() const { return m_SentTime; }

 private:
  enum class Step { Proof, ClientTime, Verified };

  void Verify(std::string_view payload);
  void Write(std::string_view payload);

  std::string m_ProofText;
  std::function<int64_t()> m_Now;
  Step m_Step = Step::Proof;
  int64_t m_SentTime = 0;
  FrameReader m_Reader{kHeaderLength};
  NetworkEncryptorForXor m_Scrambler;
  std::string m_Output;
  /// Of the payload that comes in parts: how much has come, of how much.
  size_t m_PartAt = 0;
  size_t m_PartEnd = 0;
};

}  // namespace orvanta
