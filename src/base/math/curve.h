#pragma once

#include <vector>

namespace base {

/// A function of time through authored keys, cubic between them and flat beyond the first and the last.
struct Curve {
  struct Key {
    float time = 0;
    float value = 0;
    /// Slopes before and after the key. An infinite one makes that piece a step.
    float inTangent = 0;
    float outTangent = 0;

    friend bool operator==(const Key&, const Key&) = default;
  };

  /// In order of time.
  std::vector<Key> keys;

  static Curve Linear(float startTime, float startValue, float endTime, float endValue);
  static Curve Smooth(float startTime, float startValue, float endTime, float endValue);

  bool IsEmpty() const { return keys.empty(); }
  /// 0 when there are no keys.
  float Evaluate(float time) const;

  friend bool operator==(const Curve&, const Curve&) = default;
};

}  // namespace base
