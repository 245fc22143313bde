/*
 * Turns the end times of buffs into one pending timer. A sweep drops the buffs that have ended and
 * gathers the earliest end among the rest, which the caller then passes to Arm with the same
 * `now`.
 */
#include "project/bound/buffs/buff_expiry.h"

#include "orvanta/timer/timer_manager.h"

namespace project {

void NextBuffExpiry::Consider(const Buff& buff) {
  int64_t end = 0;
  if (__builtin_add_overflow(buff.StartTime()->Value(), buff.Life()->Value(), &end)) return;
  if (end == std::numeric_limits<int64_t>::max()) return;
  if (!m_Next || end < *m_Next) m_Next = end;
}

namespace {

template <class Each, class Drop>
bool DropEndedAt(size_t count, int64_t now, NextBuffExpiry& next, Each each, Drop drop) {
  bool ended = false;
  // Runs from the back, so a removal shifts only buffs already visited.
  for (size_t index = count; index-- > 0;) {
    const Ref<Buff> buff = each(index);
    if (Alive(*buff, now)) {
      next.Consider(*buff);
    } else {
      drop(index);
      ended = true;
    }
  }
  return ended;
}

}  // namespace

bool DropEnded(List<Buff>& buffs, int64_t now, NextBuffExpiry& next) {
  return DropEndedAt(
      buffs.Count(), now, next, [&](size_t index) { return buffs.GetItem(static_cast<int>(index)); },
      [&](size_t index) { buffs.DelItem(static_cast<int>(index)); });
}

bool DropEnded(Buffs& buffs, int64_t now, NextBuffExpiry& next) {
  return DropEndedAt(
      buffs.size(), now, next, [&](size_t index) { return buffs[index]; },
      [&](size_t index) { buffs.erase(buffs.begin() + static_cast<ptrdiff_t>(index)); });
}

DESCRIBE(BuffExpiryBase, "Project.Tarnwick.DataProvider");

void BuffExpiryBase::Arm(std::optional<int64_t> next, int64_t now) {
  RemoveTimer();
  if (!next) return;
  int64_t due = 0;
  // A difference too large for 64 bits means an end long past, due at once, or one too far off,
  // which the check below turns away.
  if (__builtin_sub_overflow(*next, now, &due)) due = *next < 0 ? 0 : kLongestDue + 1;
  due = std::max<int64_t>(due, 0);
  if (due > kLongestDue) return;
  m_Timer = StartTimer(
      static_cast<uint32_t>(due), 0, 1,
      [this] {
        // Forgotten first, because OnTimer may arm again and the new id must not be overwritten.
        m_Timer = 0;
        OnTimer();
      },
      "BuffExpiry");
}

void BuffExpiryBase::RemoveTimer() {
  if (m_Timer != 0) TimerManager::Remove(std::exchange(m_Timer, 0));
}

}  // namespace project
