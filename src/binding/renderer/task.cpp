// Renderers that move a task on. None of them waits for the outcome.
#include "binding/renderer/task.h"

#include "orvanta/task/task_manager.h"

namespace tarnwick {

DESCRIBE(TaskRenderer, "Tarnwick.DataRenderer").Relied(FIELD(dataProvider));

void TaskRenderer::Execute() {
  const Ptr<Int64> tid = As<Int64>(dataProvider.Value());
  const Ref<Task> task =
      tid ? TaskManager::Instance()->GetTask(tid->Value()) : Ref<Task>(As<Task>(dataProvider.Value()));
  if (task) ActOn(task->Tid(), task->Uid());
}

class DRTaskStart : public SourceRenderer<Int64> {
  REFLECTED(DRTaskStart);

  Input<Int64> dataProvider;

  void Execute() override {
    const Ptr<TaskManager> tasks = TaskManager::Instance();
    if (!tasks->IsRunning(*dataProvider)) tasks->AsyncStart({}, *dataProvider);
  }
};
DESCRIBE(DRTaskStart, "Tarnwick.DataRenderer").Relied(FIELD(dataProvider));

class DRTaskComplete : public TaskRenderer {
  REFLECTED(DRTaskComplete);

  void ActOn(Tid tid, Uid uid) override {
    if (!TaskManager::Instance()->IsComplete(tid)) TaskManager::Instance()->AsyncComplete({}, tid, uid);
  }
};
DESCRIBE(DRTaskComplete, "Tarnwick.DataRenderer");

class DRTaskCompleteInput : public TaskRenderer {
  REFLECTED(DRTaskCompleteInput);

  void ActOn(Tid tid, Uid uid) override {
    if (!TaskManager::Instance()->IsCompleteInput(tid)) TaskManager::Instance()->AsyncCompleteInput({}, tid, uid);
  }
};
DESCRIBE(DRTaskCompleteInput, "Tarnwick.DataRenderer");

class DRTaskGiveUp : public TaskRenderer {
  REFLECTED(DRTaskGiveUp);

  void ActOn(Tid tid, Uid uid) override {
    if (!TaskManager::Instance()->IsFailure(tid)) TaskManager::Instance()->AsyncGiveUp({}, tid, uid);
  }
};
DESCRIBE(DRTaskGiveUp, "Tarnwick.DataRenderer");

class DRTaskOver : public TaskRenderer {
  REFLECTED(DRTaskOver);

  void ActOn(Tid tid, Uid uid) override {
    if (!TaskManager::Instance()->IsOver(tid)) TaskManager::Instance()->AsyncOver({}, tid, uid);
  }
};
DESCRIBE(DRTaskOver, "Tarnwick.DataRenderer");

class DRTaskDelete : public TaskRenderer {
  REFLECTED(DRTaskDelete);

  void ActOn(Tid tid, Uid uid) override { TaskManager::Instance()->AsyncDelete({}, tid, uid); }
};
DESCRIBE(DRTaskDelete, "Tarnwick.DataRenderer");

}  // namespace tarnwick
