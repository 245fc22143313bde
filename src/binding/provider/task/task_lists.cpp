/*
 * Provides lists of task ids, and the position of a task type within such a list. The flow's list
 * is read once, and the index is computed from its inputs. The list by type and state is kept up
 * to date: Initialize fills it, then task events go through Review, while timers and changes of
 * life or start time go through CheckLife. Both end in Enter, WatchLife or Leave, which keep the
 * ids, the registrations and the timer map in step.
 */
#include "binding/base/source_type.h"
#include "binding/provider/entity/entity_provider.h"
#include "binding/provider/task/task_state_rule.h"
#include "orvanta/task/handle/built_in_handles.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/time/time.h"
#include "orvanta/timer/timer_manager.h"
#include "tarnwick/runtime/tarnwick_utility.h"

namespace binding {

/// The tids of the tasks that a flow requires, in the variant that holds when the provider initialises.
class DPTasks : public DataProviderOf<List<Int64>, EntityReader> {
  REFLECTED(DPTasks);

  int64_t flowTid = 0;

  Ref<Object> Initialize() override {
    const auto flow = EntityFlowTable::Get(flowTid);
    // A missing flow and a missing variant both end in an empty list, never in a null one.
    const auto variant = flow ? TarnwickUtility::VariantOf(*flow, TargetEntity()) : nullptr;
    return variant ? List<Int64>::New(variant->taskTides) : List<Int64>::New();
  }
  void Dispose() override { RecycleElements(Result()); }
};
DESCRIBE(DPTasks, "Tarnwick.DataProvider").Field(FIELD(flowTid), EntityFlowTidAttribute{"entity", "entityLevel"});

/// -1 when the list has no task of that type.
class DPTaskFirstIndexByTypeFromTaskList : public WithSourceType<ComputedProvider<Int64>, List<Int64>> {
  REFLECTED(DPTaskFirstIndexByTypeFromTaskList);

  Input<List<Int64>> dataProvider;
  Input<Int64> taskTypeDataProvider;

  int64_t Compute() override {
    // Without a catalogue no type can be looked up, so the answer is the same as for no match.
    const auto catalogue = TaskManager::ExternalAction();
    if (!catalogue) return -1;
    // An id can change inside the list, so each one examined is tracked along with its position in
    // the search.
    return dataProvider->GetItemIndexWhere(
        [&](const Ref<Int64>& tid) { return catalogue->GetTaskType(ValueOf(Track(tid))) == *taskTypeDataProvider; });
  }
};
DESCRIBE(DPTaskFirstIndexByTypeFromTaskList, "Tarnwick.DataProvider")
    .Relied(FIELD(dataProvider), DataProviderBySourceDataTypeAttribute{})
    .Relied(FIELD(taskTypeDataProvider));

/// The tids of the living tasks of some types that are in a state. Those that enter it later join at the end.
class DPTasksByTypeAndState : public DataProviderOf<List<Int64>> {
  REFLECTED(DPTasksByTypeAndState);

  using State = TaskStateRule::TaskState;

  State taskState = State::Running;
  std::vector<int64_t> taskType;

  Ref<Object> Initialize() override {
    Listen(TaskHandleAutoComplete::TaskStateChangeEvent, &Self::OnTaskStateChange);
    // This state is decided by the completion check and not by the task's state, so it can begin
    // or end without a state change.
    if (taskState == State::CompleteAndInputEnough) {
      Listen(TaskHandleAutoComplete::TaskCompleteEvent, &Self::Review);
      Listen(TaskHandleAutoComplete::TaskUnCompleteEvent, &Self::Review);
    }
    auto tids = List<Int64>::New();
    for (const auto& [tid, instances] : TaskManager::Instance()->GetTaskMap()) {
      if (!HasListedType(tid)) continue;
      for (const Ref<Task>& task : instances) {
        if (Qualifies(task)) Enter(*tids, task);
      }
    }
    // Tasks that are over may have no instance left, and the task map above would miss them.
    if (TaskStateRule::IsOverState(taskState)) AddOverWithoutInstance(*tids);
    return tids;
  }
  void Dispose() override {
    RecycleElements(Result());
    m_TimerMap.Clear();
  }

