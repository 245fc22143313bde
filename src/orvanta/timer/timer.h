#pragma once

#include "engine/scene/component.h"
#include "orvanta/common.h"
#include "orvanta/timer/timer_manager.h"

namespace orvanta {

/// One scheduled timer. Times are on the clock of Timer::NowTime, counted in 64 bits so that a long delay or a long
/// run does not wrap round to a time already past.
struct TimeTask {
  /// Logs what the action throws. False when the owner is gone, and nothing ran.
  bool DoAction(uint32_t tick) const;

  TimerManager::TimerAction Action;
  uint32_t TimeId = 0;
  uint32_t Interval = 0;
  uint64_t NextTick = 0;
  /// Runs left; 0 or less for no end.
  int32_t Repeat = 0;
  orvanta::ProfilerTag ProfilerTag;
  WeakBase Owner;
};

/// What TimerManager forwards to: tasks filed under slots of 50 ms. Actions run outside the lock.
class Timer : public Component {
  REFLECTED(Timer);

 public:
  static constexpr uint32_t FRAME_TIME = 50;

  /// Real milliseconds since the application started, as the actions are given it: it wraps after 49.7 days.
  static uint32_t NowTime() { return static_cast<uint32_t>(Now()); }
  static uint64_t Now();
  static uint64_t ComputeIndex(uint64_t time) { return time / FRAME_TIME; }

  /// Gives the task its id and its first time. Any thread, like the next two.
  uint32_t Add(uint32_t start, TimeTask task);
  void Remove(uint32_t uid);
  bool IsRunning(uint32_t uid) const;
  using Component::IsRunning;

  /// Runs what is due: the latest slot first, and within a slot the task filed last.
  void Tick();

 private:
  /// By slot, and within one in filing order. A task keeps its node for life, so a repeating one allocates nothing.
  using TaskMap = std::multimap<uint64_t, TimeTask>;
  using TaskNode = TaskMap::node_type;

  void OnFirstFrame() override;
  void OnUpdate() override;

  void FindTask(uint64_t index);
  void Run(TaskNode node);
  bool Wait(TimeTask& task) const;
  uint64_t SlotFor(const TimeTask& task) const;

  /// The time of the last tick, from which delays count; until the first, that of the timer's making, so that a timer
  /// added before then counts from the present and not from the clock's zero.
  std::atomic<uint64_t> m_NowTime = Now();
  /// What the tick in progress has collected. Main thread.
  std::vector<TaskNode> m_DueTasks;

  mutable std::mutex m_Mutex;
  uint32_t m_TimeId = 0;
  uint64_t m_LastIndex = 0;
  TaskMap m_TaskMap;
  /// Every running timer's place in m_TaskMap; its end while the task is collected.
  std::unordered_map<uint32_t, TaskMap::iterator> m_TimeIdMap;
};

}  // namespace orvanta
