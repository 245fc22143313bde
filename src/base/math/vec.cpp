/*
 * Works out directions, turns, steps, angles, texts and hashes of vectors. The templates UnitOf
 * and StepAlong hold the rules that Vec2 and Vec3 share, and the public functions forward to them.
 */
#include "base/math/vec.h"

#include "base/text/format.h"

namespace base {
namespace {

template <class Vec>
Vec UnitOf(Vec v) {
  const float length = v.Length();
  // A NaN length fails this test too and gives the zero vector.
  return length > kDirectionlessLength ? v / length : Vec();
}

template <class Vec>
Vec StepAlong(Vec from, Vec to, float step) {
  const float distance = Distance(from, to);
  // The test for zero matters when `step` is negative, which would otherwise divide by a zero
  // distance.
  if (distance == 0 || distance <= step) return to;
  return from + (to - from) / distance * step;
}

}  // namespace

Vec2 Vec2::FromDegrees(float degrees) {
  // Stays in double until the end, so the result is rounded to float once.
  const double radians = degrees * (kPi / 180);
  return {static_cast<float>(std::cos(radians)), static_cast<float>(std::sin(radians))};
}

Vec2 Vec2::Normalized() const { return UnitOf(*this); }
Vec3 Vec3::Normalized() const { return UnitOf(*this); }

Vec2 Vec2::Rotated(float degrees) const {
  const Vec2 turn = FromDegrees(degrees);
  return {x * turn.x - y * turn.y, x * turn.y + y * turn.x};
}

// Comparing squares saves the root for vectors that are short enough. (3, 4) limited to 2.5 has 25
// > 6.25 and becomes (1.5, 2).
Vec2 Vec2::Limited(float length) const { return LengthSquared() > length * length ? *this / Length() * length : *this; }

std::string Vec2::ToString() const { return Format("({0:F2}, {1:F2})", x, y); }
std::string Vec3::ToString() const { return Format("({0:F2}, {1:F2}, {2:F2})", x, y, z); }
std::string Vec2i::ToString() const { return Format("({0}, {1})", x, y); }
std::string Vec3i::ToString() const { return Format("({0}, {1}, {2})", x, y, z); }

Vec2 StepTowards(Vec2 from, Vec2 to, float step) { return StepAlong(from, to, step); }
Vec3 StepTowards(Vec3 from, Vec3 to, float step) { return StepAlong(from, to, step); }

float Angle(Vec2 from, Vec2 to) {
  const float lengths = std::sqrt(from.LengthSquared() * to.LengthSquared());
  if (lengths < 1e-15f) return 0;
  // Rounding can push the cosine slightly past 1 or -1, where acos gives NaN.
  return std::acos(Clamp(Dot(from, to) / lengths, -1, 1)) * kDegreesPerRadian;
}

// Opposite vectors normally have a cross product of 0 and so give 180, not -180.
float SignedAngle(Vec2 from, Vec2 to) { return Cross(from, to) >= 0 ? Angle(from, to) : -Angle(from, to); }

size_t HashFloats(std::initializer_list<float> values) {
  size_t hash = 0;
  // The order of the values counts. 0 and -0 hash alike, as std::hash requires of equal keys.
  for (float value : values) hash = HashCombine(hash, std::hash<float>()(value));
  return hash;
}

}  // namespace base
