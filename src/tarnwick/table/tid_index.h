#pragma once

#include <bit>

#include "tarnwick/common.h"

namespace tarnwick {

/// Rows by tid: open addressing, at most a quarter full, so that most lookups read one slot.
class TidIndex {
 public:
  explicit TidIndex(size_t rows)
      : m_Slots(std::bit_ceil(rows * 4 + 2)), m_Shift(std::countl_zero(m_Slots.size()) + 1) {}

  const void* Find(int64_t tid) const { return m_Slots[Probe(tid)].row; }

  /// False when the tid is taken.
  bool Add(int64_t tid, const void* row) {
    Slot& slot = m_Slots[Probe(tid)];
    if (slot.row) return false;
    slot = {tid, row};
    return true;
  }

 private:
  struct Slot {
    int64_t tid;
    const void* row;
  };

  size_t Probe(int64_t tid) const {
    constexpr uint64_t kGoldenRatio = 0x9E3779B97F4A7C15;
    size_t at = static_cast<uint64_t>(tid) * kGoldenRatio >> m_Shift;
    while (m_Slots[at].tid != tid && m_Slots[at].row) at = (at + 1) & (m_Slots.size() - 1);
    return at;
  }

  std::vector<Slot> m_Slots;
  int m_Shift;
};

}  // namespace tarnwick
