#pragma once

#include "base/math/vec.h"

namespace base {

/// Moves `current` towards `target` as a critically damped spring that takes about `smoothTime` seconds to arrive,
/// without overshooting it; `velocity` is carried from call to call. No speed limit.
inline Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2 / smoothTime;
  const float x = omega * deltaTime;
  const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  const Vec3 change = current - target;
  const Vec3 temp = (velocity + change * omega) * deltaTime;
  velocity = (velocity - temp * omega) * decay;
  Vec3 result = target + (change + temp) * decay;
  // Arrived: stop there rather than swing past.
  const Vec3 toTarget = target - current, toResult = result - target;
  if (toTarget.x * toResult.x + toTarget.y * toResult.y + toTarget.z * toResult.z > 0) {
    result = target;
    velocity = deltaTime > 0 ? (result - target) / deltaTime : Vec3{};
  }
  return result;
}

}  // namespace base
