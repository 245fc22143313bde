/*
 * Decides whether an automated work can have been finished by the time that a request names and,
 * if so, makes that time the flow's present. Both units test the time against an ExecutionWindow
 * and then against the labour. An insect's own work is measured by what it and its helpers can
 * have done since they last executed; a building's work by the combined rate of its crew, which
 * also pays bubbles for the duration. Both end in ExecuteAt, whose stored time is the lower bound
 * of later windows. The work's size comes from the flow's memory, so the step that stores it has
 * to run first.
 */
#include "rules/logic/automation/execute_time.h"

#include "base/math/decimal.h"
#include "rules/table/automation.schema.h"
#include "rules/table/container.schema.h"
#include "tarnwick/compute_unit/base/held_amount.h"

namespace rules::logic {
namespace {

/// How far a building's work may lag behind the present in live play.
constexpr int64_t kLiveLag = 60'000;

/// The times between which the automation may now execute.
struct ExecutionWindow {
  // Adds what the constructor reads and ExecuteAt writes to a unit's own properties, so that both
  // units declare the same set. A property newly used in either place belongs here too.
  static std::vector<Tid> PropertiesAnd(std::vector<Tid> others) {
    others.insert(others.end(), {DynamicPropertyCode::G_OFFLINE_CALCULATION_STATE,
                                 DynamicPropertyCode::G_OFFLINE_CALCULATION_AVAILABLE_TIME_ONE_TIME,
                                 DynamicPropertyCode::G_AUTOMATION_LAST_TASK_EXECUTE_TIME,
                                 DynamicPropertyCode::G_AUTOMATION_CALCULATION_START_TIME});
    return others;
  }

  explicit ExecutionWindow(const ComputeUnitParam& param) {
    const auto timeOf = [&](Tid property) { return ValueOf(param.GetDynamicProperty<Int64>(property)); };
    replaying = ValueOf(param.GetDynamicProperty<Boolean>(DynamicPropertyCode::G_OFFLINE_CALCULATION_STATE));
    start = timeOf(DynamicPropertyCode::G_AUTOMATION_CALCULATION_START_TIME);
    lastExecution = timeOf(DynamicPropertyCode::G_AUTOMATION_LAST_TASK_EXECUTE_TIME);
    end = param.nowMillisecond;
    // In live play the window simply ends at the flow's present; the allowance for an absence
    // applies to a replay only.
    if (!replaying) return;
    const int64_t available = timeOf(DynamicPropertyCode::G_OFFLINE_CALCULATION_AVAILABLE_TIME_ONE_TIME);
    // The replay ends at the allowance or at the present, whichever comes first. With a start of
    // 1,000,000, an allowance of 3,600,000 and, say, 60 free seconds, nothing after 4,660,000 is
    // admitted, however long the absence was.
    end = std::min(end, CUFInsectCheckInsectExecuteTime::GetOfflineCalcEndTime(start, available));
  }

  // The bounds are inclusive, so two works may execute in the same millisecond.
  bool Admits(int64_t time) const { return time >= start && time >= lastExecution && time <= end; }

  bool replaying;
  int64_t start, lastExecution, end;
};

/// No later execution of any work can lie before this one.
void ExecuteAt(ComputeUnitParam& param, int64_t time) {
  param.SetDynamicProperty(DynamicPropertyCode::G_AUTOMATION_LAST_TASK_EXECUTE_TIME, time);
  // The window takes its end from this value, and the live lag is measured from it, so both have
  // to be evaluated before this line.
  param.nowMillisecond = time;
}

/// An insect on its way to work. One that lacks a record or its box, or cannot move, fails the step.
struct WalkingInsect {
  explicit WalkingInsect(Ptr<const Resource> insect)
      : data(RequireInsectData(insect)),
        work(RequireInsectWork(insect)),
        box(RequireRow<InsectBoxInfoTable>(data.InsectBoxCapsuleTid->Value())) {}

  double FirstLeg() const { return ValueOf(work.WorkBuildingDistanceList->GetItem(0)); }
  // The way between the buildings, which a helper walks as the worker does, after a first leg of
  // its own. Legs of 4, 6 and 5 give 11 here.
  double LaterLegs() const {
    double whole = 0;
    for (const Ref<Double>& leg : work.WorkBuildingDistanceList) whole += leg->Value();
    return whole - FirstLeg();
  }

  /// What is left of `available` after its own first leg and those later ones; negative if it does not arrive.
  int64_t TimeAfterWalk(int64_t available, double laterLegs) const {
    const double speed = box.base_insect_move_speed * data.MoveSpeedCoefficient->Value();
    if (speed <= 0) ThrowMissingInStep("positive move speed");
    const double scale =
        RequireRow<InsectBoxFixedValueTable>(InsectBoxFixedValueCode::DISTANCE_TIME_COEFFICIENT).float_value;
    // The walk is rounded up, against the insect. With a scale of 1000, legs of 4 and 6 in all and
    // a speed of 2, it takes 5000 ms: of 8000 available 3000 remain, and of 4000, -1000. The
    // saturating sum keeps a huge walk from wrapping round to a positive remainder.
    const int64_t walk = CeilToInt64(scale * ((FirstLeg() + laterLegs) / speed));
    return SaturatingAdd(available, SaturatingMultiply(walk, -1));
  }

