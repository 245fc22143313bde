#include "orvanta/data_structure/detail/spin_lock.h"

#include <chrono>
#include <thread>

namespace orvanta {

void SpinLock::LockContended() {
  // Past the first tries the holder has lost its core. It may have a lower priority, so yielding is not enough.
  constexpr int kBusyTries = 200;
  for (int tries = 0; m_Held.load(std::memory_order_relaxed) || m_Held.exchange(true, std::memory_order_acquire);) {
    if (++tries > kBusyTries) std::this_thread::sleep_for(std::chrono::microseconds(20));
  }
}

}  // namespace orvanta
