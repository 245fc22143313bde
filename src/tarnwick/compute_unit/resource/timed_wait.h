#pragma once

#include "tarnwick/compute_unit/base/family_unit.h"

namespace tarnwick {

/// Waits for the flow's duration, with the time that has been staged since, as time buffs correct it. A subclass does
/// its own work, and ends with this Run; it is run again at every look at the wait (see `param.resuming`).
class CUResourceHandleInputTime : public FamilyUnit {
 public:
  Status Run(ComputeUnitParam& param) override;
};

}  // namespace tarnwick
