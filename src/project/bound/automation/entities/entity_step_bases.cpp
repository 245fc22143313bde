/*
 * Holds what the steps of buildings share at the two ends of a work: choosing the next one and
 * closing the one just done. The flow base gathers the parameters, then turns the flow's outcome
 * into a step result and an execute count for RunEndProcess. The changer base hands the task to
 * EntityAutomationState, which re-initialises it as another work.
 */
#include "project/bound/automation/entities/entity_step_bases.h"

#include "orvanta/resource/resource.h"
#include "project/bound/automation/automation_task_manager.h"
#include "project/bound/automation/entities/entity_automation_state.h"
#include "rules/logic/compute_unit_code.schema.h"
#include "tarnwick/data_structure/entity.h"

namespace project {

DESCRIBE(RunFlowBaseForEntity, "Project.Runtime.Automation");
DESCRIBE(TaskInfoChangerStepBase, "Project.Runtime.Automation");

std::optional<ClientParams> RunFlowBaseForEntity::GetClientParams(AutomationTask& task, Ptr<Entity> entity) {
  using Unit = logic::ComputeUnitCode;
  const Ref<List<Int64>> insects = List<Int64>::New();
  for (const Ref<Resource>& insect : EntityAutomationState::GetInsectListByEntityUid(entity->Uid()))
    insects->AddItem(Int64::New(insect->Uid()));
  double distance = 0;
  task.TryGetParam(ParamCode::Distance, distance);
  ClientParams params{{Unit::F_AUTOMATION_WORK_INSECT_UID_LIST, insects},
                      {Unit::F_AUTOMATION_CHECK_ENTITY_EXECUTE_TIME, Int64::New(task.ExecuteTime)},
                      {Unit::F_AUTOMATION_UPDATE_DISTANCE_TEMP, Double::New(distance)}};
  std::optional<ClientParams> own = GetClientParamsForEntity(task);
  // Without the member's inputs the whole set is given up, so the shared parameters are never
  // returned alone.
  if (!own) return std::nullopt;
  params.insert(params.end(), std::make_move_iterator(own->begin()), std::make_move_iterator(own->end()));
  return params;
}

// On success the task moves on and the count rises before RunEndProcess, which therefore sees the
// task past this step. On failure the step stays where it is and nothing is counted.
void RunFlowBaseForEntity::OnFlowEnd(AutomationTask& task, const Step& step, Uid entityUid, bool success, Tid workTid) {
  Ref<StepResultInfo> result;
  if (success) {
    AutomationTaskInfo::MoveStep(task, 0, 1);
    EntityAutomationState::PlusExecuteCount(entityUid, workTid);
    result = StepResultInfo::Success();
  } else {
    result = StepResultInfo::Failure();
  }
  const Ptr<AutomationTaskInfo> info = task.TaskInfo();
  // With no info to take the result over, it is recycled here.
  if (!info) return result->Recycle();
  info->RunEndProcess(step, task, result);
}

// No task is passed in, so only the count changes and no step is moved.
void RunFlowBaseForEntity::OnFlowSucceededMeanwhile(Uid entityUid, Tid workTid) {
  EntityAutomationState::PlusExecuteCount(entityUid, workTid);
}

Ref<StepResultInfo> TaskInfoChangerStepBase::Run(AutomationTask& task, const Step&) {
  Tid tid = 0;
  if (!TryGetTaskInfoTid(task, tid)) {
    AutomationTaskInfo::MoveStep(task, 0, 1);
    return StepResultInfo::Success();
  }
  const Ptr<AutomationTaskManager> scheduler = AutomationTaskManager::Instance();
  // A tid that no type has clears the override, which takes the task back to its origin type.
  const Ref<AutomationTaskInfo> info = scheduler ? scheduler->GetTaskInfoByTid(tid) : nullptr;
  // The task is not touched after this call, since ReInitTask may have stopped it. A missing
  // scheduler also leaves info null and so clears the override.
  EntityAutomationState::ReInitTask(&task, task.ExecuteTime, info);
  return StepResultInfo::Ignore();
}

}  // namespace project
