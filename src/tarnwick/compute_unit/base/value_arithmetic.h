// How the value units add and take away.
#pragma once

#include "tarnwick/common.h"

namespace tarnwick {

/// On whole numbers they stop at the limits rather than wrap round.
struct Plus {
  template <class T>
  T operator()(T a, T b) const {
    if constexpr (std::is_integral_v<T>) return SaturatingAdd(a, b);
    return a + b;
  }
};
struct Minus {
  template <class T>
  T operator()(T a, T b) const {
    if constexpr (std::is_integral_v<T>) return SaturatingSubtract(a, b);
    return a - b;
  }
};

}  // namespace tarnwick
