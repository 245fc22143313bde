/*
 * Checks a message's type before it reaches a record's own Read or Write.
 */
#include "rules/structure/protobuf_serialize.h"

#include <google/protobuf/message.h>

namespace rules {

void IProtobufSerialize::FromProtobuf(const Message& message) {
  CheckType(message);
  Read(message);
}

std::unique_ptr<Message> IProtobufSerialize::ToProtobuf() const {
  std::unique_ptr<Message> message = NewMessage(MessageName());
  Write(*message);
  return message;
}

void IProtobufSerialize::ToProtobuf(Message& message) const {
  CheckType(message);
  Write(message);
}

void IProtobufSerialize::CheckType(const Message& message) const {
  const auto* type = message.GetDescriptor();
  // Only the short name is compared, so a type nested in another message is ruled out separately.
  if (type->name() == MessageName() && !type->containing_type()) return;
  throw CastError(Format("{0} is no {1}", type->full_name(), MessageName()));
}

}  // namespace rules
