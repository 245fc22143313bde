#pragma once

#include "rules/common.h"
#include "tarnwick/compute_unit/base/family_unit.h"

namespace rules::logic {

/// Stages the price of skipping some time, for a later step to take.
class CUTimeAccelerateCalculateTimeCurrency : public FamilyUnit {
 public:
  /// The price of `time` milliseconds, on the line through TimeAccelerateConsumeTable's points and rounded up. Beyond
  /// either end the line goes through the origin. Below 1 it is free. Any thread.
  static int64_t CalcCurrency(int64_t time);

 protected:
  Status Run(ComputeUnitParam& param) override;
  void Charge(ComputeUnitParam& param, int64_t time) const;
};

}  // namespace rules::logic
