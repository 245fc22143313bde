/*
 * Multiplies, divides and rounds decimals as fractions of wide integers. Both operators hand
 * NearestDecimal an exact numerator and denominator, so each result is rounded just once.
 */
#include "base/math/decimal.h"

#include "base/math/numbers.h"

namespace base {
namespace {

/// Holds a mantissa times ten to the 56th. A const local of this type crashes clang 19.
using WideInteger = _BitInt(320);

WideInteger PowerOfTen(int exponent) {
  WideInteger power = 1;
  while (exponent-- > 0) power *= 10;
  return power;
}

WideInteger Magnitude(WideInteger value) { return value < 0 ? -value : value; }

/// The mantissa and places of the decimal nearest to a fraction.
std::pair<__int128_t, int> NearestDecimal(WideInteger numerator, WideInteger denominator) {
  if (denominator == 0) ThrowDivideByZero();
  const int sign = (numerator < 0) == (denominator < 0) ? 1 : -1;
  denominator = Magnitude(denominator);
  // Starts with the most places and drops one at a time until the mantissa fits 96 bits. Each try
  // rounds the exact fraction afresh, so no rounding builds on another. 10 / 1 needs 10^29 at 28
  // places, which is too much, and settles at 27.
  for (int places = 28; places >= 0; --places) {
    WideInteger scaled = Magnitude(numerator) * PowerOfTen(places);
    WideInteger mantissa = scaled / denominator;
    WideInteger twiceRest = (scaled - mantissa * denominator) * 2;
    if (twiceRest > denominator || (twiceRest == denominator && (mantissa & 1) != 0)) ++mantissa;
    if (mantissa >> 96 == 0) return {static_cast<__int128_t>(mantissa) * sign, places};
  }
  ThrowOverflow();
}

int64_t NarrowToInt64(WideInteger value) {
  // The cast wraps what does not fit, so the value then differs from its own copy.
  if (value != static_cast<int64_t>(value)) ThrowOverflow();
  return static_cast<int64_t>(value);
}

}  // namespace

Decimal operator*(Decimal a, Decimal b) {
  const auto [mantissa, places] =
      NearestDecimal(static_cast<WideInteger>(a.m_Mantissa) * b.m_Mantissa, PowerOfTen(a.m_Places + b.m_Places));
  return {mantissa, places};
}

Decimal operator/(Decimal a, Decimal b) {
  // Each side is scaled by the other's places. 1.5 / 0.25 has mantissas 15 and 25, so it becomes
  // 1500 / 250 = 6.
  const auto [mantissa, places] =
      NearestDecimal(a.m_Mantissa * PowerOfTen(b.m_Places), b.m_Mantissa * PowerOfTen(a.m_Places));
  return {mantissa, places};
}

int64_t Decimal::Floor() const {
  WideInteger unit = PowerOfTen(m_Places);
  // Integer division drops towards zero, so a negative rest takes one more off: -2.5 gives -25 /
  // 10 = -2, rest -5, then -3.
  return NarrowToInt64(m_Mantissa / unit - (m_Mantissa % unit < 0));
}

int64_t Decimal::Ceiling() const {
  WideInteger unit = PowerOfTen(m_Places);
  return NarrowToInt64(m_Mantissa / unit + (m_Mantissa % unit > 0));
}

}  // namespace base
