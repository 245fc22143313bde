#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "base/math/vec.h"

namespace base {

/// A colour with straight (not premultiplied) alpha; channels run from 0 to 1. The default is transparent black.
struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;

  static constexpr Rgba White() { return {1, 1, 1, 1}; }
  static constexpr Rgba Black() { return {0, 0, 0, 1}; }
  static constexpr Rgba FromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
  }
  /// "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or a basic HTML colour name, in either case.
  static std::optional<Rgba> Parse(std::string_view text);

  constexpr Rgba WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  /// Clamped and rounded.
  std::array<uint8_t, 4> ToBytes() const;
  /// "RRGGBBAA", without a hash sign.
  std::string ToHex() const;
  /// "RRGGBB"
  std::string ToHexRgb() const { return ToHex().substr(0, 6); }
  /// "RGBA(1.000, 0.500, 0.000, 1.000)"
  std::string ToString() const;

  friend constexpr Rgba operator+(Rgba x, Rgba y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
  friend constexpr Rgba operator-(Rgba x, Rgba y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
  friend constexpr Rgba operator*(Rgba x, Rgba y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
  friend constexpr Rgba operator*(Rgba x, float factor) { return x * Rgba{factor, factor, factor, factor}; }
  friend constexpr bool operator==(Rgba x, Rgba y) {
    const Rgba d = x - y;
    return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < kEqualDistanceSquared;
  }
};

constexpr bool Identical(Rgba x, Rgba y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
constexpr Rgba Extrapolate(Rgba x, Rgba y, float t) { return x + (y - x) * t; }
constexpr Rgba Lerp(Rgba x, Rgba y, float t) { return Extrapolate(x, y, Clamp01(t)); }

}  // namespace base

template <>
struct std::hash<base::Rgba> {
  size_t operator()(base::Rgba c) const { return base::HashFloats({c.r, c.g, c.b, c.a}); }
};
