// The end of the replay of an absence, which the server's answer to the replay's batch carries out.
#include "rules/logic/properties.schema.h"

namespace rules::logic {
namespace {

/// Closes the replay: the login goes on when the state is false. A second batch finds it false already and changes
/// nothing, so that taking a batch twice cannot open a new window.
class CUAutomationOfflineCalculationEnd : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    if (!ValueOf(param.GetDynamicProperty<Boolean>(DynamicPropertyCode::G_OFFLINE_CALCULATION_STATE))) return Success;
    param.SetDynamicProperty(DynamicPropertyCode::G_OFFLINE_CALCULATION_STATE, false);
    param.SetDynamicProperty(DynamicPropertyCode::G_OFFLINE_CALCULATION_AVAILABLE_TIME_ONE_TIME, int64_t{0});
    return Success;
  }
};
COMPUTE_UNIT(CUAutomationOfflineCalculationEnd, ComputeUnitCode::F_AUTOMATION_OFFLINE_CALCULATION_END)
    .Uses({DynamicPropertyCode::G_OFFLINE_CALCULATION_STATE,
           DynamicPropertyCode::G_OFFLINE_CALCULATION_AVAILABLE_TIME_ONE_TIME});

}  // namespace
}  // namespace rules::logic
