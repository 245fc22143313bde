#pragma once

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
  /// Seconds it has spent ready to run while every processor ran something else, since it began; 0 where the system
  /// does not keep that count.
  static double SecondsWaitingForAProcessor();
};

}  // namespace base
