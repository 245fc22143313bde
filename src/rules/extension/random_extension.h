#pragma once

#include "base/system/random.h"
#include "rules/common.h"

namespace rules {

class RandomExtension {
 public:
  /// Flags: which ends of a range can be drawn.
  enum Range : int32_t { IncludeMin = 1, IncludeMax = 2 };

  /// A number with `digits` decimal places, to which the ends are cut first. Throws when the range is crossed.
  static double NextDouble(Random& random, double min, double max, uint32_t digits = 2,
                           int32_t range = IncludeMin | IncludeMax);
};

}  // namespace rules
