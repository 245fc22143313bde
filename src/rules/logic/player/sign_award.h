#pragma once

#include "rules/common.h"
#include "tarnwick/runtime/compute_unit.h"

namespace rules::logic {

/// Stages the next daily award. There is one for each day on which the player has been active.
class CUFGlobalSignGetAward : public ComputeUnit {
 public:
  /// Gives those days. It reads the client's login, so a server sets its own before it runs any flow.
  static std::function<int64_t()> ActiveDays;

  Status Run(ComputeUnitParam& param) override;
};

}  // namespace rules::logic
