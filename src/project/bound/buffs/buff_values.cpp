/*
 * Converts a raw catalogue value by its buff style, once for summing and once for display. Both
 * switches throw std::out_of_range for a style they do not list.
 */
#include "project/bound/buffs/buff_values.h"

#include "base/math/numbers.h"

namespace project {

[[noreturn]] static void ThrowUnknownStyle(IBuff::BuffStyle style) {
  throw std::out_of_range(Format("There is no buff value style {0}", static_cast<int32_t>(style)));
}

double BuffTotalContribution(IBuff::BuffStyle style, double value) {
  switch (style) {
    case IBuff::BuffStyle::PerMillion:
      return value / 1000000;
    case IBuff::BuffStyle::PerTenThousand:
      return value / 10000;
    case IBuff::BuffStyle::PerHundred:
      return value / 100;
    case IBuff::BuffStyle::FixedInt:
      // 2.5 becomes 2 and 3.5 becomes 4.
      return RoundHalfEven(value);
    case IBuff::BuffStyle::FixedFloat:
      return value;
  }
  ThrowUnknownStyle(style);
}

double BuffDisplayValue(IBuff::BuffStyle style, double value) {
  switch (style) {
    case IBuff::BuffStyle::PerMillion:
      // A raw 250000 shows as 25, while it adds 0.25 to a total.
      return value / 10000;
    case IBuff::BuffStyle::PerTenThousand:
      return value / 100;
    case IBuff::BuffStyle::PerHundred:
    case IBuff::BuffStyle::FixedInt:
      // 12.7 shows as 12, and -12.7 as -12.
      return std::trunc(value);
    case IBuff::BuffStyle::FixedFloat:
      return value;
  }
  ThrowUnknownStyle(style);
}

}  // namespace project
