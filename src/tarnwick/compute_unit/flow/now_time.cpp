#include "tarnwick/compute_unit/base/package_unit.h"

namespace tarnwick {
namespace {

/// The run's time, in milliseconds.
class CUNowTime : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    param.SetMemory(role::NOW_TIME, param.nowMillisecond);
    return Success;
  }
};
COMPUTE_UNIT(CUNowTime, ComputeUnitCode::NOW_TIME);

}  // namespace
}  // namespace tarnwick
