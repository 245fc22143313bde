// The answer book's onboarding popups.
#include "binding/provider/storage/storage.h"
#include "binding/trigger/trigger.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "rules/table/books.schema.h"
#include "rules/table/tasks.schema.h"

namespace project {

/// Opens the onboarding popup of each unlocked page whose onboarding task has not started, at initialisation; and of a
/// locked page once the task that unlocks it is over or, for a condition task, met. Each page at most once.
class RTOnBoardingTrigger : public RendererTrigger {
  REFLECTED(RTOnBoardingTrigger);

  Weak<DataRenderer> dataRenderer;
  Weak<DPStorageForInt64> storageForPageId;
  /// Unlocking task -> the first page it unlocks.
  OrderedMap<Tid, Tid> m_TriggerTaskPageMap;

  void Initialize() override {
    m_TriggerTaskPageMap.Clear();
    const Ptr<TaskManager> tasks = TaskManager::Instance();
    for (const AnswerBookPageAdditionalInfoTable& info : AnswerBookPageAdditionalInfoTable::Get()) {
      const auto page = WorldBookPageTable::Get(info.tid);
      const Tid condition = page ? page->condition : 0;
      if (condition == 0 || (tasks && tasks->IsOver(condition))) {
        const bool started =
            tasks && (tasks->IsRunningOrComplete(info.onboarding_task) || tasks->IsOver(info.onboarding_task));
        if (!started) Open(info.tid);
      } else if (!m_TriggerTaskPageMap.Contains(condition)) {
        m_TriggerTaskPageMap.Add(condition, info.tid);
      }
    }
    Listen(TaskHandleAutoComplete::TaskCompleteEvent, &Self::OnTaskCompleteChange);
    Listen(TaskHandleAutoComplete::TaskStateChangeEvent, &Self::OnTaskStateChange);
  }
  void Dispose() override { m_TriggerTaskPageMap.Clear(); }

  void OnTaskStateChange(Ptr<Task> task, TaskState oldState, TaskState newState) {
    if (newState == TaskState::Over) Fire(task->Tid());
  }
  void OnTaskCompleteChange(Ptr<Task> task) {
    const auto row = TaskTable::Get(task->Tid());
    if (row && row->type == TaskTypeCode::CONDITION) Fire(task->Tid());
  }

  void Fire(Tid taskTid) {
    const Tid* page = m_TriggerTaskPageMap.Find(taskTid);
    if (!page) return;
    const Tid pageTid = *page;
    m_TriggerTaskPageMap.Remove(taskTid);
    Open(pageTid);
  }
  void Open(Tid pageTid) {
    if (storageForPageId) storageForPageId->SetValue(pageTid);
    if (dataRenderer) dataRenderer->Do();
  }
};
DESCRIBE(RTOnBoardingTrigger, "Project.RendererTrigger")
    .Field(FIELD(dataRenderer), "数据渲染器对象-打开引导弹窗", DataRendererAttribute{})
    .Field(FIELD(storageForPageId), "暂存器-答案之书书页编号");

}  // namespace project