  // The offset slows the work down: an efficiency of 2 with a coefficient of 1.5 and an offset of
  // 0.5 makes 3 / 1.5 = 2 points a second, or 9 in 4500 ms.
  double WorkPointsIn(int64_t time) const {
    const double perSecond = 1 / (work.WorkTimeOffsetCoefficient->Value() + 1) *
                             (box.base_insect_work_efficiency * data.WorkEfficiencyCoefficient->Value());
    return perSecond * time / 1000;
  }

  const DSInsectDataData& data;
  const DSInsectWorkDataData& work;
  const InsectBoxInfoTable& box;
};

std::vector<Uid> HelpersOf(const ComputeUnitParam& param, Uid insectUid) {
  const auto helpers = param.GetDynamicProperty<CollaboratorMap>(DynamicPropertyCode::G_INSECT_COLLABORATOR_MAP);
  return helpers ? ToPlain(helpers->GetItem(insectUid)) : std::vector<Uid>();
}

/// Helpers count in whole work points, and also while they sleep.
bool IsWorkDoneBy(const ComputeUnitParam& param, Ptr<const Resource> insect, double workPoints, int64_t time) {
  const WalkingInsect worker(insect);
  int64_t start = worker.work.LastExecuteTimeMs->Value();
  // A sleeping worker cannot begin before it wakes, even if its last work ended long ago.
  if (worker.data.IsSleeping->Value())
    start =
        std::max(start, InsectWakeUpTime(worker.box, RequireRow<ResourceTable>(insect->Tid()), *InsectDataOf(insect)));
  if (time < start) return false;
  const int64_t working = worker.TimeAfterWalk(time - start, worker.LaterLegs());
  // The worker itself must have arrived, whatever its helpers could do alone. A helper still on
  // its way merely contributes nothing.
  if (working < 0) return false;

  workPoints -= worker.WorkPointsIn(working);
  for (const Uid uid : HelpersOf(param, insect->Uid())) {
    if (workPoints <= 0) break;
    const WalkingInsect helper(Require(FindInsect(uid), "collaborating insect"));
    // A helper's time starts no sooner than the worker's, so one that has long been idle brings no
    // saved-up time along.
    const int64_t available = time - std::max(start, helper.work.LastExecuteTimeMs->Value());
    // With 10 points to do and 7.5 done by the worker, a helper's 2.1 count as 3 and finish the
    // work.
    workPoints -=
        std::ceil(helper.WorkPointsIn(std::max<int64_t>(helper.TimeAfterWalk(available, worker.LaterLegs()), 0)));
  }
  return workPoints <= 0;
}

/// The insects that do a building's work.
struct Crew {
  double workPointsPerSecond = 0;
  int64_t bubblesPerHour = 0;
};

/// Nothing unless each of them is placed at the building, can work there, and is named once.
std::optional<Crew> CrewAt(const Entity& building, const std::vector<Uid>& insectUids) {
  const Tid workplace = RequireRow<AutomationEntityWorkplaceQueueTable>(building.Tid()).workplace;
  if (workplace == 0 || insectUids.empty()) return std::nullopt;
  Crew crew;
  OrderedSet<Uid> named;
  for (const Uid uid : insectUids) {
    const Ref<Resource> insect = Inventory().GetResourceFromContainer(uid, ResourceContainerCode::INSECT_PACK);
    // A uid named twice would add its efficiency twice and shorten the work time.
    if (!insect || !named.Add(uid)) return std::nullopt;
    const DSInsectDataData& data = RequireInsectData(insect);
    const double efficiency = ValueOf(data.WorkEfficiencyMap->GetItem(workplace));
    // The negated comparison turns away a NaN efficiency along with zero and negative ones.
    if (data.WorkEntityUid->Value() != building.Uid() || !(efficiency > 0)) return std::nullopt;
    const Tid appetite = RequireRow<InsectTable>(insect->Tid()).bubble_consumption;
    const int64_t bubbles = appetite == 0 ? 0 : RequireRow<InsectBubbleConsumptionTable>(appetite).speed;
    // An insect without an appetite row counts as 0 bubbles and refuses the whole crew, since its
    // work could not be charged for.
    if (bubbles < 1) return std::nullopt;
    crew.workPointsPerSecond += efficiency;
    crew.bubblesPerHour = SaturatingAdd(crew.bubblesPerHour, bubbles);
  }
  return crew;
}

bool PayBubbles(ComputeUnitParam& param, const Crew& crew, int64_t workTime) {
  const int64_t cost = CUFAutomationCheckEntityExecuteTime::GetBubbleCost(workTime, crew.bubblesPerHour);
  return cost >= 1 &&
         TakeIfHeld(param.GetDynamicProperty<Int64>(DynamicPropertyCode::G_AUTOMATION_BUBBLE_CURRENT), cost);
}

}  // namespace

int64_t CUFInsectCheckInsectExecuteTime::GetOfflineCalcEndTime(int64_t startTime, int64_t availableTimeOneTime) {
  const double freeSeconds =
      RequireRow<AutomationFixedValueTable>(AutomationFixedValueCode::FREE_AVAILABLE_TIME_S).float_value;
  // The table holds seconds, the sum milliseconds. Saturation turns an enormous allowance into a
  // very late end instead of a wrapped one in the past.
  return SaturatingAdd(SaturatingAdd(startTime, availableTimeOneTime), ToInt64(freeSeconds * 1000));
}

ComputeUnit::Status CUFInsectCheckInsectExecuteTime::Run(ComputeUnitParam& param) {
  const int64_t time = param.RequireRequestParam<Int64>()->Value();
  const Ref<Resource> insect = RequireInsect(param, role::INSECT_RESOURCE);
  const DSInsectWorkDataData& work = RequireInsectWork(insect);
  const auto workType = param.RequireStaticValue<Tid>(role::WORK_TYPE_TID);
  if (work.LastExecuteTimeMs->Value() <= 0 || work.WorkTypeTid->Value() != workType || !InsectDataOf(insect))
    return Fail();
  // A trial still fails for an insect on another type of work, since those checks come first; it
  // leaves before ExecuteAt, so the flow's time stays as it was.
  if (Trying && Trying()) return Success;

  const auto workPoints = param.GetMemory<double>(role::WORK_POINT);
  if (!ExecutionWindow(param).Admits(time) || !IsWorkDoneBy(param, insect, workPoints, time)) return Fail();
  // The next check counts from here, so the worker's same stretch of time cannot serve two works.
  work.LastExecuteTimeMs->SetValue(time);
  ExecuteAt(param, time);
  return Success;
}
COMPUTE_UNIT(CUFInsectCheckInsectExecuteTime, ComputeUnitCode::F_INSECT_CHECK_INSECT_EXECUTE_TIME)
    .Uses(ExecutionWindow::PropertiesAnd({DynamicPropertyCode::G_INSECT_COLLABORATOR_MAP}))
    .TakesRequestParam();

// Dividing first matters: 2,400,000 / 3,600,000 is rounded up in its last digit, so three times
// that lies just above 2 and the ceiling is 3. Multiplying first would give exactly 2.
int64_t CUFAutomationCheckEntityExecuteTime::GetBubbleCost(int64_t workTimeMs, int64_t bubblesPerHour) {
  // In decimal, as the server has it: two thirds of an hour at 3 an hour cost 3.
  return (Decimal(workTimeMs) / Decimal(3'600'000) * Decimal(bubblesPerHour)).Ceiling();
}

ComputeUnit::Status CUFAutomationCheckEntityExecuteTime::Run(ComputeUnitParam& param) {
  const int64_t time = param.RequireRequestParam<Int64>()->Value();
  const auto workTid = param.RequireStaticValue<Tid>(role::WORK_TID);
  const ExecutionWindow window(param);
  // At a present of 1,000,000, live play accepts nothing before 940,000. A replay is bounded by
  // its window alone.
  if (!window.Admits(time) || (!window.replaying && time < param.nowMillisecond - kLiveLag)) return Fail();

  const auto insectUids = param.GetMemory<std::vector<Uid>>(role::INSECT_UID_LIST);
  const std::optional<Crew> crew = CrewAt(*param.entity, insectUids);
  if (!crew) return Fail();
  const auto workPoints = param.GetMemory<double>(role::WORK_POINT);
  // Work of 30 points at 4 a second takes 7500 ms.
  const int64_t workTime = CeilToInt64(workPoints / crew->workPointsPerSecond * 1000);
  // The flow says when the work could begin at the soonest: a building's own flows give the end of its last work.
  const int64_t earliest = std::max(param.GetMemory<int64_t>(role::EARLIEST_START_TIME), window.start);
  // If the work could begin at 1,000,000 and takes 7500 ms, a time of 1,007,499 fails and
  // 1,007,500 passes. Payment comes last, so that a work refused for its time costs no bubbles.
  if (workTime < 1 || SaturatingAdd(earliest, workTime) > time || !PayBubbles(param, *crew, workTime)) return Fail();

  ExecuteAt(param, time);
  param.SetDynamicProperty(DynamicPropertyCode::AUTOMATION_LAST_EXECUTE_TIME, time);
  const auto executions =
      param.GetOrCreateDynamicProperty<Counts>(DynamicPropertyCode::AUTOMATION_WORK_EXECUTE_COUNT_MAP);
  executions->SetItem(workTid, SaturatingAdd(ValueOf(executions->GetItem(workTid)), 1));
  return Success;
}
COMPUTE_UNIT(CUFAutomationCheckEntityExecuteTime, ComputeUnitCode::F_AUTOMATION_CHECK_ENTITY_EXECUTE_TIME)
    .Uses(ExecutionWindow::PropertiesAnd({DynamicPropertyCode::G_AUTOMATION_BUBBLE_CURRENT,
                                          DynamicPropertyCode::AUTOMATION_LAST_EXECUTE_TIME,
                                          DynamicPropertyCode::AUTOMATION_WORK_EXECUTE_COUNT_MAP}))
    .TakesRequestParam();

}  // namespace rules::logic
