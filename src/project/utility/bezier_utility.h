#pragma once

#include "project/common.h"

namespace project {

/// A cubic Bézier curve, from `p0` at t = 0 to `p3` at t = 1.
struct BezierUtility {
  static constexpr Vec2 Bezier(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float t) {
    const float s = 1 - t;
    return s * s * s * p0 + 3 * s * s * t * p1 + 3 * s * t * t * p2 + t * t * t * p3;
  }
  static constexpr Vec2 BezierDerivative(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float t) {
    const float s = 1 - t;
    return 3 * (s * s * (p1 - p0) + 2 * s * t * (p2 - p1) + t * t * (p3 - p2));
  }

  constexpr Vec2 Bezier(float t) const { return Bezier(p0, p1, p2, p3, t); }
  constexpr Vec2 BezierDerivative(float t) const { return BezierDerivative(p0, p1, p2, p3, t); }

  Vec2 p0, p1, p2, p3;
};

}  // namespace project
