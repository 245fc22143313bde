/*
 * Gathers the operation types that a flow names in one static list, which is emptied when the flow
 * ends or when the clearing step runs.
 */
#include "rules/logic/resource/operation_type.h"

#include "rules/logic/base/game_unit.h"

namespace rules::logic {

ComputeUnit::Status CUResourceOperationTypeAdd::Run(ComputeUnitParam& param) {
  OperationTypeList.push_back(param.RequireStaticValue<Tid>(role::OPERATION_TYPE));
  return Success;
}

// Success and failure must both clear the list, or the next flow would start with this one's
// types.
bool CUResourceOperationTypeAdd::FlowSuccess(ComputeUnitParam&) {
  OperationTypeList.clear();
  return true;
}

void CUResourceOperationTypeAdd::FlowFail(ComputeUnitParam&) { OperationTypeList.clear(); }
COMPUTE_UNIT(CUResourceOperationTypeAdd, ComputeUnitCode::RESOURCE_OPERATION_TYPE_ADD);

namespace {

class CUResourceOperationTypeClear : public ComputeUnit {
  Status Run(ComputeUnitParam&) override {
    CUResourceOperationTypeAdd::OperationTypeList.clear();
    return Success;
  }
};
COMPUTE_UNIT(CUResourceOperationTypeClear, ComputeUnitCode::RESOURCE_OPERATION_TYPE_CLEAR);

}  // namespace
}  // namespace rules::logic
