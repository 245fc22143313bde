/*
 * Builds curves of two keys and evaluates a curve by finding the keys around a time and blending
 * them with a cubic.
 */
#include "base/math/curve.h"

#include <algorithm>
#include <cmath>

namespace base {

Curve Curve::Linear(float startTime, float startValue, float endTime, float endValue) {
  // Two keys at one time have no slope between them, so they get 0 instead of a division by zero.
  const float slope = startTime == endTime ? 0 : (endValue - startValue) / (endTime - startTime);
  return {{{startTime, startValue, slope, slope}, {endTime, endValue, slope, slope}}};
}

Curve Curve::Smooth(float startTime, float startValue, float endTime, float endValue) {
  return {{{startTime, startValue}, {endTime, endValue}}};
}

float Curve::Evaluate(float time) const {
  if (keys.empty()) return 0;
  // Strictly later, so `span` below is above 0, and of several keys at one time the last counts.
  const auto next = std::ranges::find_if(keys, [time](const Key& key) { return key.time > time; });
  if (next == keys.begin()) return keys.front().value;
  if (next == keys.end()) return keys.back().value;

  const Key& from = next[-1];
  const Key& to = *next;
  if (std::isinf(from.outTangent) || std::isinf(to.inTangent)) return from.value;
  const float span = to.time - from.time;
  const float t = (time - from.time) / span;
  const float rest = 1 - t;
  // With Linear(0, 0, 2, 10), time 0.5 has t = 0.25: 1.5625 here plus 0.9375 from the tangents is
  // 2.5, on the line.
  return from.value + (to.value - from.value) * t * t * (3 - 2 * t) +
         span * t * rest * (from.outTangent * rest - to.inTangent * t);
}

}  // namespace base
