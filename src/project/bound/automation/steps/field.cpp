// The steps of an automated field plot's works, and the work points that buildings' works are priced in.
#include "project/bound/automation/steps/field.h"

#include "orvanta/time/time.h"
#include "project/bound/automation/automation_task_manager.h"
#include "project/bound/automation/entities/entity_automation_state.h"
#include "project/bound/automation/steps/helpers.h"
#include "rules/logic/automation/work_points.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/automation.schema.h"
#include "rules/table/entities.schema.h"
#include "rules/table/planting.schema.h"

namespace project {
namespace {

using logic::DynamicPropertyCode;

/// The seed growing on the plot: what its harvest is priced by.
class AutomationStepFieldSelectPlantSeed final : public AutomationStepInfo {
  REFLECTED(AutomationStepFieldSelectPlantSeed);

 public:
  // Puts the seed in ResTid, where AutomationStepGetWorkPointByResLevel looks for the resource to
  // price.
  Ref<StepResultInfo> Run(AutomationTask& task, const Step&) override {
    const Ref<Entity> plot = step::EntityOf(task);
    if (!plot) return StepResultInfo::Error();
    const int64_t seed = ValueOf(step::PropertyOf<Int64>(plot, DynamicPropertyCode::PLANTING_SEED_TID));
    // No seed means nothing to price, so the step errs instead of passing 0 on as a resource.
    if (seed == 0) return StepResultInfo::Error();
    task.SetTempParam(ParamCode::ResTid, seed);
    return step::Advance(task);
  }
};
DESCRIBE(AutomationStepFieldSelectPlantSeed, "Project.Runtime.Automation");

/// The work tables are keyed by the task type that the task runs now.
Tid WorkTidOf(const AutomationTask& task) {
  const Ptr<AutomationTaskInfo> info = task.TaskInfo();
  return info ? info->GetTid() : 0;
}

class AutomationStepGetWorkPointByResLevel final : public AutomationStepInfo {
  REFLECTED(AutomationStepGetWorkPointByResLevel);

 public:
  // Prices a single resource, whatever its amount; the step below is the one that counts.
  // WorkPoint is what the crew's time is later calculated from.
  Ref<StepResultInfo> Run(AutomationTask& task, const Step&) override {
    int64_t resTid = 0;
    double point = 0;
    if (!task.TryGetParam(ParamCode::ResTid, resTid) ||
        !logic::CUFAutomationCalcWorkPointByResLevel::TryGetPointByResTid(resTid, WorkTidOf(task), point))
      return StepResultInfo::Error();
    task.SetTempParam(ParamCode::WorkPoint, point);
    return step::Advance(task);
  }
};
DESCRIBE(AutomationStepGetWorkPointByResLevel, "Project.Runtime.Automation");

/// Each resource's point as many times as it counts; one without a point errs, whatever the others.
class AutomationStepGetWorkPointByResLevelCount final : public AutomationStepInfo {
  REFLECTED(AutomationStepGetWorkPointByResLevelCount);

 public:
  // With 3 of a resource at 2.5 points and 2 of one at 4 points, WorkPoint becomes 7.5 + 8 = 15.5.
  // An empty map is no error: it gives 0 and the task advances.
  Ref<StepResultInfo> Run(AutomationTask& task, const Step&) override {
    Ref<Dictionary<int64_t, Int64>> counts;
    if (!task.TryGetParam(ParamCode::ResTidCountMap, counts) || !counts) return StepResultInfo::Error();
    const Tid workTid = WorkTidOf(task);
    double sum = 0;
    for (const auto& [resTid, count] : counts) {
      double point = 0;
      // Returns before WorkPoint is set, so a partial sum is never left in the task.
      if (!logic::CUFAutomationCalcWorkPointByResLevel::TryGetPointByResTid(resTid, workTid, point))
        return StepResultInfo::Error();
      sum += point * static_cast<double>(ValueOf(count));
    }
    task.SetTempParam(ParamCode::WorkPoint, sum);
    return step::Advance(task);
  }
};
DESCRIBE(AutomationStepGetWorkPointByResLevelCount, "Project.Runtime.Automation");

class AutomationStepGetWorkPointByResourceConversionFormula final : public AutomationStepInfo {
  REFLECTED(AutomationStepGetWorkPointByResourceConversionFormula);

