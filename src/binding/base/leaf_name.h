#pragma once

#include <algorithm>
#include <cstddef>
#include "binding/common.h"

namespace binding {

/// A leaf's class name as a template argument, for families whose leaves are lines of a table: each name makes a
/// class of its own, also where two leaves do the same.
template <size_t N>
struct LeafName {
  /// Implicit, so that a literal stands as the argument.
  constexpr LeafName(const char (&name)[N]) { std::copy_n(name, N, text); }
  char text[N];
};

}  // namespace binding
