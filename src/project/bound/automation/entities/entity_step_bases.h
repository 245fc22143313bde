// The bases of the buildings' steps: the flow that ends each work, and the choice of a selector's next work.
#pragma once

#include "project/bound/automation/automation_step_info_run_flow.h"

namespace project {

/// The last step of a building's work: runs its flow with the automation's three parameters ahead of the member's
/// own, and counts one execution of the work for the building when it succeeds. A failed flow is a Failure with no
/// freeze data, so that the restart takes the task back to its work selector.
class RunFlowBaseForEntity : public AutomationStepInfoRunFlow {
  REFLECTED(RunFlowBaseForEntity);

 public:
  bool m_FreezeOnOfflineCalcFail() const override { return false; }
  void OnFlowEnd(AutomationTask& task, const Step& step, Uid entityUid, bool success, Tid workTid) override;
  /// The building did the work: it counts.
  void OnFlowSucceededMeanwhile(Uid entityUid, Tid workTid) override;
  /// The insects' uids at the building, the task's execute time and its distance to the storage, then the member's.
  std::optional<ClientParams> GetClientParams(AutomationTask& task, Ptr<Entity> entity) override;
  /// The member's own flow inputs; none when the step cannot run.
  virtual std::optional<ClientParams> GetClientParamsForEntity(AutomationTask& task) = 0;
};

/// A work selector's decision: switches the task in place to the work that the member names, at the task's own
/// execute time, or moves on when there is none.
class TaskInfoChangerStepBase : public AutomationStepInfo {
  REFLECTED(TaskInfoChangerStepBase);

 public:
  /// Ignore after a switch, Success otherwise.
  Ref<StepResultInfo> Run(AutomationTask& task, const Step& step) override;
  /// True with the tid of the task type to switch to.
  virtual bool TryGetTaskInfoTid(AutomationTask& task, Tid& tid) = 0;
};

}  // namespace project
