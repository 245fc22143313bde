// Copies between observables and the fields of any data message, by the message's own description. A scalar mirrors a
// number, flag or text; a list, a repeated field; a dictionary, a map; a record, a resource or a buff, its message; and
// a collection within a collection, a message of one field.
#pragma once

#include "orvanta/data_structure/observables.h"
#include "rules/common.h"
#include "rules/protobuf/message.h"

namespace rules {

/// Brings each member in line with the field at its position, in place. Throws AbsentError at a sub-message that is
/// not set; the members before it stay changed.
void ReadMembers(std::span<const Ref<Object>> members, const Message& message);

/// Fills the fields of an empty message.
void WriteMembers(std::span<const Ref<Object>> members, Message& message);

/// Fills an empty message from the record, resource, buff or collection that mirrors it.
void WriteMessage(const Ref<Object>& mirror, Message& message);

}  // namespace rules
