#pragma once

#include <concepts>

#include "orvanta/common.h"

namespace orvanta {

struct BitUtility {
  /// Sets or clears every bit of `mask`.
  template <std::integral Word>
  static constexpr void Set(Word& flag, std::type_identity_t<Word> mask, bool state) {
    flag = state ? flag | mask : flag & ~mask;
  }

  /// Whether every bit of `mask` is set; true for an empty mask.
  template <std::integral Word>
  static constexpr bool Is(Word flag, std::type_identity_t<Word> mask) {
    return (flag & mask) == mask;
  }
};

}  // namespace orvanta
