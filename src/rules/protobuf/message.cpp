#include "rules/protobuf/message.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message.h>
#include <google/protobuf/util/json_util.h>

namespace rules {

void MergeMessage(Message& message, std::string_view bytes) {
  bool fits = bytes.size() <= std::numeric_limits<int>::max();
  if (fits && message.ParseFrom<Message::kMerge>(google::protobuf::StringPiece(bytes.data(), bytes.size()))) return;
  throw InvalidMessageError(std::to_string(bytes.size()) + " bytes are no valid " + message.GetDescriptor()->name());
}

std::string SerializeMessage(const Message& message) {
  std::string bytes(message.ByteSizeLong(), '\0');
  google::protobuf::io::ArrayOutputStream array(bytes.data(), static_cast<int>(bytes.size()));
  google::protobuf::io::CodedOutputStream stream(&array);
  stream.SetSerializationDeterministic(true);
  message.SerializeWithCachedSizes(&stream);
  stream.Trim();
  return bytes;
}

std::unique_ptr<Message> NewMessage(std::string_view name) {
  constexpr std::string_view kDottedNamespace = "Project.Protobuf.";
  if (name.starts_with(kDottedNamespace)) name.remove_prefix(kDottedNamespace.size());
  const auto* type =
      google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName("rules.pb." + std::string(name));
  if (!type) return nullptr;
  return std::unique_ptr<Message>(google::protobuf::MessageFactory::generated_factory()->GetPrototype(type)->New());
}

bool MessagesEqual(const Message& a, const Message& b) {
  return a.GetDescriptor() == b.GetDescriptor() && SerializeMessage(a) == SerializeMessage(b);
}

std::string MessageToString(const Message& message) {
  std::string json;
  return google::protobuf::util::MessageToJsonString(message, &json).ok() ? json : message.ShortDebugString();
}

}  // namespace rules
