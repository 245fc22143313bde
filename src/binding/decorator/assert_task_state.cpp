#include "binding/decorator/assert_task_state.h"

#include "orvanta/task/handle/task_handle_auto_complete.h"

namespace binding {

DESCRIBE_ENUM(DDAssertTaskState::TaskState, "Tarnwick.DataDecorator.DDAssertTaskState", Running, Complete, Failure,
              Over, RunningOrComplete, CompleteOrOver, CompleteInput, CompleteNoInput, RunningOrCompleteNoInput,
              CompleteOrOverNoInput, CompleteInputOrOver, CompleteAndInputEnough);
DESCRIBE(DDAssertTaskState, "Tarnwick.DataDecorator").Relied(FIELD(dataProvider)).Field(FIELD(taskState));

void DDAssertTaskState::Subscribe() {
  // A completion is computed again even while the value is true, and an uncompletion while it is false: a condition
  // that is met stops running.
  Listen(TaskHandleAutoComplete::TaskStateChangeEvent,
         [this](Ptr<Task> task, Task::State, Task::State) { OnTaskChanged(task); });
  Listen(TaskHandleAutoComplete::TaskCompleteEvent, &Self::OnTaskChanged);
  Listen(TaskHandleAutoComplete::TaskUnCompleteEvent, &Self::OnTaskChanged);
}

void DDAssertTaskState::OnTaskChanged(Ptr<Task> task) {
  if (m_Concerned.contains(task->Tid())) Refresh();
}

bool DDAssertTaskState::Compute() {
  m_Concerned.clear();
  // The source is read by the class that it declares: a list of anything, or a value of any class, is no task even
  // while what it holds happens to be one.
  const Ptr<DataProvider> provider = dataProvider.Provider();
  if (!provider || std::ranges::count(SourceType(), &provider->Type()) == 0) return false;
  const Ptr<Object> source = dataProvider.Value();
  const Ptr<ICollectionList> list = As<ICollectionList>(source);
  bool all = true;
  for (const Ref<Object>& each : list ? list->Value() : std::vector<Ref<Object>>{source}) {
    const Ref<Task> task = As<Task>(each);
    const Ref<Int64> number = Track(As<Int64>(each));
    if (!task && !number) return false;
    const Tid tid = task ? task->Tid() : number->Value();
    m_Concerned.insert(tid);
    all = all && CalcOne(taskState, tid, task ? task->Uid() : 0);
  }
  return all;
}

}  // namespace binding
