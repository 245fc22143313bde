#pragma once

#include "display/common.h"

namespace display {

enum class Axis { Horizontal, Vertical };

inline constexpr Axis kAxes[] = {Axis::Horizontal, Axis::Vertical};

constexpr Axis Other(Axis axis) { return axis == Axis::Horizontal ? Axis::Vertical : Axis::Horizontal; }
constexpr float Along(Vec2 v, Axis axis) { return axis == Axis::Horizontal ? v.x : v.y; }
/// `v` with that component replaced.
constexpr Vec2 With(Vec2 v, Axis axis, float value) {
  return axis == Axis::Horizontal ? Vec2{value, v.y} : Vec2{v.x, value};
}

/// The UI takes NaN and infinity for 0, wherever a position or a size comes in.
inline float FiniteOrZero(float value) { return std::isfinite(value) ? value : 0; }
inline Vec2 FiniteOrZero(Vec2 v) { return {FiniteOrZero(v.x), FiniteOrZero(v.y)}; }

}  // namespace display
