// Tells the analytics services when a materials processing machine starts a task, and when one is harvested.
#include "rules/base/offline_calc.h"
#include "rules/logic/base/flow_report.h"
#include "rules/logic/base/formula_output.h"
#include "rules/logic/base/game_unit.h"
#include "rules/zendik_sdk/reporter/building_reporters.h"

namespace rules::logic {
namespace {

using ProcessingEvent = MaterialsProcessingEventReporter::EventType;

/// The resource that the machine was placed from; 0 when there is none.
Tid CapsuleTidOf(const Entity& machine) {
  const auto uid = machine.GetDynamicProperty<Int64>(DynamicPropertyCode::CAPSULE_RESOURCE_UID);
  const Ref<Resource> capsule = uid ? Inventory().GetResource(uid->Value()) : nullptr;
  return capsule ? capsule->Tid() : 0;
}

void ReportProcessing(const ComputeUnitParam& param, ProcessingEvent event, Tid formula) {
  if (OfflineCalc::Replaying()) return;
  // The machine is read when the report goes out.
  ReportWhenRequestSucceeds([event, machine = param.entity, output = FirstOutputOf(formula)] {
    MaterialsProcessingEventReporter::Reporter.ReportEvent({event, CapsuleTidOf(*machine), output});
  });
}

class CUFMaterialsProcessingStartForSdk : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    if (const std::optional<Tid> formula = NewestQueuedFormula(param))
      ReportProcessing(param, ProcessingEvent::Start, *formula);
    return Success;
  }
};
COMPUTE_UNIT(CUFMaterialsProcessingStartForSdk, ComputeUnitCode::F_MATERIALS_PROCESSING_START_FOR_SDK)
    .Uses({tarnwick::DynamicPropertyCode::QUEUE_ALL_TASK});

class CUFMaterialsProcessingEndForSdk : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    ReportProcessing(param, ProcessingEvent::Harvest, param.GetMemory<Tid>(role::FORMULA_TID));
    return Success;
  }
};
COMPUTE_UNIT(CUFMaterialsProcessingEndForSdk, ComputeUnitCode::F_MATERIALS_PROCESSING_END_FOR_SDK);

}  // namespace
}  // namespace rules::logic
