#pragma once

#include "orvanta/data_structure/detail/spin_lock.h"

namespace orvanta {

class Object;

/// The recycled objects of one observable class that nobody refers to any more.
class SparePool {
 public:
  static constexpr size_t kScalarCapacity = 1000;
  static constexpr size_t kDefaultCapacity = 100;

  constexpr explicit SparePool(size_t capacity = kDefaultCapacity) : m_Capacity(capacity) {}

  /// The latest spare, or null.
  Object* Take();
  /// False when the pool is full.
  bool Keep(Object* spare);

 private:
  SpinLock m_Lock;
  size_t m_Capacity;
  std::vector<Object*> m_Spares;
};

}  // namespace orvanta
