#include "startup/timing.h"

#include "base/system/clock.h"

namespace startup {

int64_t Timing::Now() {
  constexpr int64_t kEightHours = 8 * 3'600'000;
  return Clock::WallMilliseconds() + Clock::LocalOffsetMilliseconds() - kEightHours;
}

}  // namespace startup
