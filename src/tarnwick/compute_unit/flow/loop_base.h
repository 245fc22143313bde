#pragma once

#include "tarnwick/runtime/compute_unit.h"

namespace tarnwick {

/// The end of a loop's body. That begins at the nearest LOOP_START before it, or else with the flow; so it runs at
/// least once.
class CULoopBase : public ComputeUnit {
 public:
  Status Run(ComputeUnitParam& param) final;

 protected:
  /// Whether to go round again.
  virtual bool Loop(ComputeUnitParam& param) = 0;
};

}  // namespace tarnwick