 public:
  // Here the formula as a whole has the point, so neither ResTid nor the count map is needed, only
  // FormulaTid.
  Ref<StepResultInfo> Run(AutomationTask& task, const Step&) override {
    int64_t formula = 0;
    double point = 0;
    if (!task.TryGetParam(ParamCode::FormulaTid, formula) ||
        !logic::CUFAutomationCalcWorkPointByResourceConversionFormula::TryGetPointByFormula(formula, WorkTidOf(task),
                                                                                            point))
      return StepResultInfo::Error();
    task.SetTempParam(ParamCode::WorkPoint, point);
    return step::Advance(task);
  }
};
DESCRIBE(AutomationStepGetWorkPointByResourceConversionFormula, "Project.Runtime.Automation");

/// While the insects walk and work, a change of the plot's state sends the task back to the plot's work selector.
/// The replay watches nothing: it runs the lists to their end.
class AutomationStepListenFieldPlantState final : public AutomationStepInfo {
  REFLECTED(AutomationStepListenFieldPlantState);

 public:
  // Subscribes and advances at once: the step itself does not wait, and the watching goes on while
  // the later steps run.
  Ref<StepResultInfo> Run(AutomationTask& task, const Step&) override {
    if (AutomationTaskManager::OfflineCalcState()) return step::Advance(task);
    const Ref<Entity> plot = step::EntityOf(task);
    const Ref<Int64> state = step::PropertyOf<Int64>(plot, DynamicPropertyCode::PLANTING_STATE);
    if (!state) return StepResultInfo::Error();
    // Remembers which pass of the task subscribed, so that the callback can tell whether that pass
    // is still the current one.
    const step::TaskPass pass(task);
    // EndOnClear ties the subscription to the clearing of the task; without it, each new pass
    // would add another listener to the same plot.
    step::EndOnClear(task, state->OnValueChanged.Subscribe([pass](Ptr<Object>, const int64_t& old, const int64_t& now) {
      // A notification that brings the same value is ignored, and so is one that arrives after the
      // pass has ended, which would otherwise restart newer work.
      if (old == now || !pass.Live()) return;
      // Starts from the present time and with no override, unlike the storage retry in
      // BuildingFlowStep::OnFlowEnd, so that the work is chosen again from the new state.
      EntityAutomationState::ReInitTask(pass.task, Time::NowMillisecond(), nullptr);
    }));
    return step::Advance(task);
  }
};
DESCRIBE(AutomationStepListenFieldPlantState, "Project.Runtime.Automation");

}  // namespace
// Maps the plot's planting state to the task type to run next. The tid is zeroed first and set
// only by a state that has work, so false always comes with 0.
bool FieldPlot::TryGetTaskInfoTid(AutomationTask& task, Tid& tid) {
  tid = 0;
  const Ref<Entity> plot = step::EntityOf(task);
  if (!plot) return false;
  switch (ValueOf(step::PropertyOf<Int64>(plot, logic::DynamicPropertyCode::PLANTING_STATE))) {
    case PlantStateCode::EMPTY:
      tid = AutomationTaskTypeCode::ENTITY_FIELD_PLANT;
      break;
    case PlantStateCode::GROWING:
      // In live play a growing plot has nothing to do and the result is false; the replay gets the
      // refresh work instead.
      if (AutomationTaskManager::OfflineCalcState()) tid = AutomationTaskTypeCode::ENTITY_FIELD_REFRESH;
      break;
    case PlantStateCode::RIPENING:
      tid = AutomationTaskTypeCode::ENTITY_FIELD_HARVEST;
      // A new harvest starts with no leftovers, so storages that an earlier harvest found full are
      // not left out of this one.
      step::ClearUntriedStorages(task);
      break;
    case PlantStateCode::SUSPENDED:
      // The kind of plot decides what a suspended one needs: water and stone fields are watered,
      // sand fields manured. Any other kind keeps 0, so a new kind of field needs a branch here
      // before it can resume through automation.
      if (plot->Tid() == EntityCodeCode::WATER_FIELD || plot->Tid() == EntityCodeCode::STONE_FIELD) {
        tid = AutomationTaskTypeCode::ENTITY_FIELD_WATER;
      } else if (plot->Tid() == EntityCodeCode::SAND_FIELD) {
        tid = AutomationTaskTypeCode::ENTITY_FIELD_MANURE;
      }
      break;
    // A state not listed above offers no work and is not treated as an error.
    default:
      break;
  }
  return tid != 0;
}

}  // namespace project
