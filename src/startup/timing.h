#pragma once

#include "startup/common.h"

namespace startup {

/// The timing lines of the log: each shows the milliseconds since the one before it. Any thread.
class Timing {
 public:
  static void Begin() { s_BeginTime = s_MarkTime = Now(); }

  /// Logs a line whose {0} is the time since the last mark, and sets the mark.
  template <class... More>
  static void Mark(std::string_view pattern, const More&... more) {
    const int64_t now = Now();
    Log::Info(pattern, now - s_MarkTime.exchange(now), more...);
  }

  /// The device's local time in milliseconds since 1970-01-01 08:00, like the next two.
  static int64_t Now();
  static int64_t BeginTime() { return s_BeginTime; }
  static int64_t MarkTime() { return s_MarkTime; }

 private:
  static inline std::atomic<int64_t> s_BeginTime = 0;
  static inline std::atomic<int64_t> s_MarkTime = 0;
};

}  // namespace startup
