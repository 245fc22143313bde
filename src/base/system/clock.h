#pragma once

#include <cstdint>

namespace base {

/// The device's time, and the only place that reads it. For any thread.
class Clock {
 public:
  /// Milliseconds since 1970-01-01 00:00 UTC. The user can set it back.
  static int64_t WallMilliseconds();
  /// What local time is ahead of UTC.
  static int64_t LocalOffsetMilliseconds();
  /// The local date and time in ticks of 100 nanoseconds since 0001-01-01 00:00, the count that the game's
  /// clock-seeded draws start from.
  static int64_t LocalTicks();

  // Since the process started; never goes back.
  static double Seconds() { return static_cast<double>(Nanoseconds()) / 1e9; }
  static int64_t Milliseconds() { return Nanoseconds() / 1'000'000; }
  static int64_t Nanoseconds();

  // Steering, for tests and play scripts.

  /// Stops both times; only Advance and SetWallMilliseconds move them.
  static void Freeze();
  /// Lets them run on from where they stand.
  static void Unfreeze();
  static bool IsFrozen();
  /// Moves both times forward, frozen or not.
  static void Advance(double seconds);
  static void AdvanceMilliseconds(int64_t milliseconds);
  static void SetWallMilliseconds(int64_t milliseconds);
  static void SetLocalOffsetMilliseconds(int64_t milliseconds);
};

}  // namespace base
