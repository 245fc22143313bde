#include "orvanta/network/frame.h"

namespace orvanta {
namespace {

/// A header is believed only this many times as far as bytes have arrived, so a lying one reserves next to nothing.
constexpr size_t kFrameGrowth = 32;
/// Bytes of a payload that are made room for and then filtered into together: well within a core's own cache.
constexpr size_t kFilterSlice = 16 << 10;

}  // namespace

std::string GenHeader(size_t count, int headerLength) {
  if (headerLength != 1 && headerLength != 2 && headerLength != 4) {
    throw FrameError(Format("不受支持的包头长度({0})！", headerLength));
  }
  if (count > kMaxPayloadLength || count >> (8 * headerLength) != 0) {
    throw FrameError(Format("A payload of {0} bytes is too long for a header of {1}", count, headerLength));
  }
  std::string header;
  for (int shift = 8 * (headerLength - 1); shift >= 0; shift -= 8) header += static_cast<char>(count >> shift);
  return header;
}

FrameReader::Part FrameReader::Read(std::string_view& bytes) {
  return m_HeaderBytesRead < m_HeaderLength ? ReadHeader(bytes) : ReadPayload(bytes);
}

std::vector<std::string> FrameReader::ReadAll(std::string_view bytes) {
  std::vector<std::string> payloads;
  for (Part part; (part = Read(bytes)) != Part::None;) {
    if (part == Part::Payload) payloads.push_back(TakePayload());
  }
  return payloads;
}

FrameReader::Part FrameReader::ReadHeader(std::string_view& bytes) {
  for (; m_HeaderBytesRead < m_HeaderLength; ++m_HeaderBytesRead) {
    if (bytes.empty()) return Part::None;
    m_PacketLength = m_PacketLength << 8 | static_cast<uint8_t>(bytes.front());
    bytes.remove_prefix(1);
  }
  if (m_PacketLength > kMaxPayloadLength) {
    throw FrameError(Format("A frame announces {0} bytes; the most is {1}", m_PacketLength, kMaxPayloadLength));
  }
  m_Payload.clear();
  return Part::Header;
}

FrameReader::Part FrameReader::ReadPayload(std::string_view& bytes) {
  std::string_view piece = bytes.substr(0, m_PacketLength - m_Payload.size());
  bytes.remove_prefix(piece.size());
  const size_t arrived = m_Payload.size() + piece.size();
  if (arrived > m_Payload.capacity()) m_Payload.reserve(std::min(m_PacketLength, arrived * kFrameGrowth));
  if (!m_Filter) {
    m_Payload += piece;
  } else {
    // The filter reads the piece where it arrived and writes it into the payload once. The string fills the room that
    // it makes, so a large piece goes a slice at a time: the filter then writes over bytes that are still in the
    // core's own cache, rather than in memory that a busy machine shares.
    for (; !piece.empty(); piece.remove_prefix(std::min(piece.size(), kFilterSlice))) {
      const std::string_view slice = piece.substr(0, kFilterSlice);
      const size_t offset = m_Payload.size();
      m_Payload.resize(offset + slice.size());
      m_Filter(slice.data(), m_Payload.data() + offset, slice.size(), offset);
    }
  }
  if (arrived < m_PacketLength) return Part::None;

  m_HeaderBytesRead = 0;
  m_PacketLength = 0;
  m_Filter = nullptr;
  return Part::Payload;
}

}  // namespace orvanta
