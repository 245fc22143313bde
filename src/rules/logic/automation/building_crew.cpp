// Placing insects at a building, to run its automated works.
#include "rules/logic/insects/insect.h"
#include "rules/table/container.schema.h"
#include "rules/table/counters.schema.h"
#include "rules/zendik_sdk/reporter/farming_reporters.h"
#include "tarnwick/compute_unit/value/client_param.h"

namespace rules::logic {
namespace {

ON_LOAD(WorkInsectUidList) {
  DeclareClientParam<List<Int64>>("CUFAutomationWorkInsectUidList", ComputeUnitCode::F_AUTOMATION_WORK_INSECT_UID_LIST,
                                  role::UID_LIST, role::NOT_INT64_ARRAY);
}

/// A building may call any insect to itself, but can send on or dismiss (target 0) only its own.
class CUFAutomationSetInsectEntityUId : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto insectUid = param.GetMemory<Uid>(role::INSECT_UID);
    const auto target = param.GetMemory<Uid>(role::ENTITY_UID);
    const Ref<Resource> insect =
        Require(Inventory().GetResourceFromContainer(insectUid, ResourceContainerCode::INSECT_PACK), "insect");
    // This refers into the insect's own record, so the write further down is what moves the
    // insect. A value of 0 means it is placed nowhere.
    Int64& placedAt = *RequireInsectData(insect).WorkEntityUid;
    // For example, building 7 may take an insect that stands at 9, and may send one of its own to
    // 9, but building 8 cannot send that one anywhere except to itself.
    if (target != param.entity->Uid() && placedAt.Value() != param.entity->Uid()) return Fail();

    const auto working =
        param.GetOrCreateDynamicProperty<Int64>(DynamicPropertyCode::G_AUTOMATION_WORKING_INSECT_COUNT);
    if (target == 0) {
      // The check above lets a dismissal through only for an insect placed here, so it is this
      // building's count that goes down, and never below 0.
      working->SetValue(std::max<int64_t>(working->Value() - 1, 0));
    } else if (placedAt.Value() == 0) {
      const auto most = param.RequireDynamicProperty<Int64>(DynamicPropertyCode::G_AUTOMATION_MAX_WORK_INSECT_COUNT);
      // A building is full at equality: with a maximum of 3, a count of 2 admits one more insect,
      // and a count of 3 fails before the count or the placement changes.
      if (working->Value() >= most->Value()) return Fail();
      working->SetValue(working->Value() + 1);
      Counters().Add(CounterTypeCode::ALL_INSECT_PLACE_COUNT, 1);
    }
    placedAt.SetValue(target);

    using Change = InsectEventReporter::EventType;
    ReportOnSuccess<InsectEventReporter>(
        {target != 0 ? Change::Use : Change::UnUse, param.entity->Tid(), insect->Tid()});
    return Success;
  }
};
COMPUTE_UNIT(CUFAutomationSetInsectEntityUId, ComputeUnitCode::F_AUTOMATION_SET_INSECT_ENTITY_UID)
    .Uses({DynamicPropertyCode::G_AUTOMATION_WORKING_INSECT_COUNT,
           DynamicPropertyCode::G_AUTOMATION_MAX_WORK_INSECT_COUNT});

class CUFAutomationUpdateDistanceTemp : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const double distance = param.RequireRequestParam<Double>()->Value();
    // A distance of zero or less leaves the stored one as it was, and the step still succeeds.
    if (distance > 0) param.SetDynamicProperty(DynamicPropertyCode::AUTOMATION_DISTANCE_TEMP, distance);
    return Success;
  }
};
COMPUTE_UNIT(CUFAutomationUpdateDistanceTemp, ComputeUnitCode::F_AUTOMATION_UPDATE_DISTANCE_TEMP)
    .Uses({DynamicPropertyCode::AUTOMATION_DISTANCE_TEMP})
    .TakesRequestParam();

}  // namespace
}  // namespace rules::logic
