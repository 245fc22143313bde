#pragma once

#include "orvanta/data_structure/observables.h"
#include "rules/common.h"

namespace rules {

namespace pb {
class any_value;  // "rules/protobuf/value.pb.h"
}

/// Between observables and `any_value`. Any thread. See docs/logic/records.md.
class ProtobufUtility {
 public:
  /// The DataStructureCode of the value's class; 0, and logged, if it has none.
  static int64_t ToCode(Ptr<const Object> value);

  /// Nothing, and logged, for a code under which no value travels. A value of another class than the code takes is a
  /// CastError. An absent one is a scalar's default, and otherwise an AbsentError. The codes that stand for an integer
  /// or a text are written as INT64 and STRING.
  static std::optional<pb::any_value> ToAny(int64_t structureId, Ptr<Object> value);
  /// ToAny, which here throws for such a code too.
  static pb::any_value Encode(int64_t structureId, Ptr<Object> value);

  /// The value as a DSAnyValue reads it, for the caller to keep; none for an unknown id.
  static Ref<Object> Decode(const pb::any_value& message);
};

}  // namespace rules
