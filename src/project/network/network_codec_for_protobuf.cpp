/*
 * Serializes an outgoing pb::c2s and parses incoming bytes as a pb::s2c; a value of another type
 * is refused through ThrowBadCast before anything is serialized.
 */
#include "project/network/network_codec_for_protobuf.h"

#include "project/protobuf/envelope.pb.h"
#include "project/protobuf/message.h"

namespace project {

std::string NetworkCodecForProtobuf::Encode(const Any& value) {
  const auto* envelope = value.TryGet<pb::c2s>();
  if (!envelope) ThrowBadCast(value.Type(), typeid(pb::c2s));
  return SerializeMessage(*envelope);
}

Any NetworkCodecForProtobuf::Decode(std::string value) { return ParseMessage<pb::s2c>(value); }

}  // namespace project
