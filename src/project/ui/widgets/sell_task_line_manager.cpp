/*
 * Takes sell task lines from waiting for their conditions, through a queue, into a list of records
 * held in a global variable. Init rebuilds the members from that list and the tables, and must run
 * before task events have an effect. A record has numbered slots for its tasks. When a task ends,
 * OnTaskStateChange looks for the line's next one; when the final task ends, it deletes the record
 * and StartTaskLine fetches a line from the queue. m_RunningTaskList holds the tasks whose end
 * matters here.
 */
#include "project/ui/widgets/sell_task_line_manager.h"

#include "base/text/text.h"
#include "binding/base/attributes.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "project/base/global_variable.h"
#include "rules/table/counters.schema.h"
#include "rules/table/soda_selling.schema.h"
#include "rules/table/tasks.schema.h"
#include "rules/zendik_sdk/reporter/soda_reporters.h"

namespace project {
namespace {

constexpr const char* kStartTag = "SellTaskLineManager.InitSellTaskLine";
constexpr const char* kNextTag = "SellTaskLineManager.OnTaskStateChange";

TaskManager& Tasks() { return *TaskManager::Instance(); }

// True for an empty list, so a line without conditions is ready at once.
bool AllOver(const TableArray<int64_t>& tids) {
  for (const Tid tid : tids) {
    if (!Tasks().IsOver(tid)) return false;
  }
  return true;
}

void StartTask(Tid taskTid, ProfilerTag tag) {
  // The lambda holds the tid by value and needs nothing of the caller when it runs.
  ThreadManager::Instance()->Do(nullptr, [taskTid] { Tasks().Start(taskTid); }, tag);
}

/// The slots in enumeration order.
std::vector<std::pair<int64_t, Tid>> Slots(const DSSellTaskline& record) {
  // A copy, with 0 for an empty slot: later writes to the record do not show in it.
  std::vector<std::pair<int64_t, Tid>> slots;
  for (const auto& [slot, task] : *record.Members().Tasks) slots.emplace_back(slot, task ? task->Value() : 0);
  return slots;
}

bool Holds(const DSSellTaskline& record, Tid taskTid) {
  return std::ranges::any_of(Slots(record), [&](const auto& slot) { return slot.second == taskTid; });
}

}  // namespace

DESCRIBE(SellTaskLineManager, "Project.Runtime.Function")
    .Field(FIELD(variableId), GlobalVariableIdAttribute{})
    .Field(FIELD(sellTaskLineCount));

void SellTaskLineManager::OnCreated() {
  if (!s_Instance) s_Instance = this;
}

// Fetched anew at each call. Callers use the result unchecked, so `variableId` must name a list of
// DSSellTaskline.
Ref<List<DSSellTaskline>> SellTaskLineManager::Records() const {
  return Cast<List<DSSellTaskline>>(GlobalVariable::GetVariable(variableId));
}

void SellTaskLineManager::AppendSlots(const DSSellTaskline& record) {
  for (const auto& [slot, task] : Slots(record)) m_RunningTaskList.push_back(task);
}

void SellTaskLineManager::Init() {
  // Takes the listeners off first, so a second Init does not add them twice, and empties what is
  // rebuilt below.
  Recycle();
  TaskHandleAutoComplete::TaskCompleteEvent.Add(this, &Self::OnTaskCompleteChange);
  TaskHandleAutoComplete::TaskStateChangeEvent.Add(this, &Self::OnTaskStateChange);

  const Ref<List<DSSellTaskline>> records = Records();
  for (const Ref<DSSellTaskline>& record : *records) AppendSlots(*record);
  for (const SellTasklineTable& row : SellTasklineTable::Get()) {
    const bool active = std::ranges::any_of(
        *records, [&](const Ref<DSSellTaskline>& record) { return record->Members().Id->Value() == row.tid; });
    if (active) continue;
    if (AllOver(row.conditions)) {
      // A line whose first task is over is done, and never starts again.
      if (row.tasks.empty() || !Tasks().IsOver(row.tasks.front())) m_WaitingSellTaskLineQueue.push_back(row.tid);
      continue;
    }
    for (const Tid condition : row.conditions) {
      // Only unmet conditions are watched; a line with two of them stands under both.
      if (!Tasks().IsOver(condition)) m_TaskMonitorMap[condition].push_back(row.tid);
    }
  }
  StartTaskLine();
  // A task in a slot may have ended before the listeners were there, so its end is replayed now.
  FlushRunningTask();
}

void SellTaskLineManager::Recycle() {
  TaskHandleAutoComplete::TaskCompleteEvent.Remove(this, &Self::OnTaskCompleteChange);
  TaskHandleAutoComplete::TaskStateChangeEvent.Remove(this, &Self::OnTaskStateChange);
  m_TaskMonitorMap.Clear();
  m_RunningTaskList.clear();
  m_WaitingSellTaskLineQueue.clear();
}

void SellTaskLineManager::StartTaskLine() {
  const Ref<List<DSSellTaskline>> records = Records();
  for (const Ref<DSSellTaskline>& record : records->Value()) {
    const auto& tasks = SellTasklineTable::Get(record->Members().Id->Value())->tasks;
    if (tasks.empty()) continue;
    const auto over = std::ranges::count_if(tasks, [](Tid tid) { return Tasks().IsOver(tid); });
    const Tid last = tasks.back();
    // With tasks 11, 12 and 13, `over` is 2 once 11 and 12 have ended, and 13 goes into slot 0.
    // Holds keeps a later call from starting it again.
    if (over == std::ssize(tasks) - 1 && last != 0 && !Holds(*record, last)) {
      record->Members().Tasks->SetItem(0, Int64::New(last));
      // The final task runs in a slot like any other, so its end reaches the line.
      m_RunningTaskList.push_back(last);
      StartTask(last, kStartTag);
    }
  }
  // First in, first out. Lines that were already in the variable count towards the limit.
  while (records->Count() < sellTaskLineCount && !m_WaitingSellTaskLineQueue.empty()) {
    const Tid line = m_WaitingSellTaskLineQueue.front();
    m_WaitingSellTaskLineQueue.pop_front();
    const Ref<DSSellTaskline> record = InitSellTaskLine(line, true);
    // A line without a table row leaves the queue and takes no place among the records.
    if (!record) continue;
    AppendSlots(*record);
    records->AddItem(record);
  }
}

Ref<DSSellTaskline> SellTaskLineManager::InitSellTaskLine(Tid tid, bool isActivity) {
  const auto row = SellTasklineTable::Get(tid);
  if (!row) return nullptr;
  const Ref<DSSellTaskline> record = DSSellTaskline::New();
  record->Members().Id->SetValue(tid);
  record->Members().IsActivity->SetValue(isActivity);
  if (!isActivity) return record;
  // Slots fill in task order, but the final task is held back: three slots for tasks 11, 12 and 13
  // begin as 11, 12 and 0. Adding the record and its tasks to the lists is left to the caller.
  for (int64_t k = 0; k < row->task_count; ++k) {
    if (k < std::ssize(row->tasks) - 1) {
      record->Members().Tasks->SetItem(k, Int64::New(row->tasks[k]));
      StartTask(row->tasks[k], kStartTag);
    } else {
      record->Members().Tasks->SetItem(k, Int64::New(0));
    }
  }
  return record;
}

// Only queues lines; they start when StartTaskLine next runs.
void SellTaskLineManager::OnConditionOver(Tid taskTid) {
  std::vector<Tid>* waiting = m_TaskMonitorMap.Find(taskTid);
  if (!waiting) return;
  // Loops over a copy, because the erase below changes the list.
  for (const Tid line : std::vector<Tid>(*waiting)) {
    const auto row = SellTasklineTable::Get(line);
    // A line with another open condition stays. One without a table row is queued, and
    // InitSellTaskLine turns it down.
    if (row && !AllOver(row->conditions)) continue;
    m_WaitingSellTaskLineQueue.push_back(line);
    std::erase(*waiting, line);
  }
  if (waiting->empty()) m_TaskMonitorMap.Remove(taskTid);
}

void SellTaskLineManager::OnTaskStateChange(Ptr<Task> task, TaskState oldState, TaskState newState) {
  if (newState != TaskState::Over || !task) return;
  const Tid t = task->Tid();
  if (m_TaskMonitorMap.Contains(t)) {
    OnConditionOver(t);
    return;
  }
  const auto running = std::ranges::find(m_RunningTaskList, t);
  if (running == m_RunningTaskList.end()) return;
  // Once it is out, a repeated event for the same end stops at the search above.
  m_RunningTaskList.erase(running);

  const Tid line = SellChallengeTable::Get(t)->taskline;
  const auto row = SellTasklineTable::Get(line);
  const Ref<List<DSSellTaskline>> records = Records();
  const int index = records->GetItemIndexWhere(
      [&](const Ref<DSSellTaskline>& record) { return record->Members().Id->Value() == line; });
  const Ref<DSSellTaskline> record = records->GetItem(index);
  const bool final = !row->tasks.empty() && row->tasks.back() == t;

  const auto taskRow = TaskTable::Get(t);
  const auto link = CounterTable::Get(taskRow->counter.front())->link;
  // `resourceTid` below is 0 when the counter has no link or the link is not a number.
  SodaChallengeEventReporter::Reporter.ReportEvent(
      {.eventType =
           final ? SodaChallengeEventReporter::EventType::Supper : SodaChallengeEventReporter::EventType::Normal,
       .resourceTid = link.empty() ? 0 : ParseInt64(link.front()).value_or(0),
       .count = taskRow->counter_value.front()});

  if (final) {
    // The deletion comes first, to make room for the line that StartTaskLine may bring in.
    records->DelItem(index);
    StartTaskLine();
    return;
  }
  const auto slots = Slots(*record);
  const auto freed = std::ranges::find_if(slots, [&](const auto& slot) { return slot.second == t; });
  if (freed == slots.end()) {
    Log::Error("未找到taskTid={0}的任务，或该Object为null", t);
    return;
  }
  // Table order decides. With tasks 11 to 14 in two slots, the end of 12 puts 13 in slot 1. The
  // end of 13 leaves only 14, which waits while 11 runs; the end of 11 then puts 14 in slot 0.
  for (const Tid next : row->tasks) {
    if (Tasks().IsOver(next) || Holds(*record, next)) continue;
    if (next != row->tasks.back()) {
      record->Members().Tasks->SetItem(freed->first, Int64::New(next));
      m_RunningTaskList.push_back(next);
      StartTask(next, kNextTag);
      return;
    }
    // The final task waits for the other slots.
    const bool busy =
        std::ranges::any_of(slots, [](const auto& slot) { return slot.second >= 1 && !Tasks().IsOver(slot.second); });
    // The end of the last busy slot comes through here again and starts the final task.
    if (busy) return;
    record->Members().Tasks->SetItem(0, Int64::New(next));
    m_RunningTaskList.push_back(next);
    StartTask(next, kNextTag);
    return;
  }
}

void SellTaskLineManager::OnTaskCompleteChange(Ptr<Task> task) {
  if (!task) return;
  const auto row = TaskTable::Get(task->Tid());
  // Tasks of this type are looked at on completion too; for others, only the change to Over
  // counts.
  if (!row || row->type != TaskTypeCode::CONDITION) return;
  OnConditionOver(task->Tid());
}

void SellTaskLineManager::FlushRunningTask() {
  // A copy, since handling an end takes the task off the list and may add others, which this pass
  // does not visit.
  for (const Tid tid : std::vector<Tid>(m_RunningTaskList)) {
    if (!Tasks().IsOver(tid)) continue;
    // The old state is a filler: OnTaskStateChange does not read it.
    OnTaskStateChange(Tasks().GetTask(tid), static_cast<TaskState>(0), TaskState::Over);
  }
}

}  // namespace project
