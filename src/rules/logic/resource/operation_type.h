#pragma once

#include "rules/common.h"
#include "tarnwick/runtime/compute_unit.h"

namespace rules::logic {

/// Says how the player comes by whatever the flow delivers from here on, so that tasks can count it that way.
class CUResourceOperationTypeAdd : public ComputeUnit {
 public:
  /// Rows of ResourceOperationTypeTable, until the flow ends or a step clears them. No rollback touches it. For the
  /// worker.
  static inline std::vector<Tid> OperationTypeList;

  Status Run(ComputeUnitParam& param) override;
  bool FlowSuccess(ComputeUnitParam& param) override;
  void FlowFail(ComputeUnitParam& param) override;
};

}  // namespace rules::logic
