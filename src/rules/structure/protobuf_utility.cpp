/*
 * Converts between observables and any_value by way of ValueKind, which is found by class in
 * ToCode and by code in ToAny. Encode turns an empty result of ToAny into an exception, and Decode
 * unwraps a temporary DSAnyValue.
 */
#include "rules/structure/protobuf_utility.h"

#include "rules/protobuf/value.pb.h"
#include "rules/structure/any_value.h"
#include "rules/structure/value_kinds.h"

namespace rules {

int64_t ProtobufUtility::ToCode(Ptr<const Object> value) {
  if (const ValueKind* kind = ValueKind::OfClass(value->GetTypeInfo())) return kind->codes.front();
  Log::Error("数据[{0}]的数据类型[{1}]没有被支持！", value, value->GetTypeInfo());
  return 0;
}

std::optional<pb::any_value> ProtobufUtility::ToAny(int64_t structureId, Ptr<Object> value) {
  const ValueKind* kind = ValueKind::OfCode(structureId);
  if (!kind) {
    Log::Error("数据结构[{0}<{1}>]没有导出扩展类型！", structureId, value);
    return std::nullopt;
  }
  const ValueNesting nesting;
  pb::any_value message;
  // A kind without a message name is written under its first code, whichever of its codes was
  // asked for; one with a name keeps the code given.
  message.set_id(kind->messageName.empty() ? kind->codes.front() : structureId);
  kind->write(*kind, value, message);
  return message;
}

pb::any_value ProtobufUtility::Encode(int64_t structureId, Ptr<Object> value) {
  std::optional<pb::any_value> message = ToAny(structureId, value);
  if (!message) throw Error(Format("No value travels under the data-structure id {0}", structureId));
  return std::move(*message);
}

Ref<Object> ProtobufUtility::Decode(const pb::any_value& message) { return DSAnyValue::New(message)->Unwrap(); }

}  // namespace rules
