#pragma once

#include "orvanta/network/network_plugins.h"
#include "project/common.h"

namespace project {

/// The client's end of the envelopes: a pb::c2s goes out, a pb::s2c comes in.
class NetworkCodecForProtobuf : public NetworkCodec {
 public:
  std::string Encode(const Any& value) override;
  Any Decode(std::string value) override;
};

}  // namespace project
