#pragma once

#include <atomic>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "base/math/vec.h"
#include "base/object/error.h"

namespace base {

/// A pseudo-random generator, the same on every machine for one seed. Not for secrets. For any thread.
class Random {
 public:
  /// The generator that the game draws from, unless a draw must repeat for a given seed.
  static Random& Shared();
  /// A seed from the system's entropy: the processor's own generator, which `std::random_device` asks, takes tens of
  /// microseconds a number on some machines.
  static uint64_t NewSeed();
  /// A generator of its own, seeded with the local time in 100-nanosecond ticks (`Clock::LocalTicks`) modulo
  /// 2147483647: for the draws whose rule is a new generator per draw, so that draws within one tick are equal. Tests
  /// steer it through the clock.
  static Random SeededByLocalTicks();

  explicit Random(uint64_t seed) : m_State(seed) {}
  Random(const Random& other) : m_State(other.m_State.load()) {}

  void Seed(uint64_t seed) { m_State = seed; }
  /// What the next draws follow: a draw that must not disturb the others saves it, seeds, draws and restores it.
  uint64_t State() const { return m_State; }
  void Restore(uint64_t state) { m_State = state; }
  uint64_t Bits();

  /// In [low, high); `low` when they are equal. Throws when `high` is the smaller.
  int32_t Int32(int32_t low, int32_t high) { return static_cast<int32_t>(Int64(low, high)); }
  int64_t Int64(int64_t low, int64_t high);
  /// In [0, 1).
  double Fraction();
  /// Between the two, in either order.
  float Float(float from, float to) { return Extrapolate(from, to, static_cast<float>(Fraction())); }
  Vec2 InUnitCircle();

  /// Throws when there are no items.
  template <class Items>
  decltype(auto) Pick(Items& items) {
    return At(items, Int64(0, std::ssize(items)));
  }

  template <class Items>
  void Shuffle(Items& items) {
    for (int64_t left = std::ssize(items); left > 1; --left) std::swap(items[left - 1], items[Int64(0, left)]);
  }

  /// For tests: the next draws of Shared() fall at these fractions, each in [0, 1), of their ranges.
  static void Script(const std::vector<double>& fractions);

 private:
  std::atomic<uint64_t> m_State;
};

}  // namespace base
