// The small steps between a work's choices and its flow: the run-flow mode, parking, the wait for the work's duration,
// the watch on the chosen resource and the records that the buildings' screens show.
#include "orvanta/resource/resource_manager.h"
#include "orvanta/time/time.h"
#include "project/bound/automation/automation_step_info_run_flow.h"
#include "project/bound/automation/automation_task_manager.h"
#include "project/bound/automation/entities/entity_automation_state.h"
#include "tarnwick/data_structure/entity.h"

namespace project {
namespace {

/// From now on every run-flow step only tries its flow, in a transaction that is rolled back.
class AutomationStepSetCheckState final : public AutomationStepInfo {
  REFLECTED(AutomationStepSetCheckState);

 public:
  Ref<StepResultInfo> Run(AutomationTask& task, const Step&) override {
    AutomationStepInfoRunFlow::m_CheckState = true;
    return MoveOn(task);
  }
};

/// From now on flows run for real.
class AutomationStepSetExecuteState final : public AutomationStepInfo {
  REFLECTED(AutomationStepSetExecuteState);

 public:
  Ref<StepResultInfo> Run(AutomationTask& task, const Step&) override {
    AutomationStepInfoRunFlow::m_CheckState = false;
    return MoveOn(task);
  }
};

/// Never moves on: a building with nothing to do sleeps until its entity changes.
class AutomationStepFreezeForEntity final : public EntityStepInfo {
  REFLECTED(AutomationStepFreezeForEntity);

 public:
  Ref<StepResultInfo> RunOn(AutomationTask&, const Step&, Ptr<Entity> entity) override {
    return FrozenOn({{FreezeType::Entity, entity->Uid()}});
  }
};

/// Waits the work's duration, the task's DelayMs, just before it moves on.
class AutomationStepWaitForDelay final : public AutomationStepInfo {
  REFLECTED(AutomationStepWaitForDelay);

 public:
  DelayType GetDelayType() const override { return DelayType::DelayAndRun; }
  bool TryCalculateDelay(AutomationTask& task, int64_t& delayMs) override {
    delayMs = 0;
    return task.TryGetParam(ParamCode::DelayMs, delayMs);
  }
  Ref<StepResultInfo> Run(AutomationTask& task, const Step&) override { return MoveOn(task); }
};

/// While the task waits, taking the chosen resource out of its container sends the task back to its origin type.
/// Nothing is watched during the replay of an absence.
class AutomationStepListenResourceRemove final : public AutomationStepInfo {
  REFLECTED(AutomationStepListenResourceRemove);

 public:
  Ref<StepResultInfo> Run(AutomationTask& task, const Step&) override {
    if (AutomationTaskManager::OfflineCalcState()) return MoveOn(task);
    int64_t resUid = 0, containerTid = 0;
    if (!task.TryGetParam(ParamCode::ResUid, resUid) || !task.TryGetParam(ParamCode::ResContainerTid, containerTid))
      return StepResultInfo::Error();
    const Ref<ResourceContainer> container = FindResourceContainer(containerTid);
    if (!container) return StepResultInfo::Error();
    // Weak, as the task keeps its listener until its clean-up ends it; the generation tells a pooled task apart.
    const uint64_t generation = task.Generation();
    auto listening = std::make_shared<Subscription>(container->Resources()->OnGenericItemDeleted.Subscribe(
        [weak = Weak<AutomationTask>(&task), generation, resUid](Ptr<Object>, const int32_t&,
                                                                 const Ref<Resource>& removed) {
          const Ptr<AutomationTask> held = weak.Get();
          if (!held || !removed || removed->Uid() != resUid || held->Generation() != generation) return;
          EntityAutomationState::ReInitTask(held, Time::NowMillisecond(), nullptr);
        }));
    task.ClearListening.Add([listening] { listening->End(); });
    return MoveOn(task);
  }
};

/// Records which work the building does.
class EntityStepInfoSetEntityWorkTid final : public EntityStepInfo {
  REFLECTED(EntityStepInfoSetEntityWorkTid);

 public:
  Ref<StepResultInfo> RunOn(AutomationTask& task, const Step&, Ptr<Entity> entity) override {
    const Ptr<AutomationTaskInfo> info = task.TaskInfo();
    if (!info) return StepResultInfo::Error();
    EntityAutomationState::SetEntityWorkTid(entity->Uid(), info->GetTid());
    return MoveOn(task);
  }
};

/// Records the window of the coming wait: from the task's execute time, for DelayMs.
class EntityStepInfoSetTaskRunningTime final : public EntityStepInfo {
  REFLECTED(EntityStepInfoSetTaskRunningTime);

 public:
  Ref<StepResultInfo> RunOn(AutomationTask& task, const Step&, Ptr<Entity> entity) override {
    int64_t delayMs = 0;
    if (!task.TryGetParam(ParamCode::DelayMs, delayMs)) return StepResultInfo::Error();
    EntityAutomationState::SetTaskRunningTime(entity->Uid(),
                                              {task.ExecuteTime, SaturatingAdd(task.ExecuteTime, delayMs)});
    return MoveOn(task);
  }
};

class EntityStepInfoRemoveRunningTime final : public EntityStepInfo {
  REFLECTED(EntityStepInfoRemoveRunningTime);

 public:
  Ref<StepResultInfo> RunOn(AutomationTask& task, const Step&, Ptr<Entity> entity) override {
    EntityAutomationState::RemoveRunningTime(entity->Uid());
    return MoveOn(task);
  }
};

class EntityStepInfoRemoveEntityLockoutMark final : public EntityStepInfo {
  REFLECTED(EntityStepInfoRemoveEntityLockoutMark);

 public:
  Ref<StepResultInfo> RunOn(AutomationTask& task, const Step&, Ptr<Entity> entity) override {
    EntityAutomationState::RemoveEntityLockoutMark(entity->Uid());
    return MoveOn(task);
  }
};

}  // namespace

DESCRIBE(AutomationStepSetCheckState, "Project.Runtime.Automation");
DESCRIBE(AutomationStepSetExecuteState, "Project.Runtime.Automation");
DESCRIBE(AutomationStepFreezeForEntity, "Project.Runtime.Automation");
DESCRIBE(AutomationStepWaitForDelay, "Project.Runtime.Automation");
DESCRIBE(AutomationStepListenResourceRemove, "Project.Runtime.Automation");
DESCRIBE(EntityStepInfoSetEntityWorkTid, "Project.Runtime.Automation");
DESCRIBE(EntityStepInfoSetTaskRunningTime, "Project.Runtime.Automation");
DESCRIBE(EntityStepInfoRemoveRunningTime, "Project.Runtime.Automation");
DESCRIBE(EntityStepInfoRemoveEntityLockoutMark, "Project.Runtime.Automation");

}  // namespace project