  bool HasListedType(Tid taskTid) const {
    // With no types configured, nothing is listed.
    return std::ranges::count(taskType, TaskManager::Catalogue()->GetTaskType(taskTid)) > 0;
  }
  bool Qualifies(Ptr<Task> task) {
    // Passing `this` as the target lets the callbacks installed in TaskStateRule answer instead of
    // the built-in lookups.
    return TaskStateRule::CalcTaskState(this, taskState, task->Tid(), task->Uid()) && TaskHandleLife::CheckLife(task);
  }
  void AddOverWithoutInstance(List<Int64>& tids) const {
    Ptr<TaskManager> tasks = TaskManager::Instance();
    for (Tid tid : TaskManager::Catalogue()->AllTaskIds()) {
      // Ids that still have an instance were already judged in the loop over the task map.
      if (HasListedType(tid) && !tasks->GetTask(tid) && tasks->IsOver(tid)) tids.AddItem(Int64::New(tid));
    }
  }

  // The states passed along are ignored, since Review asks for the present one.
  void OnTaskStateChange(Ptr<Task> task, TaskState, TaskState) { Review(task); }
  void Review(Ptr<Task> task) {
    if (!HasListedType(task->Tid())) return;
    if (!Qualifies(task)) return Leave(task);
    // A listed id keeps its place. Under RunningOrComplete, a task going from Start to Complete
    // still qualifies and is not added twice.
    if (Result()->GetItemIndexByValue(task->Tid()) < 0) Enter(*Result(), task);
  }
  // The list is a parameter because Initialize calls this before Result() can return the new list.
  void Enter(List<Int64>& tids, Ptr<Task> task) {
    if (!TaskStateRule::IsOverState(taskState)) WatchLife(task);
    tids.AddItem(Int64::New(task->Tid()));
  }
  // Undoes what WatchLife set up, then removes the id and recycles it.
  void Leave(Ptr<Task> task) {
    DropTimer(task);
    UnRegisterChangeEvent(task->GetLife());
    UnRegisterChangeEvent(task->GetStartTime());
    Recycle(Result()->DelItem(Result()->GetItemIndexByValue(task->Tid())));
  }

  // A life runs out without any event.

  void WatchLife(const Ref<Task>& task) {
    // Every check may arm the task again, so the old timer goes first and a task has one at most.
    DropTimer(task);
    const Ref<Int64> life = task->GetLife(), start = task->GetStartTime();
    if (!life || !start) return;
    // The reference travels with the event and tells OnValueChangeOf which task the changed number
    // belongs to.
    RegisterChangeEvent(life, Reference::New(task));
    RegisterChangeEvent(start, Reference::New(task));

    const int64_t now = Time::Now();
    // With start 100 and life 50, the timer is due at 100 when now is 90, and at 150 when now is
    // 120. Waking at the start leads through CheckLife back here, which then arms the timer for
    // the end.
    const int64_t due = now < start->Value() ? start->Value() : start->Value() + life->Value();
    if (due <= now) return;
    // Seconds become milliseconds. With ten days left the timer fires after seven, CheckLife finds
    // the task alive, and the remaining three are armed.
    const auto delay = static_cast<uint32_t>(std::min(due - now, Time::WEEK) * 1000);  // a timer's range is limited
    m_TimerMap.Set(task,
                   StartTimer(delay, 0, 1, [this, task] { CheckLife(task); }, "DPTasksByTypeAndState.Initialize"));
  }
  void DropTimer(const Ref<Task>& task) {
    TimerManager::Remove(m_TimerMap.GetOr(task));
    m_TimerMap.Remove(task);
  }
  void OnValueChangeOf(Ptr<Object>, const Reference& param) override { CheckLife(GetTask(param)); }
  // Tests only the life; changes of state come through Review.
  void CheckLife(const Ref<Task>& task) { TaskHandleLife::CheckLife(task) ? WatchLife(task) : Leave(task); }

  OrderedMap<Ref<Task>, uint32_t> m_TimerMap;
};
DESCRIBE(DPTasksByTypeAndState, "Tarnwick.DataProvider")
    .Field(FIELD(taskState))
    .Field(FIELD(taskType), TaskTypeAttribute{});

}  // namespace binding
