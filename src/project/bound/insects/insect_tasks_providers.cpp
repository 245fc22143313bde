// What an insect's automation task is doing, and which insects work at a building.
#include "binding/base/data_provider_of.h"
#include "binding/provider/storage/storage.h"
#include "project/bound/automation/automation_task_manager.h"
#include "project/bound/automation/entities/entity_automation_state.h"
#include "project/bound/automation/steps/insect_work.h"
#include "project/bound/general/auto_flush.h"

namespace project {

/// Whether the insect's automation task waits, frozen, for something to change; false while it has no task.
class DPInsectAutomationTaskFreezing : public ComputedProvider<Boolean> {
  REFLECTED(DPInsectAutomationTaskFreezing);

  Input<Resource> dpInsectRes;

  bool RebuildsOnChange() const override { return true; }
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

  bool OwnsElements() const override { return true; }

  Input<Int64> dpEntityUid;

  std::vector<int64_t> Compute() override {
    const Uid building = *dpEntityUid;
    if (building == 0) {
      StopListening(EntityAutomationState::OnInsectEntityUidChanged);
      return {};
    }
    Listen(EntityAutomationState::OnInsectEntityUidChanged, &Self::OnInsectEntityUidChanged);
    std::vector<int64_t> uids;
    for (const Ref<Resource>& insect : EntityAutomationState::GetInsectListByEntityUid(building)) {
      uids.push_back(insect->Uid());
    }
    return uids;
  }

  /// One insect moved: the others keep their elements, so that rows bound to them stay as they are.
  void OnInsectEntityUidChanged(Ptr<Resource> insect, Uid from, Uid to) {
    const Ptr<List<Int64>> uids = Result();
    const Uid building = dpEntityUid.Or(0);
    if (!uids || !insect || building == 0) return;
    if (from == building) {
      // At the end of the frame, after the rows bound to it have heard it go.
      if (const int at = uids->IndexOfValue(insect->Uid()); at >= 0) return DataProvider::Recycle(uids->DelItem(at));
    }
    if (to == building) uids->AddItem(Int64::New(insect->Uid()));
  }
};

DESCRIBE(DPInsectUidListByEntityUid, "Project.Tarnwick.DataProvider").Relied(FIELD(dpEntityUid));

/// How far the insect is through its task's walk and work, from 0 to 1; -1 while it has no priced task. It also
/// writes the wait's make-up and whether the insect still sleeps into the storages given.
class DPInsectAutomationTaskProgress : public RebuiltProvider<Double, DPAutoFlushBase> {
  REFLECTED(DPInsectAutomationTaskProgress);

 public:
  Input<Resource> dpResource;
  Weak<DPStorageForInt64> dpsMoveTime, dpsWorkTime, dpsCollaboratorCount, dpsWorkTimeWithoutCollaborator;
  Weak<DPStorageForBool> dpsIsSleeping;

 private:
  using Wait = AutomationStepWaitForInsectWork;

  Ref<Object> Initialize() override {
    m_StartTime = m_EndTime = 0;
    Watch(dpResource);
    Listen(Wait::OnTaskDelayChanged, &Self::OnTaskDelayChanged);
    const Ptr<AutomationTaskManager> scheduler = AutomationTaskManager::Instance();
    const Ref<AutomationTask> task = scheduler ? scheduler->GetTaskByInsect(dpResource.Value()) : nullptr;
    if (!task) {
      SetTimes(0, 0, 0, 0);
      if (dpsIsSleeping) dpsIsSleeping->SetValue(false);
      return Double::New(-1);
    }
    Apply(task);
    return Double::New(Progress());
  }
  void OnTimer(uint32_t) override {
    if (Result()) Publish(Progress());
  }

  void OnTaskDelayChanged(Ptr<AutomationTask> task) {
    const Ptr<Resource> insect = task ? task->GetAssociatedObject<Resource>() : nullptr;
    if (!insect || !insect->Equals(dpResource.Value())) return;
    // The times and the storages move now; the value waits for the poll.
    Apply(task);
  }

  void Apply(Ptr<AutomationTask> task) {
    if (const std::optional<Wait::DelayRecord> record = Wait::TryGetDelayRecord(task)) {
      m_StartTime = record->StartTimePoint;
      m_EndTime = SaturatingAdd(record->StartTimePoint, SaturatingAdd(record->MoveTime, record->WorkTime));
      SetTimes(record->MoveTime, record->WorkTime, record->CollaboratorCount, record->WorkTimeWithoutCollaborator);
      StartTimer();
    } else {
      m_StartTime = m_EndTime = 0;
      // Placeholders that the screens show while a task has not been priced.
      SetTimes(1, 5, 0, 0);
    }
    if (dpsIsSleeping) dpsIsSleeping->SetValue(Time::NowMillisecond() < m_StartTime);
  }
  void SetTimes(int64_t move, int64_t work, int64_t helpers, int64_t alone) {
    if (dpsMoveTime) dpsMoveTime->SetValue(move);
    if (dpsWorkTime) dpsWorkTime->SetValue(work);
    if (dpsCollaboratorCount) dpsCollaboratorCount->SetValue(helpers);
    if (dpsWorkTimeWithoutCollaborator) dpsWorkTimeWithoutCollaborator->SetValue(alone);
  }
  double Progress() {
    if (m_StartTime >= m_EndTime) {
      StopTimer();
      return -1;
    }
    const int64_t now = Time::NowMillisecond();
    if (dpsIsSleeping) dpsIsSleeping->SetValue(now < m_StartTime);
    const double done = static_cast<double>(now - m_StartTime) / static_cast<double>(m_EndTime - m_StartTime);
    return std::clamp(done, 0.0, 1.0);
  }

  /// When the insect sets off and when its work is done, in ms.
  int64_t m_StartTime = 0, m_EndTime = 0;
};

DESCRIBE(DPInsectAutomationTaskProgress, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(dpResource))
    .Field(FIELD(dpsMoveTime))
    .Field(FIELD(dpsWorkTime))
    .Field(FIELD(dpsCollaboratorCount))
    .Field(FIELD(dpsWorkTimeWithoutCollaborator))
    .Field(FIELD(dpsIsSleeping));

}  // namespace project
