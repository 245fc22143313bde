// Renderers that move a task on. None of them waits for the outcome.
#include "binding/renderer/task.h"

#include "binding/base/leaf_name.h"
#include "orvanta/task/task_manager.h"

namespace binding {

DESCRIBE(TaskRenderer, "Tarnwick.DataRenderer").Relied(FIELD(dataProvider));

void TaskRenderer::Execute() {
  // The provided value is tried as an Int64 first, and taken as the task itself only when it is
  // not one. The Ref holds the task while ActOn runs.
  const Ptr<Int64> tid = As<Int64>(dataProvider.Value());
  const Ref<Task> task =
      tid ? TaskManager::Instance()->GetTask(tid->Value()) : Ref<Task>(As<Task>(dataProvider.Value()));
  if (task) ActOn(task->Tid(), task->Uid());
}

// Works from the tid alone and so needs no instance of the task, where a TaskRenderer does nothing
// without one.
class DRTaskStart : public SourceRenderer<Int64> {
  REFLECTED(DRTaskStart);

  Input<Int64> dataProvider;

  void Execute() override {
    const Ptr<TaskManager> tasks = TaskManager::Instance();
    if (!tasks->IsRunning(*dataProvider)) tasks->AsyncStart({}, *dataProvider);
  }
};
DESCRIBE(DRTaskStart, "Tarnwick.DataRenderer").Relied(FIELD(dataProvider));

/// Asks for a task to be moved on, unless it stands there already: a line of the table below, with its name, the test
/// and the request.
template <LeafName Leaf, bool (*kDone)(Tid), void (*kAsk)(Tid, Uid)>
class DRTaskMove : public TaskRenderer {
  REFLECTED(DRTaskMove);

 public:
  // Leaf is part of the type, so each line of the table is a class of its own and registers under
  // its own name.
  static void Name() { DescribeAs<Self>(::base::detail::DottedName("Tarnwick.DataRenderer", Leaf.text)); }

 private:
  // The test goes by the tid alone, while the request names the instance by its uid as well.
  void ActOn(Tid tid, Uid uid) override {
    if (!kDone(tid)) kAsk(tid, uid);
  }
};

ON_LOAD(TaskMoves) {
  using Tasks = TaskManager;
  // The lambdas capture nothing, which is what lets them serve as the function pointers that the
  // template takes.
  DRTaskMove<"DRTaskComplete", [](Tid tid) { return Tasks::Instance()->IsComplete(tid); },
             [](Tid tid, Uid uid) { Tasks::Instance()->AsyncComplete({}, tid, uid); }>::Name();
  DRTaskMove<"DRTaskCompleteInput", [](Tid tid) { return Tasks::Instance()->IsCompleteInput(tid); },
             [](Tid tid, Uid uid) { Tasks::Instance()->AsyncCompleteInput({}, tid, uid); }>::Name();
  // Giving up counts as done once the task has failed.
  DRTaskMove<"DRTaskGiveUp", [](Tid tid) { return Tasks::Instance()->IsFailure(tid); },
             [](Tid tid, Uid uid) { Tasks::Instance()->AsyncGiveUp({}, tid, uid); }>::Name();
  DRTaskMove<"DRTaskOver", [](Tid tid) { return Tasks::Instance()->IsOver(tid); },
             [](Tid tid, Uid uid) { Tasks::Instance()->AsyncOver({}, tid, uid); }>::Name();
}

class DRTaskDelete : public TaskRenderer {
  REFLECTED(DRTaskDelete);

  // Asked for whatever state the task is in; the base has already made sure that there is one.
  void ActOn(Tid tid, Uid uid) override { TaskManager::Instance()->AsyncDelete({}, tid, uid); }
};
DESCRIBE(DRTaskDelete, "Tarnwick.DataRenderer");

}  // namespace binding
