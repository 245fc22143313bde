// What an insect's automation task is doing, and which insects work at a building.
#include "project/automation/automation_task_manager.h"
#include "project/automation/entity_automation_state.h"
#include "tarnwick/data_rendering/base/data_provider_of.h"

namespace project {

/// Whether the insect's automation task waits, frozen, for something to change; false while it has no task.
class DPInsectAutomationTaskFreezing : public ComputedProvider<Boolean> {
  REFLECTED(DPInsectAutomationTaskFreezing);

  Input<Resource> dpInsectRes;

  void Subscribe() override {
    Listen(AutomationTaskManager::OnTaskFrozen, [this](Ptr<AutomationTask> task) { OnFreezing(task, true); });
    Listen(AutomationTaskManager::OnTaskUnfrozen, [this](Ptr<AutomationTask> task) { OnFreezing(task, false); });
  }
  bool Compute() override {
    const Ptr<AutomationTaskManager> scheduler = AutomationTaskManager::Instance();
    const Ref<AutomationTask> task = scheduler ? scheduler->GetTaskByInsect(dpInsectRes.Value()) : nullptr;
    return task && scheduler->IsTaskFreezing(task);
  }
  void OnFreezing(Ptr<AutomationTask> task, bool frozen) {
    const Ptr<Resource> insect = task ? task->GetAssociatedObject<Resource>() : nullptr;
    if (insect && insect->Equals(dpInsectRes.Value())) Publish(frozen);
  }
};

DESCRIBE(DPInsectAutomationTaskFreezing, "Project.Tarnwick.DataProvider").Relied(FIELD(dpInsectRes));

/// The uids of the insects that work at a building, in the order they came; none for uid 0.
class DPInsectUidListByEntityUid : public ComputedProvider<List<Int64>> {
  REFLECTED(DPInsectUidListByEntityUid);

  Input<Int64> dpEntityUid;

  std::vector<int64_t> Compute() override {
    const Uid building = *dpEntityUid;
    if (building == 0) {
      StopListening(EntityAutomationState::OnInsectEntityUidChanged);
      return {};
    }
    Listen(EntityAutomationState::OnInsectEntityUidChanged, [this](Ptr<Resource>, Uid from, Uid to) {
      if (from == *dpEntityUid || to == *dpEntityUid) Refresh();
    });
    std::vector<int64_t> uids;
    for (const Ref<Resource>& insect : EntityAutomationState::GetInsectListByEntityUid(building)) {
      uids.push_back(insect->Uid());
    }
    return uids;
  }
};

DESCRIBE(DPInsectUidListByEntityUid, "Project.Tarnwick.DataProvider").Relied(FIELD(dpEntityUid));

}  // namespace project
