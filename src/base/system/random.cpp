/*
 * Produces 64 random bits at a time from a counter and a mixing function, and derives the
 * integers, fractions and points from them. Draws on the shared generator first use up a queue of
 * scripted fractions, guarded by its own mutex. Other generators never look at that queue.
 */
#include "base/system/random.h"

#include <sys/random.h>

#include <deque>
#include <random>

#include "base/system/clock.h"
#include "base/text/format.h"

namespace base {
namespace {

struct ScriptedDraws {
  std::mutex mutex;
  std::deque<double> fractions;
};

ScriptedDraws& TheScriptedDraws() {
  static auto* draws = new ScriptedDraws;
  return *draws;
}

std::optional<double> TakeScriptedDraw() {
  auto& [mutex, fractions] = TheScriptedDraws();
  const std::lock_guard lock(mutex);
  if (fractions.empty()) return std::nullopt;
  const double fraction = fractions.front();
  fractions.pop_front();
  return fraction;
}

}  // namespace

Random& Random::Shared() {
  static Random shared(NewSeed());
  return shared;
}

uint64_t Random::NewSeed() {
  uint64_t seed = 0;
  if (getrandom(&seed, sizeof seed, 0) == sizeof seed) return seed;
  // Without entropy from the call above, two 32-bit draws fill the high and the low half.
  return uint64_t{std::random_device()()} << 32 | std::random_device()();
}

// SplitMix64: its state only counts, so one atomic addition makes it safe for threads.
Random Random::SeededByLocalTicks() {
  constexpr int64_t kSeedModulus = 2147483647;
  return Random(static_cast<uint64_t>(Clock::LocalTicks() % kSeedModulus));
}

uint64_t Random::Bits() {
  if (this == &Shared()) {
    // A scripted 0.25 becomes 0x4000000000000000, a quarter of the 64-bit range. The state does
    // not advance.
    if (const std::optional<double> fraction = TakeScriptedDraw()) return Truncate<uint64_t>(*fraction * 0x1p64);
  }
  uint64_t bits = m_State += 0x9e3779b97f4a7c15;
  bits = (bits ^ bits >> 30) * 0xbf58476d1ce4e5b9;
  bits = (bits ^ bits >> 27) * 0x94d049bb133111eb;
  return bits ^ bits >> 31;
}

int64_t Random::Int64(int64_t low, int64_t high) {
  if (high < low) throw Error(Format("There is no number from {0} up to {1}", low, high));
  // Scales instead of taking a remainder: for [0, 10), bits of 2^63 give 10 * 2^63 / 2^64 = 5. The
  // product needs 128 bits.
  const __uint128_t span = static_cast<uint64_t>(high - low);
  return low + static_cast<int64_t>(span * Bits() >> 64);
}

double Random::Fraction() { return static_cast<double>(Bits() >> 11) * 0x1p-53; }

Vec2 Random::InUnitCircle() {
  // Area grows with the square of the radius, so the root spreads points evenly.
  const float radius = std::sqrt(Float(0, 1));
  return Vec2::FromDegrees(Float(0, 360)) * radius;
}

void Random::Script(const std::vector<double>& fractions) {
  const std::lock_guard lock(TheScriptedDraws().mutex);
  TheScriptedDraws().fractions.assign(fractions.begin(), fractions.end());
}

}  // namespace base
