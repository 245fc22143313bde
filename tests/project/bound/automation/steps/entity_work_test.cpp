#include "project/bound/automation/automation_fixture.h"
#include "project/common.h"
#include "rules/logic/insects/insect.h"
#include "rules/table/automation.schema.h"

namespace project {
namespace {

using Result = StepResultInfo::ResultCode;
using testing::ElementsAre;
using testing::Pair;
using Code = logic::DynamicPropertyCode;

/// The field's crew: each insect walks at 2 and works 1 point a second at the field's workplace, for 3 bubbles an
/// hour. The game has 10 bubbles.
class EntityWork : public AutomationTest {
 public:
  EntityWork() {
    extraContent = R"(
      table InsectTable
        11  bubble_consumption=5
      table InsectBubbleConsumptionTable
        5  speed=3
    )";
  }

  /// With no efficiency at the workplace when `efficiency` is none.
  void AddCrew(Uid uid, Uid building, Tid kind = 11, std::optional<double> efficiency = 1) {
    pb::resource_container& pack =
        (*saved.resources.mutable_resource_container_map())[ResourceContainerCode::INSECT_PACK];
    pack.set_capacity(30);
    pb::resource& insect = *pack.add_resources();
    insect.set_uid(uid), insect.set_tid(kind), insect.set_count(1);
    const Ref<DSInsectData> data = DSInsectData::New();
    data->Members().WorkEntityUid->SetValue(building);
    data->Members().MoveSpeed->SetValue(2);
    if (efficiency) data->Members().WorkEfficiencyMap->SetItem(kWorkplace, Double::New(*efficiency));
    (*insect.mutable_extra())[rules::logic::ResourcePropertyCode::INSECT_DATA] = Encoded(data);
  }

