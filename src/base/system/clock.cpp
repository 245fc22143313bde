/*
 * Gives wall and steady time as the system's clocks plus a shift, so that steering changes the
 * shift and not the system. Both times and the optional local offset sit in one ClockState behind
 * one mutex, and Clock's methods reach them through WithClock. Freezing and advancing act on both
 * times under one lock; setting the wall time leaves the steady one alone.
 */
#include "base/system/clock.h"

#include <chrono>
#include <ctime>

#include "base/math/numbers.h"

namespace base {
namespace {

constexpr int64_t kNanosecondsPerMillisecond = 1'000'000;

/// One of the system's clocks, shifted and perhaps stopped. In nanoseconds.
template <class Source>
class SteeredTime {
 public:
  int64_t Now() const { return (m_Stopped ? *m_Stopped : Real()) + m_Shift; }
  bool IsStopped() const { return m_Stopped.has_value(); }
  void Advance(int64_t nanoseconds) { m_Shift += nanoseconds; }
  void Set(int64_t now) { Advance(now - Now()); }

  // Keeps the reading across the switch. Stopped at 100 with shift 5 it reads 105; if the source
  // has reached 400 when it is let run, Set makes the shift -295, and it goes on from 105.
  void SetStopped(bool stopped) {
    const int64_t now = Now();
    m_Stopped = stopped ? std::optional(Real()) : std::nullopt;
    Set(now);
  }

 private:
  static int64_t Real() { return std::chrono::nanoseconds(Source::now().time_since_epoch()).count(); }

  std::optional<int64_t> m_Stopped;
  int64_t m_Shift = 0;
};

struct ClockState {
  // Makes steady time count from the construction of the state.
  ClockState() { steady.Set(0); }

  std::mutex mutex;
  SteeredTime<std::chrono::system_clock> wall;
  SteeredTime<std::chrono::steady_clock> steady;
  std::optional<int64_t> localOffset;
};

ClockState& TheClock() {
  // Not deleted, so that destructors of static objects can still ask for the time.
  static auto* state = new ClockState;
  return *state;
}

// The mutex is not recursive: an action that calls a Clock method would lock it twice.
template <class Action>
auto WithClock(Action action) {
  const std::lock_guard lock(TheClock().mutex);
  return action(TheClock());
}

void AdvanceClock(int64_t nanoseconds) {
  if (nanoseconds < 0) throw Error("The clock cannot be advanced backwards");
  WithClock([&](ClockState& clock) {
    clock.wall.Advance(nanoseconds);
    clock.steady.Advance(nanoseconds);
  });
}

void SetClockStopped(bool stopped) {
  WithClock([&](ClockState& clock) {
    clock.wall.SetStopped(stopped);
    clock.steady.SetStopped(stopped);
  });
}

// Starts the count when the library is loaded, not when it is first asked.
[[maybe_unused]] const int64_t s_ClockStart = Clock::Nanoseconds();

}  // namespace

int64_t Clock::WallMilliseconds() {
  return WithClock([](ClockState& clock) { return clock.wall.Now(); }) / kNanosecondsPerMillisecond;
}

int64_t Clock::LocalOffsetMilliseconds() {
  // The lock is released before WallMilliseconds takes it again. Without a set offset, the
  // system's zone is asked about the steered wall time, so daylight saving follows a moved clock.
  if (const auto steered = WithClock([](ClockState& clock) { return clock.localOffset; })) return *steered;
  const std::time_t now = WallMilliseconds() / 1000;
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_gmtoff * 1000;
}

int64_t Clock::LocalTicks() {
  constexpr int64_t kTicksBefore1970 = 621'355'968'000'000'000, kNanosecondsPerTick = 100;
  const int64_t wallTicks = WithClock([](ClockState& clock) { return clock.wall.Now(); }) / kNanosecondsPerTick;
  // One millisecond is 10'000 ticks, so an offset of one hour adds 36'000'000'000.
  return kTicksBefore1970 + wallTicks + LocalOffsetMilliseconds() * (kNanosecondsPerMillisecond / kNanosecondsPerTick);
}

int64_t Clock::Nanoseconds() {
  return WithClock([](ClockState& clock) { return clock.steady.Now(); });
}

void Clock::Freeze() { SetClockStopped(true); }

void Clock::Unfreeze() { SetClockStopped(false); }

bool Clock::IsFrozen() {
  return WithClock([](ClockState& clock) { return clock.steady.IsStopped(); });
}

void Clock::Advance(double seconds) { AdvanceClock(RoundToInt64(seconds * 1e9)); }

void Clock::AdvanceMilliseconds(int64_t milliseconds) { AdvanceClock(milliseconds * kNanosecondsPerMillisecond); }

void Clock::SetWallMilliseconds(int64_t milliseconds) {
  WithClock([&](ClockState& clock) { clock.wall.Set(milliseconds * kNanosecondsPerMillisecond); });
}

void Clock::SetLocalOffsetMilliseconds(int64_t milliseconds) {
  WithClock([&](ClockState& clock) { clock.localOffset = milliseconds; });
}

}  // namespace base
