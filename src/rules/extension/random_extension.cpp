#include "rules/extension/random_extension.h"

#include "base/math/numbers.h"

namespace rules {

double RandomExtension::NextDouble(Random& random, double min, double max, uint32_t digits, int32_t range) {
  const double scale = std::pow(10.0, digits);
  const int64_t low = int64_t{ToInt32(min * scale)} + (range & IncludeMin ? 0 : 1);
  const int64_t high = int64_t{ToInt32(max * scale)} + (range & IncludeMax ? 1 : 0);
  // Both operands are exact, so the quotient is the double nearest to the decimal number.
  return static_cast<double>(random.Int64(low, high)) / scale;
}

}  // namespace rules
