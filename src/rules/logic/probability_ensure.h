#pragma once

#include "rules/common.h"

namespace rules {

/// Rolls that become certain: in each cycle of a chance rule, a run of tries that never hit, then tries whose chance
/// grows, the last of which always hits. The caller keeps the place in the cycle.
class TarnwickProbabilityEnsure {
 public:
  /// Chances are in millionths of this.
  static constexpr int32_t PROBABILITY_BASE = 1'000'000;

  /// Makes `count` tries by the rule `ensureTid` of the chance table, calling `callback` for each hit, and moves the
  /// counter on. Without a row, nothing happens.
  static void CalcEnsure(Ptr<Int64> property, int64_t ensureTid, uint32_t count, const std::function<void()>& callback);
};

}  // namespace rules
