#pragma once

#include "orvanta/network/network_plugins.h"
#include "rules/common.h"

namespace rules {

/// An `s2c` as the codec reads it. Its `data` stays where it arrived, in the payload, which the envelope keeps: a
/// login reply is a megabyte or more, and only its handler reads it.
class ReceivedEnvelope {
 public:
  /// Throws InvalidMessageError for bytes that are no s2c.
  static ReceivedEnvelope Decode(std::string payload);

  int64_t cmd() const { return m_Cmd; }
  int64_t seq() const { return m_Seq; }
  /// True for a reply that succeeded, and for a push.
  bool status() const { return m_Status; }
  std::string_view data() const { return std::string_view(m_Payload).substr(m_DataStart, m_DataLength); }

 private:
  int64_t m_Cmd = 0;
  int64_t m_Seq = 0;
  bool m_Status = false;
  std::string m_Payload;
  size_t m_DataStart = 0;
  size_t m_DataLength = 0;
};

/// The client's end of the envelopes: a pb::c2s goes out, and a ReceivedEnvelope comes in.
class NetworkCodecForProtobuf : public NetworkCodec {
 public:
  std::string Encode(const Any& value) override;
  Any Decode(std::string value) override { return ReceivedEnvelope::Decode(std::move(value)); }
};

}  // namespace rules
