#include "rules/network/network_codec_for_protobuf.h"

#include "rules/protobuf/envelope.pb.h"
#include "rules/protobuf/message.h"

namespace rules {
namespace {

// The tags of the envelope's fields, in the one-byte form that every encoder writes.
constexpr char kCmd = 1 << 3, kSeq = 2 << 3, kStatus = 3 << 3, kData = 4 << 3 | 2;
/// The most bytes of a length that are read here; protobuf's limits on a longer one are its own business.
constexpr size_t kLengthWidth = 4;

bool ReadVarint(std::string_view& bytes, uint64_t& value) {
  value = 0;
  for (int shift = 0; shift < 64 && !bytes.empty(); shift += 7) {
    const auto byte = static_cast<uint8_t>(bytes.front());
    bytes.remove_prefix(1);
    value |= static_cast<uint64_t>(byte & 0x7F) << shift;
    if (byte < 0x80) return true;
  }
  return false;
}

}  // namespace

ReceivedEnvelope ReceivedEnvelope::Decode(std::string payload) {
  ReceivedEnvelope envelope;
  bool hasData = false;
  // The plain form, read here. For any other (an unknown field, a second `data`, a tag written long) protobuf's
  // parser reads or refuses it.
  for (std::string_view rest = payload; !rest.empty();) {
    const char tag = rest.front();
    rest.remove_prefix(1);
    const size_t before = rest.size();
    uint64_t value = 0;
    if (!ReadVarint(rest, value)) break;
    const size_t width = before - rest.size();
    if (tag == kCmd) {
      envelope.m_Cmd = static_cast<int64_t>(value);
    } else if (tag == kSeq) {
      envelope.m_Seq = static_cast<int64_t>(value);
    } else if (tag == kStatus) {
      envelope.m_Status = value != 0;
    } else if (tag == kData && !hasData && width <= kLengthWidth && value <= rest.size()) {
      hasData = true;
      envelope.m_DataStart = payload.size() - rest.size();
      envelope.m_DataLength = value;
      rest.remove_prefix(value);
    } else {
      break;
    }
    if (!rest.empty()) continue;
    envelope.m_Payload = std::move(payload);
    return envelope;
  }

  auto parsed = ParseMessage<pb::s2c>(payload);
  envelope.m_Cmd = parsed.cmd();
  envelope.m_Seq = parsed.seq();
  envelope.m_Status = parsed.status();
  envelope.m_Payload = std::move(*parsed.mutable_data());
  envelope.m_DataStart = 0;
  envelope.m_DataLength = envelope.m_Payload.size();
  return envelope;
}

std::string NetworkCodecForProtobuf::Encode(const Any& value) {
  const auto* envelope = value.TryGet<pb::c2s>();
  if (!envelope) ThrowBadCast(value.Type(), typeid(pb::c2s));
  return SerializeMessage(*envelope);
}

}  // namespace rules
