#pragma once

#include "orvanta/common.h"

namespace orvanta {

/// An unbounded first-in-first-out queue that keeps its storage, so that steady use allocates nothing. Not locked.
template <class T>
class RingQueue {
 public:
  bool empty() const { return m_Size == 0; }
  size_t size() const { return m_Size; }
  const T& operator[](size_t index) const { return m_Slots[SlotOf(index)]; }

  void Push(T&& item) {
    if (m_Size == m_Slots.size()) Grow();
    m_Slots[SlotOf(m_Size++)] = std::move(item);
  }

  std::optional<T> Pop() {
    if (empty()) return std::nullopt;
    std::optional<T> item = std::exchange(m_Slots[m_Head], T());
    m_Head = SlotOf(1);
    --m_Size;
    return item;
  }

 private:
  /// The number of slots is a power of two.
  size_t SlotOf(size_t index) const { return (m_Head + index) & (m_Slots.size() - 1); }

  void Grow() {
    std::rotate(m_Slots.begin(), m_Slots.begin() + m_Head, m_Slots.end());
    m_Head = 0;
    m_Slots.resize(std::max<size_t>(16, m_Slots.size() * 2));
  }

  std::vector<T> m_Slots;
  size_t m_Head = 0;
  size_t m_Size = 0;
};

}  // namespace orvanta
