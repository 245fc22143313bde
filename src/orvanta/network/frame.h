// Framing, for either end of a stream: a big-endian length of 1, 2 or 4 bytes, then that many bytes of payload.
#pragma once

#include "orvanta/common.h"

namespace orvanta {

/// No payload is longer, in either direction.
inline constexpr size_t kMaxPayloadLength = 64 << 20;

class FrameError : public base::Error {
 public:
  using Error::Error;
};

/// The header for a payload of `count` bytes. Throws FrameError when that does not fit, or for a bad width.
std::string GenHeader(size_t count, int headerLength);

/// Puts frames together from bytes that arrive in pieces of any size.
class FrameReader {
 public:
  enum class Part { None, Header, Payload };

  explicit FrameReader(int headerLength) : m_HeaderLength(headerLength) {}

  /// Takes bytes off the front of `bytes` until a header or a payload is complete, and says which; None when they
  /// have run out. Throws FrameError for a length above kMaxPayloadLength, after which the stream is useless.
  Part Read(std::string_view& bytes);

  /// What the header that Read has just completed announces.
  size_t PayloadLength() const { return m_PacketLength; }
  /// The bytes that the header or the payload under way still lacks: so many can be read without reaching into the
  /// next frame.
  size_t BytesWanted() const {
    return m_HeaderBytesRead < m_HeaderLength ? m_HeaderLength - m_HeaderBytesRead : m_PacketLength - m_Payload.size();
  }
  /// The payload that Read has just completed.
  std::string TakePayload() { return std::exchange(m_Payload, {}); }

  /// Puts a piece of a payload in its place, changing it on the way: `count` bytes from where they arrived to where
  /// they belong in the payload, which is `offset` bytes in. The two do not overlap.
  using PieceFilter = std::function<void(const char* from, char* to, size_t count, size_t offset)>;
  /// Filters the payload whose header Read has just completed, and none after it.
  void FilterPayload(PieceFilter filter) { m_Filter = std::move(filter); }

  /// Every payload that `bytes` completes, for a reader that has no use for the headers.
  std::vector<std::string> ReadAll(std::string_view bytes);

 private:
  Part ReadHeader(std::string_view& bytes);
  Part ReadPayload(std::string_view& bytes);

  int m_HeaderLength;
  int m_HeaderBytesRead = 0;
  size_t m_PacketLength = 0;
  std::string m_Payload;
  PieceFilter m_Filter;
};

}  // namespace orvanta
