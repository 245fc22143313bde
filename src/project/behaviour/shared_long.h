#pragma once

#include "display/behaviour/tree_variable.h"
#include "project/common.h"

namespace project::behaviour {

/// A tree variable of a 64-bit integer; a number converts into a new one holding it.
class SharedLong : public display::TreeVariableOf<int64_t> {
  REFLECTED(SharedLong);

 public:
  using TreeVariableOf::TreeVariableOf;
  static Ref<SharedLong> From(int64_t value) { return Make<SharedLong>(value); }
  /// Equal to a 64-bit variable of the same value.
  bool Equals(const display::TreeVariable& other) const {
    const auto* same = dynamic_cast<const display::TreeVariableOf<int64_t>*>(&other);
    return same && same->Get() == Get();
  }
};

}  // namespace project::behaviour
