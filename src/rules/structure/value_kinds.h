#pragma once

#include "orvanta/data_structure/observables.h"
#include "rules/common.h"

namespace rules {

namespace pb {
class any_value;
}

/// One way for a value to travel in an `any_value`. The codec and the packer's DataStructureTable both follow from the
/// one list of these.
struct ValueKind {
  static std::span<const ValueKind> All();
  // Null when there is none.
  static const ValueKind* OfCode(int64_t code);
  static const ValueKind* OfClass(const TypeInfo& type);
  static const ValueKind* OfClassName(std::string_view className);

  /// DataStructureCode values: first the one that the value's class stands for, then those that only tables name.
  std::vector<int64_t> codes;
  /// The classes of its values.
  std::vector<const TypeInfo*> classes;
  // The columns of its DataStructureTable rows. A scalar has no message.
  std::string className;
  std::string_view messageName;
  /// Sets the payload, but not the id. A value of another class is a CastError.
  void (*write)(const ValueKind& kind, Ptr<Object> value, pb::any_value& message);
  /// Null where the record or wrapper named `className` does the reading.
  Ref<Object> (*read)(const pb::any_value& message) = nullptr;
};

/// Lives while one `any_value` is read or written. Each level is parsed apart, so the parser's own limit never applies.
class ValueNesting {
 public:
  static constexpr int kMaxDepth = 64;

  /// Throws InvalidMessageError within kMaxDepth others of this thread.
  ValueNesting();
  ValueNesting(const ValueNesting&) = delete;
  ~ValueNesting();
};

}  // namespace rules
