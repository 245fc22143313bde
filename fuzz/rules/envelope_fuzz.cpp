// The envelope reader takes a shortcut past protobuf's parser; whatever the bytes, it must come to what that would.
#include <google/protobuf/stubs/logging.h>

#include "rules/network/network_codec_for_protobuf.h"
#include "rules/protobuf/envelope.pb.h"
#include "rules/protobuf/message.h"
#include "support/fuzz.h"

using namespace rules;

FUZZ(std::string_view bytes) {
  [[maybe_unused]] static const bool quiet = (google::protobuf::SetLogHandler(nullptr), true);
  std::optional<pb::s2c> expected;
  Guarded([&] { expected = ParseMessage<pb::s2c>(bytes); });
  std::optional<ReceivedEnvelope> envelope;
  try {
    envelope = ReceivedEnvelope::Decode(std::string(bytes));
  } catch (const InvalidMessageError&) {
  }
  if (expected.has_value() != envelope.has_value()) std::abort();
  if (!expected) return;
  if (envelope->cmd() != expected->cmd() || envelope->seq() != expected->seq() ||
      envelope->status() != expected->status() || envelope->data() != expected->data()) {
    std::abort();
  }
}
