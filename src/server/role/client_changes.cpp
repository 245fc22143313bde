/*
 * Checks and applies the changes that a client sends. HoldsOnlyKnownValues and IsKnownValue call
 * each other to follow values nested in values; ApplyClientChanges does not call them, so a caller
 * that wants the check makes it first.
 */
#include "server/role/client_changes.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "rules/protobuf/message.h"
#include "rules/structure/value_kinds.h"
#include "server/role/sections.h"

namespace server {
namespace {

bool IsKnownValue(const pb::any_value& value) {
  // Lives until the return, so it spans the recursion into the payload.
  const ValueNesting nesting;
  const ValueKind* kind = ValueKind::OfCode(value.id());
  if (!kind) return false;
  // A kind without a message name has no payload to look into, so its code alone decides.
  if (kind->messageName.empty()) return true;
  const std::unique_ptr<Message> payload = NewMessage(kind->messageName);
  MergeMessage(*payload, value.value());
  return HoldsOnlyKnownValues(*payload);
}

}  // namespace

bool HoldsOnlyKnownValues(const Message& message) {
  using google::protobuf::FieldDescriptor;
  if (const auto* value = dynamic_cast<const pb::any_value*>(&message)) return IsKnownValue(*value);
  const google::protobuf::Reflection& reflection = *message.GetReflection();
  std::vector<const FieldDescriptor*> fields;
  // Lists only fields that are set. A map counts as a repeated message field, so the values in its
  // entries are reached too.
  reflection.ListFields(message, &fields);
  for (const FieldDescriptor* field : fields) {
    if (field->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) continue;
    if (!field->is_repeated()) {
      if (!HoldsOnlyKnownValues(reflection.GetMessage(message, field))) return false;
      continue;
    }
    for (int i = 0; i < reflection.FieldSize(message, field); ++i) {
      if (!HoldsOnlyKnownValues(reflection.GetRepeatedMessage(message, field, i))) return false;
    }
  }
  return true;
}

void ApplyClientChanges(const pb::data_sync& changes) {
  TransactionScope transaction;
  for (const Section& section : DataSyncSections()) {
    // A section without an `apply` takes nothing from clients and is passed over.
    if (section.apply) section.apply(changes);
  }
  transaction.Commit(/*requireSync=*/false);
}

}  // namespace server
