/*
 * Defines float and integer vectors as small values, with the arithmetic, conversions, comparisons
 * and hashes that go with them. Compound operators go through the binary ones, so each rule is
 * written once. Float vectors compare within a tolerance, integer vectors exactly and in order.
 * Going from float to integer uses the saturating helpers, so no input is undefined there. Hashes
 * of all four types are built with HashCombine, the float ones by way of HashFloats.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "base/math/numbers.h"

namespace base {

/// Float vectors and colours are equal when their squared distance is strictly below this. So a NaN equals nothing,
/// and equality is not transitive; `Identical` compares exactly.
inline constexpr float kEqualDistanceSquared = 9.99999944e-11f;
/// A vector no longer than this has no direction, and normalises to zero.
inline constexpr float kDirectionlessLength = 1e-5f;

// An aggregate: the braces in the functions below fill the fields in order, so reordering the
// fields would change what they mean.
struct Vec2 {
  float x = 0, y = 0;

  static constexpr Vec2 One() { return {1, 1}; }
  /// The unit vector at an angle, counter-clockwise from +x.
  static Vec2 FromDegrees(float degrees);

  // Enough for comparing lengths without a root. A component beyond about 1.8e19 overflows to
  // infinity when squared.
  constexpr float LengthSquared() const { return x * x + y * y; }
  float Length() const { return std::sqrt(LengthSquared()); }
  Vec2 Normalized() const;
  /// Turned counter-clockwise.
  Vec2 Rotated(float degrees) const;
  /// Shortened to `length`, if it is longer.
  Vec2 Limited(float length) const;
  /// "(1.00, 2.00)"
  std::string ToString() const;

  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2& operator+=(Vec2 other) { return *this = *this + other; }
  constexpr Vec2& operator-=(Vec2 other) { return *this = *this - other; }
  constexpr Vec2& operator*=(float factor) { return *this = *this * factor; }
  constexpr Vec2& operator/=(float divisor) { return *this = *this / divisor; }
  friend constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  // Component by component; Dot gives the scalar product.
  friend constexpr Vec2 operator*(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
  // A zero in `b` gives an infinity or NaN on that axis rather than an ArithmeticError, which is
  // for integers.
  friend constexpr Vec2 operator/(Vec2 a, Vec2 b) { return {a.x / b.x, a.y / b.y}; }
  friend constexpr Vec2 operator*(Vec2 a, float factor) { return {a.x * factor, a.y * factor}; }
  friend constexpr Vec2 operator*(float factor, Vec2 a) { return a * factor; }
  friend constexpr Vec2 operator/(Vec2 a, float divisor) { return {a.x / divisor, a.y / divisor}; }
  // Allows a distance of about 0.00001. With x at 0, 0.000009 and 0.000018, each vector equals its
  // neighbour, but the first and last differ: 3.24e-10 is over the limit.
  friend constexpr bool operator==(Vec2 a, Vec2 b) { return (a - b).LengthSquared() < kEqualDistanceSquared; }
};

// Follows the rules of Vec2 with a third axis, but has no division of one vector by another.
struct Vec3 {
  float x = 0, y = 0, z = 0;

  static constexpr Vec3 One() { return {1, 1, 1}; }

  constexpr Vec2 XY() const { return {x, y}; }
  constexpr float LengthSquared() const { return x * x + y * y + z * z; }
  float Length() const { return std::sqrt(LengthSquared()); }
  Vec3 Normalized() const;
  /// "(1.00, 2.00, 3.00)"
  std::string ToString() const;

  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3& operator+=(Vec3 other) { return *this = *this + other; }
  constexpr Vec3& operator-=(Vec3 other) { return *this = *this - other; }
  constexpr Vec3& operator*=(float factor) { return *this = *this * factor; }
  constexpr Vec3& operator/=(float divisor) { return *this = *this / divisor; }
  friend constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend constexpr Vec3 operator*(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  friend constexpr Vec3 operator*(Vec3 a, float factor) { return {a.x * factor, a.y * factor, a.z * factor}; }
  friend constexpr Vec3 operator*(float factor, Vec3 a) { return a * factor; }
  friend constexpr Vec3 operator/(Vec3 a, float divisor) { return {a.x / divisor, a.y / divisor, a.z / divisor}; }
  friend constexpr bool operator==(Vec3 a, Vec3 b) { return (a - b).LengthSquared() < kEqualDistanceSquared; }
};

// The operators use plain int32_t arithmetic, so the caller keeps results in range; SaturatingAdd
// and its kin are there for values that may not fit.
struct Vec2i {
  int32_t x = 0, y = 0;

  /// "(1, 2)"
  std::string ToString() const;

  constexpr Vec2i operator-() const { return {-x, -y}; }
  constexpr Vec2i& operator+=(Vec2i other) { return *this = *this + other; }
  constexpr Vec2i& operator-=(Vec2i other) { return *this = *this - other; }
  friend constexpr Vec2i operator+(Vec2i a, Vec2i b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Vec2i operator-(Vec2i a, Vec2i b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr Vec2i operator*(Vec2i a, int32_t factor) { return {a.x * factor, a.y * factor}; }
  // Compares x first and y on a tie, so (1, 9) comes before (2, 0). Defaulting it also supplies an
  // exact ==.
  friend constexpr auto operator<=>(Vec2i a, Vec2i b) = default;
};

// Has the same range rule as Vec2i.
struct Vec3i {
  int32_t x = 0, y = 0, z = 0;

  constexpr Vec2i XY() const { return {x, y}; }
  /// "(1, 2, 3)"
  std::string ToString() const;

  constexpr Vec3i operator-() const { return {-x, -y, -z}; }
  constexpr Vec3i& operator+=(Vec3i other) { return *this = *this + other; }
  constexpr Vec3i& operator-=(Vec3i other) { return *this = *this - other; }
  friend constexpr Vec3i operator+(Vec3i a, Vec3i b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend constexpr Vec3i operator-(Vec3i a, Vec3i b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend constexpr Vec3i operator*(Vec3i a, int32_t factor) { return {a.x * factor, a.y * factor, a.z * factor}; }
  // Ordered by x, then y, then z: (1, 2, 9) comes before (1, 3, 0).
  friend constexpr auto operator<=>(Vec3i a, Vec3i b) = default;
};

// A float holds whole numbers exactly up to 16777216; 16777217 becomes 16777216.
constexpr Vec2 ToVec2(Vec2i v) { return {static_cast<float>(v.x), static_cast<float>(v.y)}; }
constexpr Vec3 ToVec3(Vec2 v, float z = 0) { return {v.x, v.y, z}; }
constexpr Vec3 ToVec3(Vec3i v) { return ToVec3(ToVec2(v.XY()), static_cast<float>(v.z)); }
// Halves go to the even neighbour, so 1.5 and 2.5 both give 2. NaN gives 0, and what is too large
// gives the nearest limit.
inline Vec2i RoundToVec2i(Vec2 v) { return {RoundToInt32(v.x), RoundToInt32(v.y)}; }
// Rounds down on both sides of zero: -0.5 gives -1, where a plain cast would give 0 and make the
// cell at the origin twice as wide.
inline Vec2i FloorToVec2i(Vec2 v) { return {FloorToInt32(v.x), FloorToInt32(v.y)}; }

// 0 and -0 count as identical, and a NaN is not identical even to itself.
constexpr bool Identical(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }
constexpr bool Identical(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Positive when the angle between the vectors is under 90 degrees, 0 when they are perpendicular.
constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
/// Positive when `b` lies counter-clockwise of `a`.
constexpr float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
inline float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
inline float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }

// Takes each axis on its own, so the result may be neither argument: (1, 5) and (3, 2) give (1,
// 2). If either side is NaN the comparison fails and `b` supplies that component.
constexpr Vec2 Min(Vec2 a, Vec2 b) { return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y}; }
constexpr Vec2 Max(Vec2 a, Vec2 b) { return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y}; }
constexpr Vec3 Min(Vec3 a, Vec3 b) { return ToVec3(Min(a.XY(), b.XY()), a.z < b.z ? a.z : b.z); }
constexpr Vec3 Max(Vec3 a, Vec3 b) { return ToVec3(Max(a.XY(), b.XY()), a.z > b.z ? a.z : b.z); }

// Rounding can miss `b` at t = 1 when the sizes differ greatly: from 1e8 to 1, b - a rounds to
// -1e8 and the sum is 0.
constexpr Vec2 Extrapolate(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
constexpr Vec3 Extrapolate(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) { return Extrapolate(a, b, Clamp01(t)); }
constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) { return Extrapolate(a, b, Clamp01(t)); }
// Lands exactly on `to` once it is within `step`, so repeated calls do arrive. From (0, 0) to (3,
// 4) the distance is 5: a step of 2 gives (1.2, 1.6), a step of 5 gives (3, 4).
Vec2 StepTowards(Vec2 from, Vec2 to, float step);
Vec3 StepTowards(Vec3 from, Vec3 to, float step);

/// In degrees, 0 to 180; 0 when either vector is as good as zero.
float Angle(Vec2 from, Vec2 to);
/// The same, negative when `to` lies clockwise of `from`.
float SignedAngle(Vec2 from, Vec2 to);

// Not symmetric in its arguments, so the order of combining matters. The added constant makes a
// zero hash change a zero seed.
constexpr size_t HashCombine(size_t seed, size_t hash) {
  return seed ^ (hash + 0x9e3779b97f4a7c15 + (seed << 12) + (seed >> 4));
}

/// Of the exact values: vectors that are equal without being identical may hash apart.
size_t HashFloats(std::initializer_list<float> values);

}  // namespace base

// Stands outside `base` because std::hash cannot be specialised from within another namespace.
template <>
struct std::hash<base::Vec2> {
  size_t operator()(base::Vec2 v) const { return base::HashFloats({v.x, v.y}); }
};
template <>
struct std::hash<base::Vec3> {
  size_t operator()(base::Vec3 v) const { return base::HashFloats({v.x, v.y, v.z}); }
};
template <>
struct std::hash<base::Vec2i> {
  // Negative coordinates wrap when converted to size_t, which is well defined. Equality is exact
  // here, so equal vectors hash alike.
  size_t operator()(base::Vec2i v) const { return base::HashCombine(base::HashCombine(0, v.x), v.y); }
};
template <>
struct std::hash<base::Vec3i> {
  // Continues the chain of Vec2i with z, so all three coordinates count in order.
  size_t operator()(base::Vec3i v) const { return base::HashCombine(std::hash<base::Vec2i>()(v.XY()), v.z); }
};
