#pragma once

#include <optional>

namespace base {

/// The calling thread's name and scheduling, as the system's tools show them.
class ThisThread {
 public:
  /// Of a longer name the first 15 characters.
  static void Name(const char* name);
  /// Lower by `steps` of niceness than it is now.
  static void Lower(int steps);
  /// Below every other thread.
  static void Lowest();
  /// Its niceness now: higher runs later.
  static int Niceness();
  /// Seconds it has spent ready to run while every processor ran something else, since it began; none where the
  /// system keeps no such count. A read costs about a microsecond, the thread's first ten.
  static std::optional<double> SecondsWaitingForAProcessor();
};

}  // namespace base
