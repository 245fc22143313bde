#pragma once

#include <cstdint>

namespace base {

/// A base-ten number with a 96-bit mantissa and at most 28 decimal places, for rules that the server computes so.
/// Each step rounds half to even to what fits. Overflow and division by zero throw ArithmeticError.
class Decimal {
 public:
  Decimal(int64_t value = 0) : m_Mantissa(value) {}

  friend Decimal operator*(Decimal a, Decimal b);
  friend Decimal operator/(Decimal a, Decimal b);

  int64_t Floor() const;
  int64_t Ceiling() const;

 private:
  Decimal(__int128_t mantissa, int places) : m_Mantissa(mantissa), m_Places(places) {}

  __int128_t m_Mantissa;
  int m_Places = 0;
};

}  // namespace base
