#pragma once

#include "orvanta/common.h"

namespace orvanta {

/// Hands items from any thread to one consumer, who switches once and then pops without a lock.
template <class T>
class SwitchQueue {
 public:
  void Push(T item) {
    std::lock_guard lock(m_Mutex);
    m_ProduceQueue.push_back(std::move(item));
  }

  /// Brings what was pushed to the consumer's side, behind whatever it has left there.
  void Switch() {
    std::lock_guard lock(m_Mutex);
    if (m_ConsumeQueue.empty()) return m_ConsumeQueue.swap(m_ProduceQueue);
    std::ranges::move(m_ProduceQueue, std::back_inserter(m_ConsumeQueue));
    m_ProduceQueue.clear();
  }

  std::optional<T> Pop() {
    if (Empty()) return std::nullopt;
    T item = std::move(m_ConsumeQueue.front());
    m_ConsumeQueue.pop_front();
    return item;
  }

  bool Empty() const { return m_ConsumeQueue.empty(); }

  /// The consumer's thread.
  void Clear() {
    std::lock_guard lock(m_Mutex);
    m_ConsumeQueue.clear();
    m_ProduceQueue.clear();
  }

 private:
  std::mutex m_Mutex;
  std::deque<T> m_ConsumeQueue;
  std::deque<T> m_ProduceQueue;
};

}  // namespace orvanta
