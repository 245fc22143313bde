// The wait before a building's work: the way to its storage, the crew's time and the bubbles it reserves.
#include "project/bound/automation/automation_task_manager.h"
#include "project/bound/automation/building_locator.h"
#include "project/bound/automation/entities/entity_automation_state.h"
#include "project/bound/automation/steps/helpers.h"
#include "rules/logic/automation/execute_time.h"
#include "rules/logic/insects/insect.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/automation.schema.h"
#include "rules/table/buildings.schema.h"
#include "rules/table/insects.schema.h"

namespace project {
namespace {

/// Measured between the placed building and its storage in live play; otherwise the distance its last flow stored.
class AutomationStepGetDistanceForEntityToStorage final : public AutomationStepInfo {
  REFLECTED(AutomationStepGetDistanceForEntityToStorage);

 public:
  // Leaves the distance in the Distance parameter for AutomationStepCalcTotalWorkTimeAndBubble, so
  // it has to run before that step.
  Ref<StepResultInfo> Run(AutomationTask& task, const Step&) override {
    const Ref<Entity> building = step::EntityOf(task);
    int64_t containerTid = 0;
    if (!building || !task.TryGetParam(ParamCode::ResContainerTid, containerTid)) return StepResultInfo::Error();
    double distance = 0;
    // The offline state is tested first, so the replay never asks for placed buildings. A live
    // measurement that fails is no error either: it falls back to the stored distance.
    if (AutomationTaskManager::OfflineCalcState() ||
        !BuildingLocator::TryGetPlacedDistance(building->Uid(), BuildingDataTypeCode::ENTITY, containerTid,
                                               BuildingDataTypeCode::RESOURCE_CONTAINER, distance)) {
      distance = ValueOf(step::PropertyOf<Double>(building, logic::DynamicPropertyCode::AUTOMATION_DISTANCE_TEMP));
    }
    task.SetTempParam(ParamCode::Distance, distance);
    return step::Advance(task);
  }
};
DESCRIBE(AutomationStepGetDistanceForEntityToStorage, "Project.Runtime.Automation");

/// The crew walks at the sum of its speeds and works at the sum of its efficiencies; the bubbles it will spend are
/// reserved for the building until the task's pass is over.
class AutomationStepCalcTotalWorkTimeAndBubble final : public AutomationStepInfo {
  REFLECTED(AutomationStepCalcTotalWorkTimeAndBubble);

 public:
  // Turns the distance and the WorkPoint into the DelayMs wait, then reserves the bubbles. Any
  // working insect with incomplete data makes the whole step an error, so the sums never cover
  // just a part of the crew.
  Ref<StepResultInfo> Run(AutomationTask& task, const Step&) override {
    const Ptr<Entity> building = task.GetAssociatedObject<Entity>();
    double workPoint = 0;
    if (!building || !task.TryGetParam(ParamCode::WorkPoint, workPoint)) return StepResultInfo::Error();
    const Uid uid = building->Uid();
    const std::vector<Ref<Resource>> insects = EntityAutomationState::GetInsectListByEntityUid(uid);
    const auto workplaceRow = AutomationEntityWorkplaceQueueTable::Get(building->Tid());
    if (insects.empty() || !workplaceRow || workplaceRow->workplace == 0) return StepResultInfo::Error();
    const Tid workplace = workplaceRow->workplace;

    double speedSum = 0, efficiencySum = 0;
    int64_t bubbleSpeed = 0;
    bool anyWorks = false;
    for (const Ref<Resource>& insect : insects) {
      const Ref<DSInsectData> record = logic::InsectDataOf(insect);
      if (!record) return StepResultInfo::Error();
      const DSInsectDataData& data = record->Value();
      // The list can hold insects whose record names another building; they add neither speed nor
      // cost.
      if (ValueOf(data.WorkEntityUid) != uid) continue;
      const double speed = ValueOf(data.MoveSpeed);
      // Written as a negation so that NaN is refused too, which `speed <= 0` would let through.
      if (!(speed > 0)) return StepResultInfo::Error();
      speedSum += speed;
      // Efficiency is kept per workplace, and an insect without a value for this one is an error,
      // not a zero.
      const Ref<Double> efficiency = data.WorkEfficiencyMap ? data.WorkEfficiencyMap->GetItem(workplace) : nullptr;
      if (!efficiency || !(efficiency->Value() > 0)) return StepResultInfo::Error();
      efficiencySum += efficiency->Value();
      const auto kind = InsectTable::Get(insect->Tid());
      if (!kind || kind->bubble_consumption == 0) return StepResultInfo::Error();
      const auto consumption = InsectBubbleConsumptionTable::Get(kind->bubble_consumption);
      if (!consumption || consumption->speed <= 0) return StepResultInfo::Error();
      // Saturates instead of wrapping, so a huge sum cannot turn negative and make the work look
      // cheap.
      bubbleSpeed = SaturatingAdd(bubbleSpeed, consumption->speed);
      anyWorks = true;
    }
    // Insects are listed but none works here: the task waits on the building instead of erring.
    // This also keeps the zero sums away from the divisions below.
    if (!anyWorks) return step::FrozenOn({{FreezeType::Entity, uid}});

    double distance = 0;
    // The result is not checked: without a Distance the walk takes no time.
    task.TryGetParam(ParamCode::Distance, distance);
    // Distance 30 with speeds 2 and 4 gives 30 / 6 * 1000 = 5000 ms. WorkPoint 90 with
    // efficiencies 10 and 5 gives 90 / 15 * 1000 = 6000 ms, so the wait is 11000 ms. Parts of a
    // millisecond round up.
    const int64_t moveMs = CeilToInt64(distance / speedSum * 1000);
    const int64_t workMs = CeilToInt64(workPoint / efficiencySum * 1000);
    const int64_t totalMs = SaturatingAdd(moveMs, workMs);
    // Each part is checked as well as the total, since a negative walk could hide behind a longer
    // work. A wait of 0 ms is refused.
    if (moveMs < 0 || workMs < 0 || totalMs < 1) return StepResultInfo::Error();
    task.SetTempParam(ParamCode::DelayMs, totalMs);

    // What the work's flow will charge, to the bubble.
    const int64_t bubbles = logic::CUFAutomationCheckEntityExecuteTime::GetBubbleCost(workMs, bubbleSpeed);
    // Only the work is charged, not the walk, so the reservation starts when the crew arrives:
    // ExecuteTime 100000 and a walk of 5000 ms give 105000.
    if (EntityAutomationState::AddBubblePreDeduct(uid, bubbles, SaturatingAdd(task.ExecuteTime, moveMs), workMs)) {
      // Added only after the reservation succeeded, so there is always one to remove. The uid is
      // captured by value because the callback runs after this method has returned.
      task.ClearListening.Add([uid] { EntityAutomationState::RemoveBubblePreDeduct(uid); });
      return step::Advance(task);
    }
    // Bubbles are what is missing, so the task freezes on the global bubble count and not on the
    // building.
    EntityAutomationState::MarkEntityLockout(uid, EntityLockoutCode::NO_ENOUGH_AUTOMATION_BUBBLE);
    return step::FrozenOn({{FreezeType::GlobalDynamicProp, logic::DynamicPropertyCode::G_AUTOMATION_BUBBLE_CURRENT}});
  }
};
DESCRIBE(AutomationStepCalcTotalWorkTimeAndBubble, "Project.Runtime.Automation");

}  // namespace
}  // namespace project