  Ref<AutomationTask> Priced(double workPoint, double distance) {
    const Ref<AutomationTask> task = NewTask(kServerNow);
    task->SetTempParam(ParamCode::WorkPoint, workPoint);
    task->SetTempParam(ParamCode::Distance, distance);
    return task;
  }
};

TEST_F(EntityWork, TheCrewAddsItsSpeedsAndEfficienciesAndReservesWhatTheFlowWillCharge) {
  AddCrew(80, kFieldUid);
  AddCrew(81, kFieldUid);
  AddCrew(82, 99);  // placed elsewhere
  LogInAt(kServerNow);

  const Ref<AutomationTask> task = Priced(1800, 8);
  EXPECT_EQ(Run("AutomationStepCalcTotalWorkTimeAndBubble", task).first, Result::Success);
  int64_t delay = 0;
  ASSERT_TRUE(task->TryGetParam(ParamCode::DelayMs, delay));
  // 8 at 2 + 2, then 1800 points at 1 + 1 a second: a quarter hour at 6 bubbles an hour, 1.5 so 2 bubbles.
  EXPECT_EQ(delay, 2000 + 900'000);
  EXPECT_THAT(EntityAutomationState::BubblePreDeductMap().Values(),
              ElementsAre(EntityAutomationState::BubblePreDeductInfo{2, kServerNow + 2000, 900'000}));

  // Its own reservation does not count against the next; its pass's end gives it back.
  const Ref<AutomationTask> longer = Priced(3000, 0);  // 1500 s: 2.5, so 3 bubbles
  EXPECT_EQ(Run("AutomationStepCalcTotalWorkTimeAndBubble", longer).first, Result::Success);
  EXPECT_EQ(EntityAutomationState::PreDeductBubble(), 3);
  OnWorker([&] { longer->ResetTemp(); });
  EXPECT_EQ(EntityAutomationState::PreDeductBubble(), 0);

  // Five hours cost 30: the field is locked out and waits for bubbles.
  EXPECT_THAT(
      Run("AutomationStepCalcTotalWorkTimeAndBubble", Priced(36'000, 0)),
      Pair(Result::Failure, ElementsAre(Pair(FreezeType::GlobalDynamicProp, Code::G_AUTOMATION_BUBBLE_CURRENT))));
  Tid lockout = 0;
  EXPECT_TRUE(EntityAutomationState::IsEntityLockout(kFieldUid, &lockout));
  EXPECT_EQ(lockout, EntityLockoutCode::NO_ENOUGH_AUTOMATION_BUBBLE);
  EXPECT_TRUE(EntityAutomationState::BubblePreDeductMap().Empty());

  EXPECT_EQ(Run("AutomationStepCalcTotalWorkTimeAndBubble", NewTask(kServerNow)).first, Result::Error) << "no points";
}

TEST_F(EntityWork, ABuildingWithoutACrewErrs) {
  AddCrew(82, 99);
  LogInAt(kServerNow);
  EXPECT_EQ(Run("AutomationStepCalcTotalWorkTimeAndBubble", Priced(10, 0)).first, Result::Error);
}

// Negative work points would make a negative reservation that others could spend, however long the walk.
TEST_F(EntityWork, NegativeWorkErrsRatherThanReservingLessThanNothing) {
  AddCrew(80, kFieldUid);
  LogInAt(kServerNow);
  EXPECT_EQ(Run("AutomationStepCalcTotalWorkTimeAndBubble", Priced(-1000, 100'000)).first, Result::Error);
  EXPECT_TRUE(EntityAutomationState::BubblePreDeductMap().Empty());
}

// A crew listed for the building whose members all work elsewhere by now: the building waits for a change of its own.
TEST_F(EntityWork, ACrewThatHasMovedOnLeavesTheBuildingWaiting) {
  AddCrew(80, kFieldUid);
  LogInAt(kServerNow);
  OnWorker([&] {
    const Ref<Resource> insect = EntityAutomationState::GetInsectListByEntityUid(kFieldUid).at(0);
    logic::InsectDataOf(insect)->Members().WorkEntityUid->SetValue(99);
  });
  EXPECT_THAT(Run("AutomationStepCalcTotalWorkTimeAndBubble", Priced(10, 0)),
              Pair(Result::Failure, ElementsAre(Pair(FreezeType::Entity, kFieldUid))));
  EXPECT_TRUE(EntityAutomationState::BubblePreDeductMap().Empty());
}

// An insect of a kind the game does not know spends nothing known: the step errs and reserves nothing.
TEST_F(EntityWork, ACrewOfAnUnknownKindErrs) {
  AddCrew(80, kFieldUid, 12);
  LogInAt(kServerNow);
  EXPECT_EQ(Run("AutomationStepCalcTotalWorkTimeAndBubble", Priced(10, 0)).first, Result::Error);
  EXPECT_TRUE(EntityAutomationState::BubblePreDeductMap().Empty());
}

// A member that cannot work at the building's workplace would have the others' efficiency price its work: the step
// errs and reserves nothing, whether the member's efficiency there is nil or missing.
TEST_F(EntityWork, ACrewWithAMemberThatCannotWorkThereErrs) {
  AddCrew(80, kFieldUid);
  AddCrew(81, kFieldUid, 11, 0.0);
  LogInAt(kServerNow);
  EXPECT_EQ(Run("AutomationStepCalcTotalWorkTimeAndBubble", Priced(10, 0)).first, Result::Error);
  OnWorker([&] {
    for (const Ref<Resource>& insect : EntityAutomationState::GetInsectListByEntityUid(kFieldUid))
      if (insect->Uid() == 81) logic::InsectDataOf(insect)->Members().WorkEfficiencyMap->DelItem(kWorkplace);
  });
  EXPECT_EQ(Run("AutomationStepCalcTotalWorkTimeAndBubble", Priced(10, 0)).first, Result::Error);
  EXPECT_TRUE(EntityAutomationState::BubblePreDeductMap().Empty());
}

/// The same crew, whose kind names a consumption of no bubbles at all.
class FreeEntityWork : public EntityWork {
 public:
  FreeEntityWork() {
    extraContent = R"(
      table InsectTable
        11  bubble_consumption=5
      table InsectBubbleConsumptionTable
        5  speed=0
    )";
  }
};

TEST_F(FreeEntityWork, ACrewThatConsumesNoBubblesErrs) {
  AddCrew(80, kFieldUid);
  LogInAt(kServerNow);
  EXPECT_EQ(Run("AutomationStepCalcTotalWorkTimeAndBubble", Priced(10, 0)).first, Result::Error);
  EXPECT_TRUE(EntityAutomationState::BubblePreDeductMap().Empty());
}

TEST_F(EntityWork, WithNothingPlacedTheDistanceIsTheOneTheBuildingStored) {
  LogInAt(kServerNow);
  const Ref<Entity> field = TarnwickManager::Instance()->GetEntity(kFieldUid);
  const auto distanceOf = [&](bool withContainer) {
    const Ref<AutomationTask> task = NewTask(kServerNow);
    task->SetTempParam(ParamCode::Entity, field);
    if (withContainer) task->SetTempParam(ParamCode::ResContainerTid, int64_t{9});
    const Result result = Run("AutomationStepGetDistanceForEntityToStorage", task).first;
    double distance = 0;
    const bool written = task->TryGetParam(ParamCode::Distance, distance);
    return std::pair(result, written ? distance : -1.0);
  };
  EXPECT_THAT(distanceOf(false), Pair(Result::Error, -1.0));
  EXPECT_THAT(distanceOf(true), Pair(Result::Success, 0.0));
  OnWorker([&] { field->DynamicPropertyMap()->SetItem(Code::AUTOMATION_DISTANCE_TEMP, Double::New(12.5)); });
  EXPECT_THAT(distanceOf(true), Pair(Result::Success, 12.5));
}

}  // namespace
}  // namespace project
