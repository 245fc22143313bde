/*
 * Keeps one repeating timer by its id; starting and stopping both ask the timer manager whether
 * that id still runs, so repeated calls change nothing.
 */
#include "project/bound/general/auto_flush.h"

#include "orvanta/timer/timer_manager.h"

namespace project {

uint32_t DPAutoFlushBase::IntervalOf(FlushType flushType) {
  // A fixed 25 ms, at most 40 calls a second, whatever the real frame rate.
  if (flushType == FlushType::Frame) return 25;
  if (flushType == FlushType::Second) return 500;
  throw Error(Format("flushType {0} is out of range", static_cast<int32_t>(flushType)));
}

void DPAutoFlushBase::StartTimer() {
  if (m_Timer != 0 && TimerManager::IsRunning(m_Timer)) return;
  // None has to leave here, because IntervalOf throws for it.
  if (flushType == FlushType::None) return;
  const uint32_t interval = IntervalOf(flushType);
  // The timer ends with this provider's lifetime, so a disposed provider is never called.
  m_Timer = TimerManager::Add(Lifetime(), 0, interval, 0, [this](uint32_t tick) { OnTimer(tick); }, "");
}

void DPAutoFlushBase::StopTimer() {
  if (m_Timer == 0 || !TimerManager::IsRunning(m_Timer)) return;
  if (flushType == FlushType::None) return;
  // Called only for its throw on an unknown speed; the interval is dropped.
  IntervalOf(flushType);
  TimerManager::Remove(std::exchange(m_Timer, 0));
}

DESCRIBE_ENUM(DPAutoFlushBase::FlushType, "Project.Tarnwick.DataProvider.DPAutoFlushBase", None, Frame, Second);
DESCRIBE(DPAutoFlushBase, "Project.Tarnwick.DataProvider").Field(FIELD(flushType));

}  // namespace project
