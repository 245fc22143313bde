// For draws made with a generator of their own, seeded with the clock: a test picks the draw by picking the tick.
#pragma once

#include <gtest/gtest.h>

#include "base/system/clock.h"
#include "base/system/random.h"

namespace base {

/// Moves the frozen clock on, a tick of 100 ns at a time, until a generator seeded from it makes `wanted` true:
/// `MoveClockUntil([](Random& r) { return r.Int32(0, 10'000) < 2500; });`. Fails the test when no tick of the next
/// hundred thousand does.
template <class Wanted>
void MoveClockUntil(Wanted wanted) {
  for (int tick = 0; tick < 100'000; ++tick) {
    Random random = Random::SeededByLocalTicks();
    if (wanted(random)) return;
    Clock::Advance(100e-9);
  }
  ADD_FAILURE() << "no tick gives the draw wanted";
}

}  // namespace base
