// The number rules. Client and server must agree on every result, so nothing here is undefined for any input.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "base/object/error.h"

namespace base {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr float kPiF = static_cast<float>(kPi);
inline constexpr float kRadiansPerDegree = static_cast<float>(kPi / 180);
inline constexpr float kDegreesPerRadian = static_cast<float>(180 / kPi);

/// A division by zero, or a result that does not fit.
class ArithmeticError : public Error {
 public:
  using Error::Error;
};

[[noreturn]] void ThrowDivideByZero();
[[noreturn]] void ThrowOverflow();

/// To the nearest whole number; halves go to the even one.
inline double RoundHalfEven(double value) { return std::nearbyint(value); }
inline float RoundHalfEven(float value) { return std::nearbyint(value); }
/// The same, keeping `digits` (0 to 15) decimal places.
double RoundHalfEven(double value, int digits);

/// Drops the fraction. NaN gives 0; whatever is out of range gives the nearest limit.
template <std::integral Int>
constexpr Int Truncate(double value) {
  using Limits = std::numeric_limits<Int>;
  if (value != value) return 0;
  if (value <= static_cast<double>(Limits::min())) return Limits::min();
  if (value >= static_cast<double>(Limits::max())) return Limits::max();
  return static_cast<Int>(value);
}

constexpr int32_t ToInt32(double value) { return Truncate<int32_t>(value); }
constexpr int64_t ToInt64(double value) { return Truncate<int64_t>(value); }
inline int32_t RoundToInt32(double value) { return ToInt32(RoundHalfEven(value)); }
inline int64_t RoundToInt64(double value) { return ToInt64(RoundHalfEven(value)); }
inline int32_t FloorToInt32(double value) { return ToInt32(std::floor(value)); }
inline int64_t FloorToInt64(double value) { return ToInt64(std::floor(value)); }
inline int32_t CeilToInt32(double value) { return ToInt32(std::ceil(value)); }
inline int64_t CeilToInt64(double value) { return ToInt64(std::ceil(value)); }

template <std::integral Int>
constexpr Int SaturatingAdd(Int a, std::type_identity_t<Int> b) {
  Int sum;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<Int>::max() : std::numeric_limits<Int>::min();
}

template <std::integral Int>
constexpr Int SaturatingSubtract(Int a, std::type_identity_t<Int> b) {
  Int difference;
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  return b > 0 ? std::numeric_limits<Int>::min() : std::numeric_limits<Int>::max();
}

template <std::integral Int>
constexpr Int SaturatingMultiply(Int a, std::type_identity_t<Int> b) {
  Int product;
  if (!__builtin_mul_overflow(a, b, &product)) return product;
  return (a > 0) == (b > 0) ? std::numeric_limits<Int>::max() : std::numeric_limits<Int>::min();
}

/// `a / b`, or an ArithmeticError where the processor would trap. Use it for every divisor that comes from data.
template <std::integral A, std::integral B, class Int = std::common_type_t<A, B>>
constexpr Int Divide(A a, B b) {
  if (b == 0) ThrowDivideByZero();
  if constexpr (std::is_signed_v<Int>) {
    if (Int{b} == -1 && Int{a} == std::numeric_limits<Int>::min()) ThrowOverflow();
  }
  return a / b;
}

/// `a % b`, with the sign of `a`; an ArithmeticError when `b` is zero.
template <std::integral A, std::integral B, class Int = std::common_type_t<A, B>>
constexpr Int Remainder(A a, B b) {
  if (b == 0) ThrowDivideByZero();
  if constexpr (std::is_signed_v<Int>) {
    if (Int{b} == -1) return 0;
  }
  return a % b;
}

/// Unlike std::clamp, defined for crossed limits: `low` is tested first.
template <class T>
constexpr T Clamp(T value, std::type_identity_t<T> low, std::type_identity_t<T> high) {
  return value < low ? low : value > high ? high : value;
}

constexpr float Clamp01(float value) { return Clamp(value, 0, 1); }

/// From `a` at t = 0 to `b` at t = 1, and on beyond both.
constexpr float Extrapolate(float a, float b, float t) { return a + (b - a) * t; }
/// The same, stopping at `a` and `b`.
constexpr float Lerp(float a, float b, float t) { return Extrapolate(a, b, Clamp01(t)); }
/// Where `value` lies between `a` (0) and `b` (1), clamped; 0 when they are equal.
constexpr float InverseLerp(float a, float b, float value) { return a == b ? 0 : Clamp01((value - a) / (b - a)); }

/// Equal within a millionth of the larger magnitude.
bool Approximately(float a, float b);
/// `from` moved by at most `step`, without passing `to`.
float StepTowards(float from, float to, float step);
/// `value` brought into [0, length] by whole lengths.
float Wrap(float value, float length);
/// The shortest turn from one angle to another, in degrees: (-180, 180].
float AngleBetween(float from, float to);

}  // namespace base
