/*
 * Runs actions at set times, once or repeatedly. Add files a task in m_TaskMap by its time slot;
 * when the clock enters another slot, Tick collects the due tasks under the lock and runs them
 * outside it, and Run files each again or ends it. m_TimeIdMap leads from an id to the task's
 * place, or to end() while the task is out of the map.
 */
#include "orvanta/timer/timer.h"

#include "base/system/clock.h"

namespace orvanta {

DESCRIBE(Timer, "Orvanta.Timer");

bool TimeTask::DoAction(uint32_t tick) const {
  const RefBase owner = Owner.LockUntyped();
  // Only a destroyed owner ends the timer here; an action that throws still counts as a run, and a
  // repeating timer goes on.
  if (Owner.IsSet() && !owner) return false;
  Guarded([&] {
    if (!Action) ThrowAbsent(Format("the action of the timer {0}", ProfilerTag.Text()));
    Action(tick);
  });
  return true;
}

uint64_t Timer::Now() { return static_cast<uint64_t>(Clock::Milliseconds()); }

void Timer::OnFirstFrame() {
  m_NowTime = Now();
  std::scoped_lock lock(m_Mutex);
  m_LastIndex = ComputeIndex(m_NowTime);
}

void Timer::OnUpdate() {
  if (ComputeIndex(Now()) != ComputeIndex(m_NowTime)) Tick();
}

uint32_t Timer::Add(uint32_t start, TimeTask task) {
  // Wait divides by the interval, so 0 is accepted only for a single run, which ends before that
  // division.
  if (task.Interval == 0 && task.Repeat != 1) {
    Log::Error("定时器参数异常: {0}, {1}, {2}", start, task.Interval, task.Repeat);
    return 0;
  }
  task.NextTick = m_NowTime + start;
  std::scoped_lock lock(m_Mutex);
  task.TimeId = ++m_TimeId;
  const uint32_t slot = SlotFor(task);
  m_TimeIdMap[m_TimeId] = m_TaskMap.emplace(slot, std::move(task));
  return m_TimeId;
}

void Timer::Remove(uint32_t uid) {
  TaskNode removed;  // ends after the lock: what its action captured may use timers as it goes
  std::scoped_lock lock(m_Mutex);
  const auto entry = m_TimeIdMap.extract(uid);
  // At end() the task is due or running; without its id, Run does not file it again.
  if (entry && entry.mapped() != m_TaskMap.end()) removed = m_TaskMap.extract(entry.mapped());
}

bool Timer::IsRunning(uint32_t uid) const {
  std::scoped_lock lock(m_Mutex);
  return m_TimeIdMap.contains(uid);
}

void Timer::Tick() {
  m_NowTime = Now();
  FindTask(ComputeIndex(m_NowTime));
  while (!m_DueTasks.empty()) {
    TaskNode node = std::move(m_DueTasks.back());
    m_DueTasks.pop_back();
    Run(std::move(node));
  }
}

void Timer::FindTask(uint64_t index) {
  std::scoped_lock lock(m_Mutex);
  while (!m_TaskMap.empty() && m_TaskMap.begin()->first <= index) {
    m_TimeIdMap[m_TaskMap.begin()->second.TimeId] = m_TaskMap.end();
    m_DueTasks.push_back(m_TaskMap.extract(m_TaskMap.begin()));
    m_LastIndex = index;
  }
}

void Timer::Run(TaskNode node) {
  TimeTask& task = node.mapped();
  const bool again = task.DoAction(static_cast<uint32_t>(m_NowTime)) && Wait(task);

  std::scoped_lock lock(m_Mutex);
  const auto entry = m_TimeIdMap.find(task.TimeId);
  if (entry == m_TimeIdMap.end()) return;
  if (!again) return void(m_TimeIdMap.erase(entry));
  node.key() = SlotFor(task);
  entry->second = m_TaskMap.insert(std::move(node));
}

/// Moves a task that has just run on to its next time, past the runs that were missed. False when it has none left.
bool Timer::Wait(TimeTask& task) const {
  const bool counted = task.Repeat > 0;
  if (counted && --task.Repeat == 0) return false;

  task.NextTick += task.Interval;
  // With an interval of 100, NextTick now at 1,100 and m_NowTime + FRAME_TIME at 1,350, being 250
  // late means 2 missed runs: NextTick becomes 1,300 and a Repeat of 4 drops to 2. Signed, since
  // the difference is negative for a task that is on time.
  const auto late = static_cast<int64_t>(m_NowTime + FRAME_TIME) - static_cast<int64_t>(task.NextTick);
  const uint64_t missed = late > 0 ? static_cast<uint64_t>(late) / task.Interval : 0;
  task.NextTick += missed * task.Interval;
  if (counted) task.Repeat -= static_cast<int32_t>(std::min<uint64_t>(missed, INT32_MAX));
  return !counted || task.Repeat > 0;
}

// With m_LastIndex at 40, a task whose time falls in slot 38 goes to 41, so it waits for a later
// slot.
uint64_t Timer::SlotFor(const TimeTask& task) const { return std::max(ComputeIndex(task.NextTick), m_LastIndex + 1); }

}  // namespace orvanta
