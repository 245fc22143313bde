#pragma once

#include "orvanta/common.h"

namespace orvanta {

/// A one-byte lock for holds of a few instructions. Not re-entrant: nothing foreign may run under it.
class SpinLock {
 public:
  void lock() {
    if (m_Held.exchange(true, std::memory_order_acquire)) LockContended();
  }
  void unlock() { m_Held.store(false, std::memory_order_release); }

 private:
  void LockContended();

  std::atomic<bool> m_Held = false;
};

}  // namespace orvanta
