/*
 * Turns changes in the task map into two queues, one of new tasks and one of tasks that can be
 * handed in, and shows their entries one at a time. Initialize reads the map once and registers
 * for changes of collections, states and counters; from then on the OnEach handlers feed the
 * queues. Check runs CheckOnce at the end of each frame, which takes the next entry and shows it.
 * The isShowing storage and m_IsShowing work as a pair: storage off with the member still on means
 * the notice was closed from outside, so code here that hides a notice must clear both. Hand-in
 * notices closed from outside are remembered under kPutAwayKey.
 */
#include "project/bound/tasks/task_notice.h"

#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/utility/base_utility.h"
#include "project/base/holds.h"
#include "project/bound/guide/guide_manager.h"
#include "project/bound/red_dot/red_dot_data_manager.h"
#include "rules/table/tasks.schema.h"

namespace project {

DESCRIBE(DRTaskNotice, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(taskType))
    .Field(FIELD(isShowing))
    .Field(FIELD(taskTidStorage))
    .Field(FIELD(isNewTaskNotice))
    .Field(FIELD(isTaskOverNotice));

ON_LOAD(TaskNoticeHolds) {
  const auto addNow = [](Ptr<RefCounted> holder) {
    // The hold is listed before the close. Close puts the task back in its queue, and without the
    // hold the next CheckOnce could open it again.
    DRTaskNotice::AddToPreventList(holder);
    if (const Ptr<DRTaskNotice> notice = DRTaskNotice::Instance()) notice->Close();
  };
  Holds::Register(Holds::Waiting::TaskNotice, &DRTaskNotice::AddToPreventList, &DRTaskNotice::RemoveFromPreventList,
                  addNow);
}

namespace {

std::shared_ptr<ITaskExternalAction> Catalogue() { return TaskManager::Catalogue(); }

// A dynamic id of 0 means the plain counter; another id picks that instance's entry from the
// counter's map. Null without a manager or a map.
Ref<Int64> CounterOf(Tid counterTid, int64_t dynamicId) {
  const Ptr<TaskCounterManager> counters = TaskCounterManager::Instance();
  if (!counters) return nullptr;
  if (dynamicId == 0) return counters->GetCounter(counterTid);
  const Ref<CounterMap> map = counters->GetCounters(counterTid);
  return map ? map->GetItem(dynamicId) : nullptr;
}

bool IsOverTid(Tid tid) {
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  return tasks && tasks->IsOver(tid);
}

/// The tasks whose notice that they can be handed in the player has put away, kept on the device: a start must not
/// tell them again. A task leaves the set once it is over, or once it can be handed in anew.
constexpr std::string_view kPutAwayKey = "DRTaskNotice.putAway";

bool WasPutAway(Tid tid) { return RedDotData().GetInt64List(kPutAwayKey).Contains(tid); }

}  // namespace

// Reads m_IsShowing, not the storage, so a hand-in notice that the player has just closed still
// counts until the next CheckOnce.
bool DRTaskNotice::State() const {
  if (!m_CanOverTaskList.empty()) return true;
  return m_IsShowing && Get(isTaskOverNotice);
}

void DRTaskNotice::QueueOver(Tid tid, bool first) {
  // The tasks are read anew each time the notice is enabled, so one may be queued or shown already: it is told once.
  if (!first && Get(isShowing) && Get(isTaskOverNotice) && ShownTid() == tid) return;
  // A waiting task keeps its place unless it is to go first. With 5 and 7 waiting, queueing 7
  // changes nothing, while queueing 7 as first gives 7, 5.
  if (const auto at = std::ranges::find(m_CanOverTaskList, tid); at != m_CanOverTaskList.end()) {
    if (!first) return;
    m_CanOverTaskList.erase(at);
  }
  first ? m_CanOverTaskList.push_front(tid) : m_CanOverTaskList.push_back(tid);
}

// False as well when the storage is gone or holds no Boolean.
bool DRTaskNotice::Get(const Weak<DPStorageForBool>& flag) const {
  const Ptr<DPStorageForBool> storage = flag;
  const Ptr<Boolean> value = storage ? As<Boolean>(storage->Value()) : nullptr;
  return value && value->Value();
}

Tid DRTaskNotice::ShownTid() const {
  const Ptr<DPStorageForInt64> storage = taskTidStorage;
  const Ptr<Int64> value = storage ? As<Int64>(storage->Value()) : nullptr;
  return value ? value->Value() : 0;
}

void DRTaskNotice::OnCreated() {
  if (const Ptr<DRTaskNotice> existing = s_Instance) {
    // A second notice is only logged; Instance() goes on giving the first.
    Log::Error("任务提示弹窗[" + BaseUtility::GetPath(existing->Owner()) + "]只允许存在一个！");
  } else {
    s_Instance = this;
  }
  DataRenderer::OnCreated();
}

void DRTaskNotice::OnEnabled() {
  DataRenderer::OnEnabled();
  StartRoutine(Check());
  // Old subscriptions go first, so that enabling twice does not leave two handlers on one guide
  // event.
  m_GuideEvents.clear();
  m_GuideEvents.push_back(GuideManager::OnGuideShow.Subscribe(this, &Self::OnGuideShow));
  m_GuideEvents.push_back(GuideManager::OnGuideHide.Subscribe(this, &Self::OnGuideHide));
}

void DRTaskNotice::OnDisabled() {
  DataRenderer::OnDisabled();
  m_GuideEvents.clear();
}

bool DRTaskNotice::Watched(Tid tid) const { return std::ranges::count(taskType, Catalogue()->GetTaskType(tid)) > 0; }

bool DRTaskNotice::IsSubTask(Tid tid) {
  const Tid type = Catalogue()->GetTaskType(tid);
  return type == table::TaskTypeCode::SUB_TASK_AUTO_COMPLETE || type == table::TaskTypeCode::SUB_TASK_MANUAL_COMPLETE;
}

void DRTaskNotice::WatchState(const Ptr<Task>& task) {
  // The task travels as the event's parameter, from which OnEachValueChange learns whose state or
  // counter changed.
  RegisterChangeEvent(task->Members().State, Reference::New(Any(Ptr<Object>(task))));
}

bool DRTaskNotice::WatchCounters(const Ptr<Task>& task) {
  for (const auto& [counterTid, target] : Catalogue()->GetTaskCounters(task->Tid())) {
    // Counted even when the counter does not exist yet and so cannot be registered.
    ++m_CounterEventMap[counterTid];
    if (const Ref<Int64> counter = CounterOf(counterTid, task->DynamicId()))
      RegisterChangeEvent(counter, Reference::New(Any(Ptr<Object>(task))));
  }
  return true;
}

void DRTaskNotice::Initialize() {
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  if (!tasks) return;
  const Ref<TaskMap> map = tasks->GetTaskMap();
  // The map is read first, and only then watched.
  for (const auto& [key, element] : *map) {
    const Ptr<List<Task>> instances = As<List<Task>>(element);
    if (!instances) continue;
    for (const Ref<Task>& task : instances->Value()) {
      const Tid tid = task->Tid();
      const TaskState state = task->GetState();
      if (state == TaskState::Over || !Watched(tid)) continue;
      // Stays true only if no open sub task, missing input or counter stands in the way below.
      bool canOver = true;
      const auto row = table::TaskInfoTable::Get(tid);
      const bool running =
          state == TaskState::Start || state == TaskState::Complete || state == TaskState::CompleteInput;
      if (row && !row->sub_task.empty() && running) {
        std::vector<int64_t>& watched = m_TaskSubTaskMap[tid];
        for (const int64_t sub : row->sub_task) {
          if (tasks->IsOver(sub)) continue;
          // Only sub tasks still open are listed, and one of them is enough to keep the parent
          // from being handed in.
          watched.push_back(sub);
          if (const Ref<Task> subTask = tasks->GetTask(sub)) WatchState(subTask);
          canOver = false;
        }
      }
      // A task that asks for input is ready only at CompleteInput, so at Start or Complete its
      // state is watched instead.
      if (Catalogue()->GetTaskInput(tid) > 0 && (state == TaskState::Start || state == TaskState::Complete)) {
        WatchState(task);
        canOver = false;
      }
      if (state == TaskState::Start) {
        WatchState(task);
        if (!WatchCounters(task)) continue;
        // A task still at Start can be handed in at once only if it has no counters to fill.
        canOver = canOver && Catalogue()->GetTaskCounters(tid).Empty();
      }
      if (canOver && !WasPutAway(tid)) QueueOver(tid);
      // A task that is not ready loses its put-away mark, so that it is told again when it becomes
      // ready.
      if (!canOver) RedDotData().RemoveFromInt64List(kPutAwayKey, tid);
    }
    RegisterCollectionEvent(instances);
  }
  RegisterCollectionEvent(map);
  ForgetOverTasks();
}

void DRTaskNotice::ForgetOverTasks() {
  // Gathered first and removed afterwards, so the stored list does not change while it is walked.
  // Initialize has already made sure that there is a manager.
  std::vector<int64_t> over;
  for (const int64_t tid : RedDotData().GetInt64List(kPutAwayKey)) {
    if (IsOverTid(tid) || !TaskManager::Instance()->GetTask(tid)) over.push_back(tid);
  }
  RedDotData().RemoveFromInt64List(kPutAwayKey, over);
}

void DRTaskNotice::OnEachValueChange(const ValueChange& change) {
  const Ptr<Task> task = As<Task>(change.param.ObjectValue());
  if (!task) return;
  const Tid tid = task->Tid();
  // State and counter events both arrive here with the task as parameter; the changed object tells
  // them apart.
  if (Same(change.obj, task->Members().State)) {
    if (IsSubTask(tid)) return OverIfSubTasksOver(tid, true);
    const int64_t input = Catalogue()->GetTaskInput(tid);
    const TaskState state = task->GetState();
    // With an input of 30, Complete queues nothing and CompleteInput does; with an input of 0,
    // Complete is enough.
    if ((input > 0 && state == TaskState::CompleteInput) || (input == 0 && state == TaskState::Complete)) {
      RedDotData().RemoveFromInt64List(kPutAwayKey, tid);
      QueueOver(tid);
      UnRegisterChangeEvent(task->Members().State);
    }
    return;
  }
  // A counter of the task.
  if (task->GetState() == TaskState::Start) return;
  // The task has left Start and no longer needs its counters. A count of 2 drops to 1 and the
  // counter stays registered for the other task; at 1 the entry goes and the counter is released.
  for (const auto& [counterTid, target] : Catalogue()->GetTaskCounters(tid)) {
    int32_t* listeners = m_CounterEventMap.Find(counterTid);
    if (listeners && *listeners > 1) {
      --*listeners;
      continue;
    }
    m_CounterEventMap.Remove(counterTid);
    if (const Ref<Int64> counter = CounterOf(counterTid, task->DynamicId())) UnRegisterChangeEvent(counter);
  }
}

// Judges by the whole table row, not by the watched list, which may hold only some of the sub
// tasks. True without a row.
bool DRTaskNotice::AllSubTasksOver(Tid parent) const {
  const auto row = table::TaskInfoTable::Get(parent);
  if (!row) return true;
  return std::ranges::all_of(row->sub_task, [](int64_t sub) { return IsOverTid(sub); });
}

void DRTaskNotice::OverIfSubTasksOver(Tid subTask, bool onlyFirst) {
  for (const int64_t parent : m_TaskSubTaskMap.Keys()) {
    if (std::ranges::count(m_TaskSubTaskMap.At(parent), subTask) == 0 || !AllSubTasksOver(parent)) continue;
    QueueOver(parent);
    // Once queued, the parent is dropped, so later changes of its sub tasks do not queue it again.
    m_TaskSubTaskMap.Remove(parent);
    if (onlyFirst) return;
  }
}

void DRTaskNotice::OnEachItemAdd(const ItemEvent& item) {
  const Ref<Object> value = item.value.ObjectValue();
  if (const Ptr<List<Task>> instances = As<List<Task>>(value)) {
    // A new list may already hold tasks, which bring no event of their own, so they are handled
    // before the list is watched.
    for (const Ref<Task>& task : instances->Value()) Handle(task);
    RegisterCollectionEvent(instances);
  } else if (const Ptr<Task> task = As<Task>(value)) {
    Handle(task);
  }
}

void DRTaskNotice::Handle(const Ptr<Task>& task) {
  const Tid tid = task->Tid();
  const TaskState state = task->GetState();
  // Tested before Watched, because a parent may wait on a sub task whose own type is not among the
  // noticed ones.
  if (IsSubTask(tid)) {
    if (state == TaskState::Over) return OverIfSubTasksOver(tid, false);
    return WatchState(task);
  }
  if (!Watched(tid)) return;
  // Queued whatever its state; CheckOnce drops it if it is no longer at Start when it reaches the
  // front.
  m_NewTaskList.push_back(tid);
  const auto row = table::TaskInfoTable::Get(tid);
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  if (row && !row->sub_task.empty() &&
      (state == TaskState::Start || state == TaskState::Complete || state == TaskState::CompleteInput)) {
    std::vector<int64_t>& watched = m_TaskSubTaskMap[tid];
    for (const int64_t sub : row->sub_task) {
      watched.push_back(sub);
      // A sub task without an instance yet is picked up by this method when it is added.
      if (const Ref<Task> subTask = tasks ? tasks->GetTask(sub) : nullptr) WatchState(subTask);
    }
  } else if (const int64_t input = Catalogue()->GetTaskInput(tid); input != 0) {
    if (input > 0 && (state == TaskState::Start || state == TaskState::Complete)) WatchState(task);
  } else if (state == TaskState::Start) {
    WatchState(task);
    WatchCounters(task);
  }
}

void DRTaskNotice::OnEachItemDeleted(const ItemEvent& item) {
  const Ref<Object> value = item.value.ObjectValue();
  if (const Ptr<List<Task>> instances = As<List<Task>>(value)) {
    for (const Ref<Task>& task : instances->Value()) UnRegisterChangeEvent(task->Members().State);
  } else if (const Ptr<Task> task = As<Task>(value)) {
    UnRegisterChangeEvent(task->Members().State);
  }
}

Routine DRTaskNotice::Check() {
  for (;;) {
    // Waiting for the end of the frame lets the frame's changes reach the queues before a notice
    // is chosen.
    co_await Wait::EndOfFrame();
    CheckOnce();
  }
}

void DRTaskNotice::Show(Tid tid, bool over) {
  if (const Ptr<DPStorageForBool> flag = isNewTaskNotice) flag->SetValue(!over);
  if (const Ptr<DPStorageForBool> flag = isTaskOverNotice) flag->SetValue(over);
  if (const Ptr<DPStorageForInt64> shown = taskTidStorage) shown->SetValue(tid);
  // Set last, so that whatever opens on this flag finds the kind and the task already written.
  if (const Ptr<DPStorageForBool> flag = isShowing) flag->SetValue(true);
  m_IsShowing = true;
}

void DRTaskNotice::CheckOnce() {
  if (Get(isShowing)) {
    // A task that is handed in meanwhile, by its own button, has nothing left to tell.
    if (Prevented() || (m_IsShowing && Get(isTaskOverNotice) && IsOverTid(ShownTid()))) Close();
    return;
  }
  // Shown until now, and closed neither here nor by the guide: the player put it away.
  if (std::exchange(m_IsShowing, false) && Get(isTaskOverNotice) && !IsOverTid(ShownTid())) {
    // The storages must be read here, before a later Show overwrites them. A closed new-task
    // notice is not remembered.
    RedDotData().AddToInt64List(kPutAwayKey, ShownTid());
  }
  // Comes after the step above, so a notice put away is recorded even while something holds new
  // ones back.
  if (Prevented()) return;
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  while (!m_CanOverTaskList.empty() && tasks && tasks->IsOver(m_CanOverTaskList.front())) m_CanOverTaskList.pop_front();
  // A new task is news only while at Start: with 3 and 4 waiting and 3 already complete, 3 is
  // dropped and 4 is told.
  const auto started = [&](Tid tid) {
    const Ref<Task> task = tasks ? tasks->GetTask(tid) : nullptr;
    return task && task->GetState() == TaskState::Start;
  };
  while (!m_NewTaskList.empty() && !started(m_NewTaskList.front())) m_NewTaskList.pop_front();
  if (!m_CanOverTaskList.empty()) {
    const Tid tid = m_CanOverTaskList.front();
    m_CanOverTaskList.pop_front();
    // A task waiting in both queues is told once, as one to hand in.
    if (const auto at = std::ranges::find(m_NewTaskList, tid); at != m_NewTaskList.end()) m_NewTaskList.erase(at);
    return Show(tid, true);
  }
  if (!m_NewTaskList.empty()) {
    const Tid tid = m_NewTaskList.front();
    m_NewTaskList.pop_front();
    Show(tid, false);
  }
}

void DRTaskNotice::Close() {
  if (!Get(isShowing)) return;
  // Read before the storage is reset to 0 below.
  const Tid shown = ShownTid();
  if (Get(isTaskOverNotice)) {
    // Must go to the front explicitly: the notice still counts as shown here, and a plain
    // QueueOver would ignore the task. One already over is not queued again.
    if (!IsOverTid(shown) && TaskManager::Instance()) QueueOver(shown, /*first=*/true);
  } else if (Get(isNewTaskNotice)) {
    m_NewTaskList.push_front(shown);
  } else {
    return;
  }
  if (const Ptr<DPStorageForBool> flag = isNewTaskNotice) flag->SetValue(false);
  if (const Ptr<DPStorageForBool> flag = isTaskOverNotice) flag->SetValue(false);
  if (const Ptr<DPStorageForInt64> storage = taskTidStorage) storage->SetValue(int64_t{0});
  if (const Ptr<DPStorageForBool> flag = isShowing) flag->SetValue(false);
  // Left on, this would make the next CheckOnce take the close for the player's and mark the task
  // as put away.
  m_IsShowing = false;
}

void DRTaskNotice::OnGuideShow(int64_t) {
  // Only the showing flags change; the kind and task stay in their storages, so OnGuideHide can
  // bring the same notice back.
  m_GuideState = m_IsShowing;
  if (const Ptr<DPStorageForBool> flag = isShowing) flag->SetValue(false);
  m_IsShowing = false;
}

void DRTaskNotice::OnGuideHide(int64_t) {
  if (const Ptr<DPStorageForBool> flag = isShowing) flag->SetValue(m_GuideState);
  m_IsShowing = m_GuideState;
}

}  // namespace project
