// The three frames that open a connection, for both ends. They keep out strays and hand over the server's clock; they
// keep nothing secret, since every key can be worked out from the frames. See docs/server/protocol.md.
#pragma once

#include "orvanta/common.h"

namespace orvanta {

/// The generator from which both ends derive the handshake's keys. Its every bit is part of the protocol.
class HandshakeGenerator {
 public:
  /// `seed` is a drawn byte or a time in milliseconds; only its low 31 bits count.
  explicit HandshakeGenerator(int64_t seed) : m_State(seed & 0x7FFFFFFF) {}

  uint8_t Draw() {
    m_State = m_State * 1664525 + 1013904223;
    return m_State >> 24;
  }
  std::string Draw(size_t count);

 private:
  uint32_t m_State;
};

namespace handshake {

inline constexpr std::string_view kDefaultProofText = "island";

/// Frame 1, from the client: 96 bytes. Throws when `proofText` is longer than 32 bytes.
std::string MakeProof(std::string_view proofText, int64_t nowMillisecond);
bool CheckProof(std::string_view payload, std::string_view proofText);

/// Frame 2, from the server.
std::string MakeServerTime(int64_t serverTime);
std::optional<int64_t> ReadServerTime(std::string_view payload);

/// Frame 3, from the client: 48 bytes, under a key from the time in frame 2.
std::string MakeClientTime(int64_t estimate, int64_t serverTime);
std::optional<int64_t> ReadClientTime(std::string_view payload, int64_t serverTime);

}  // namespace handshake
}  // namespace orvanta
