/*
 * Covers decoding, encoding, creation by name, comparison and printing of protobuf messages.
 * MergeMessage and SerializeMessage are the two directions between bytes and a message, and
 * NewMessage serves callers that know a type only by its name. MessagesEqual walks both messages
 * by reflection, with a comparator of its own for floating-point fields.
 */
#include "rules/protobuf/message.h"

#include <bit>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message.h>
#include <google/protobuf/util/field_comparator.h>
#include <google/protobuf/util/json_util.h>
#include <google/protobuf/util/message_differencer.h>

namespace rules {

void MergeMessage(Message& message, std::string_view bytes) {
  // Protobuf's parser counts in int, so a buffer of more than 2147483647 bytes is refused before
  // parsing and reported like malformed bytes.
  bool fits = bytes.size() <= std::numeric_limits<int>::max();
  // Merging keeps what the message already holds: a singular scalar in the bytes replaces the old
  // one, while repeated fields are appended to.
  if (fits && message.ParseFrom<Message::kMerge>(google::protobuf::StringPiece(bytes.data(), bytes.size()))) return;
  throw InvalidMessageError(std::to_string(bytes.size()) + " bytes are no valid " + message.GetDescriptor()->name());
}

std::string SerializeMessage(const Message& message) {
  // ByteSizeLong must run first, and the message must not change afterwards: it caches the sizes
  // of nested messages, which SerializeWithCachedSizes writes as their length prefixes.
  std::string bytes(message.ByteSizeLong(), '\0');
  google::protobuf::io::ArrayOutputStream array(bytes.data(), static_cast<int>(bytes.size()));
  google::protobuf::io::CodedOutputStream stream(&array);
  stream.SetSerializationDeterministic(true);
  message.SerializeWithCachedSizes(&stream);
  // Moves what the stream still buffers into the string; without it the last bytes could be
  // missing on return.
  stream.Trim();
  return bytes;
}

std::unique_ptr<Message> NewMessage(std::string_view name) {
  constexpr std::string_view kDottedNamespace = "Project.Protobuf.";
  // Both "int_map" and "Project.Protobuf.int_map" end up as a lookup of "rules.pb.int_map".
  if (name.starts_with(kDottedNamespace)) name.remove_prefix(kDottedNamespace.size());
  const auto* type =
      google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName("rules.pb." + std::string(name));
  if (!type) return nullptr;
  // The prototype is shared and belongs to the factory; New makes a separate empty message, which
  // the caller owns.
  return std::unique_ptr<Message>(google::protobuf::MessageFactory::generated_factory()->GetPrototype(type)->New());
}

namespace {

// Bytes cannot tell +0.0 from -0.0, as neither is written; their bits can, and a NaN equals the same NaN.
class BitwiseComparator final : public google::protobuf::util::FieldComparator {
 public:
  // Only double and float fields are decided here. For a nested message the default comparator
  // asks the differencer to descend, which then comes back here for the fields inside.
  ComparisonResult Compare(const Message& a, const Message& b, const google::protobuf::FieldDescriptor* field,
                           int indexA, int indexB, const google::protobuf::util::FieldContext* context) override {
    using Field = google::protobuf::FieldDescriptor;
    if (field->cpp_type() == Field::CPPTYPE_DOUBLE)
      return Same(Read<double>(a, field, indexA), Read<double>(b, field, indexB));
    if (field->cpp_type() == Field::CPPTYPE_FLOAT)
      return Same(Read<float>(a, field, indexA), Read<float>(b, field, indexB));
    return m_Others.Compare(a, b, field, indexA, indexB, context);
  }

 private:
  template <class T>
  static T Read(const Message& message, const google::protobuf::FieldDescriptor* field, int index) {
    // The index counts only for repeated fields, and reflection has separate getters for repeated
    // and singular ones; using the wrong one is a fatal error.
    const auto* reflection = message.GetReflection();
    if constexpr (std::is_same_v<T, double>) {
      return field->is_repeated() ? reflection->GetRepeatedDouble(message, field, index)
                                  : reflection->GetDouble(message, field);
    } else {
      return field->is_repeated() ? reflection->GetRepeatedFloat(message, field, index)
                                  : reflection->GetFloat(message, field);
    }
  }
  template <class T>
  static ComparisonResult Same(T a, T b) {
    // As doubles, 0.0 has the bits 0x0000000000000000 and -0.0 has 0x8000000000000000, so they are
    // DIFFERENT although == calls them equal.
    return std::bit_cast<std::conditional_t<sizeof(T) == 8, uint64_t, uint32_t>>(a) ==
                   std::bit_cast<std::conditional_t<sizeof(T) == 8, uint64_t, uint32_t>>(b)
               ? SAME
               : DIFFERENT;
  }

  google::protobuf::util::DefaultFieldComparator m_Others;
};

}  // namespace

bool MessagesEqual(const Message& a, const Message& b) {
  // The differencer requires both messages to have the same descriptor, so a difference in type
  // has to be settled before it runs.
  if (a.GetDescriptor() != b.GetDescriptor()) return false;
  BitwiseComparator comparator;
  google::protobuf::util::MessageDifferencer differencer;
  // The differencer keeps a bare pointer, so the comparator is declared before it and outlives it.
  differencer.set_field_comparator(&comparator);
  return differencer.Compare(a, b);
}

std::string MessageToString(const Message& message) {
  std::string json;
  // The JSON conversion can fail, for instance on an Any whose type cannot be resolved; protobuf's
  // one-line debug text then takes its place.
  return google::protobuf::util::MessageToJsonString(message, &json).ok() ? json : message.ShortDebugString();
}

}  // namespace rules
