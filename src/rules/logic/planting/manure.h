#pragma once

#include "rules/common.h"
#include "rules/logic/base/game_unit.h"

namespace rules::logic {

/// Applies manure, once for each crop.
class CUFPlantingAddFertilizer : public ComputeUnit {
 public:
  /// Only puts the manure's buffs on the plot for good, and counts the application.
  static void Do(ComputeUnitParam& param, Tid manureTid);

  Status Run(ComputeUnitParam& param) override;
};

}  // namespace rules::logic
