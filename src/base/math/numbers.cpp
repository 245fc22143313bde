/*
 * Carries out the number rules that are not inline: the shared throws, decimal rounding, and
 * comparing, stepping and wrapping floats.
 */
#include "base/math/numbers.h"

#include <algorithm>

namespace base {

void ThrowDivideByZero() { throw ArithmeticError("Division by zero"); }

void ThrowOverflow() { throw ArithmeticError("The number is out of range"); }

double RoundHalfEven(double value, int digits) {
  if (digits < 0 || digits > 15) throw ArithmeticError("Rounding keeps 0 to 15 decimal places");
  constexpr double kAlwaysWhole = 1e16;
  // Doubles this large have no fraction to round. The negated test also returns NaN unchanged.
  if (!(std::abs(value) < kAlwaysWhole)) return value;
  const double scale = std::pow(10.0, digits);
  return RoundHalfEven(value * scale) / scale;
}

bool Approximately(float a, float b) {
  // Keeps the tolerance above zero, so that 0 matches 0 under the strict comparison.
  constexpr float kLeast = 8 * std::numeric_limits<float>::denorm_min();
  return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), kLeast);
}

float StepTowards(float from, float to, float step) {
  if (std::abs(to - from) <= step) return to;
  return to >= from ? from + step : from - step;
}

float Wrap(float value, float length) { return Clamp(value - std::floor(value / length) * length, 0, length); }

float AngleBetween(float from, float to) {
  const float turn = Wrap(to - from, 360);
  // From 10 to 350 the difference 340 becomes -20; from 350 to 10, -340 wraps to 20.
  return turn > 180 ? turn - 360 : turn;
}

}  // namespace base
