#pragma once

#include "display/common.h"

namespace display {

/// A colour as pixels and vertices keep it: a byte to a channel, alpha straight.
struct Rgba32 {
  uint8_t r = 0, g = 0, b = 0, a = 0;

  static constexpr Rgba32 White() { return {255, 255, 255, 255}; }
  static Rgba32 From(Rgba color) {
    const auto [r, g, b, a] = color.ToBytes();
    return {r, g, b, a};
  }
  constexpr Rgba ToRgba() const { return Rgba::FromBytes(r, g, b, a); }

  friend constexpr bool operator==(Rgba32, Rgba32) = default;
  friend constexpr Rgba32 operator*(Rgba32 x, Rgba32 y) {
    const auto times = [](int p, int q) { return static_cast<uint8_t>((p * q + 127) / 255); };
    return {times(x.r, y.r), times(x.g, y.g), times(x.b, y.b), times(x.a, y.a)};
  }
};

}  // namespace display
